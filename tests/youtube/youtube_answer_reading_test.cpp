// Answers are read straight from the text, stepping over the members no reader looks at; what is
// kept must be what a whole-document JSON reader gives, and a text that is not one JSON object
// must stay unreadable.
#include "core/failure.h"
#include "core/http_client.h"
#include "services/youtube/youtube_web_client/youtube_answer_checks.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::youtube;

namespace {

HttpResponse answer(const QByteArray& body) {
    return {200, "application/json; charset=UTF-8", body};
}

// The same body where the HTTP client puts it: followed by zeroed padding, read in place.
HttpResponse paddedAnswer(const QByteArray& body) {
    QByteArray padded(body.size() + HttpResponse::bodyPadding, '\0');
    std::copy(body.begin(), body.end(), padded.begin());
    padded.truncate(body.size());
    return answer(padded);
}

} // namespace

TEST(YoutubeAnswerReadingTest, KeepsWhatAWholeDocumentReaderGivesWithoutTheLeftOutMembers) {
    const struct {
        const char* name;
        QByteArray body;
        Json expected;
    } cases[] = {
        {"numbers keep their kind", R"({"i":-3,"u":18446744073709551615,"d":2.5,"e":1e2,"z":0})",
         Json{{"i", -3}, {"u", 18446744073709551615ULL}, {"d", 2.5}, {"e", 100.0}, {"z", 0}}},
        {"texts are unescaped, keys too",
         R"({"t\u00e9":"a\"b\\c\n\u00e9\ud83d\ude00","b":true,"f":false,"n":null})",
         Json{{"té", "a\"b\\c\né😀"}, {"b", true}, {"f", false}, {"n", nullptr}}},
        {"a member given twice keeps its last value", R"({"a":1,"a":{"b":[2]}})",
         Json{{"a", {{"b", Json::array({2})}}}}},
        {"left-out members are stepped over at any depth",
         R"({"trackingParams":{"x":[1,{"y":2}]},"a":[{"menu":[],"b":1},[]],"c":{}})",
         Json{{"a", Json::array({Json{{"b", 1}}, Json::array()})}, {"c", Json::object()}}},
        {"an object of left-out members only is not an empty answer",
         R"({"responseContext":{"v":1}})", Json::object()},
        {"spaces around the object", " \n{\"a\" : [ 1 , 2 ] }\n ", Json{{"a", {1, 2}}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readAnswer(answer(c.body)), c.expected) << c.name;
        EXPECT_EQ(readAnswer(paddedAnswer(c.body)), c.expected) << c.name << " (in place)";
    }
}

TEST(YoutubeAnswerReadingTest, ATextThatIsNotOneJsonObjectIsUnreadable) {
    const QByteArray tooDeep = "{\"a\":" + QByteArray(1100, '[') + QByteArray(1100, ']') + "}";
    const struct {
        const char* name;
        QByteArray body;
    } cases[] = {
        {"cut short", R"({"contents)"},
        {"cut short after a member", R"({"a":1,)"},
        {"something after the object", R"({"a":1} x)"},
        {"a second object", R"({"a":1} {})"},
        {"a closing bracket too many", R"({"a":1}})"},
        {"an array", "[1]"},
        {"a text", R"("a")"},
        {"a broken value", R"({"a":tru})"},
        {"a broken escape", R"({"a":"\x"})"},
        {"a number past 64 bits", R"({"a":184467440737095516150})"},
        {"not UTF-8", "{\"a\":\"\xff\"}"},
        {"nested too deep", tooDeep},
    };
    for (const auto& c : cases) {
        for (const HttpResponse& response : {answer(c.body), paddedAnswer(c.body)}) {
            try {
                readAnswer(response);
                ADD_FAILURE() << c.name << ": read";
            } catch (const Failure& failure) {
                EXPECT_EQ(failure.kind(), FailureKind::fatal) << c.name;
                EXPECT_EQ(failure.message(), unreadableAnswer().message()) << c.name;
            }
        }
    }
}
