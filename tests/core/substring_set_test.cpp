#include "core/substring_set.h"

#include <gtest/gtest.h>

using namespace mirelo;

TEST(SubstringSet, FindsEveryNeedleWhereverItStartsAndOnlyThose) {
    const SubstringSet set(
        {"art ", "arte", "a", "", "ovni", "zone 51", "zone 51 ", "الجن", "nasa", "sa"});
    struct Case {
        QString text;
        std::vector<bool> found;
    };
    const QList<Case> cases = {
        {"", {false, false, false, true, false, false, false, false, false, false}},
        {"arte", {false, true, true, true, false, false, false, false, false, false}},
        {"l'art et la nasa", {true, false, true, true, false, false, false, false, true, true}},
        {"ovni en zone 51", {false, false, false, true, true, true, false, false, false, false}},
        {"zone 51 zone 51 ", {false, false, false, true, false, true, true, false, false, false}},
        {"عالم الجن", {false, false, false, true, false, false, false, true, false, false}},
        {"OVNI", {false, false, false, true, false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(set.occurring(c.text), c.found) << c.text.toStdString();
    }
}
