#include "core/utf8_line_splitter.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace mirelo;

namespace {

struct Collected {
    QStringList lines;
    Utf8LineSplitter::LineHandler handler() {
        return [this](QByteArrayView line) { lines << QString::fromUtf8(line); };
    }
};

} // namespace

TEST(Utf8LineSplitter, JoinsACharacterAndALineCutBetweenReads) {
    Utf8LineSplitter splitter;
    Collected collected;
    const QByteArray text = QStringLiteral("première\nligne é\r\nfin").toUtf8();
    const qsizetype cut = text.indexOf("\xc3\xa9") + 1; // inside "é"
    EXPECT_TRUE(splitter.append(text.first(cut), collected.handler()));
    EXPECT_EQ(collected.lines, QStringList{"première"});
    EXPECT_TRUE(splitter.append(text.sliced(cut), collected.handler()));
    EXPECT_TRUE(splitter.finish(collected.handler()));
    EXPECT_EQ(collected.lines, (QStringList{"première", "ligne é\r", "fin"}));
}

TEST(Utf8LineSplitter, RejectsMalformedSequences) {
    const QByteArray cases[] = {
        "ok\n\xff\xfe\n",     // bytes that never start a character
        "ok\n\xc3\n",         // a character cut short by the end of its line
        "ok\n\xed\xa0\x80\n", // an encoded surrogate
        "ok\n\xc0\xaf\n",     // an overlong form of "/"
    };
    for (const QByteArray& bytes : cases) {
        Utf8LineSplitter splitter;
        Collected collected;
        EXPECT_FALSE(splitter.append(bytes, collected.handler())) << bytes.toHex().constData();
        EXPECT_EQ(collected.lines, QStringList{"ok"});
    }
    Utf8LineSplitter splitter;
    Collected collected;
    EXPECT_TRUE(splitter.append("fin coupée \xe2\x82", collected.handler()));
    EXPECT_FALSE(splitter.finish(collected.handler()));
}
