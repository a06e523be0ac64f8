#include "core/json.h"

#include <gtest/gtest.h>

using namespace mirelo;

TEST(LenientIntReader, AcceptsIntegersNumbersAndDecimalTexts) {
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"42", 42},
        {"-7", -7},
        {"12.9", 12},
        {"-12.9", -12},
        {"1e3", 1000},
        {"\"390201\"", 390201},
        {"\" 15 \"", 15},
        {"\"-3\"", -3},
        {"\"12.5\"", std::nullopt},
        {"\"1,234\"", std::nullopt},
        {"\"abc\"", std::nullopt},
        {"\"\"", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
        {"[1]", std::nullopt},
        {"{}", std::nullopt},
        {"1e300", std::nullopt},
        {"18446744073709551615", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(readLenientInt(Json::parse(text)), expected) << text;
    }
}

TEST(TrimmedTextReader, TurnsAnythingButNothingIntoTrimmedText) {
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"\"  Chaîne  \"", QStringLiteral("Chaîne")},
        {"\"   \"", std::nullopt},
        {"\"\"", std::nullopt},
        {"null", std::nullopt},
        {"12", QStringLiteral("12")},
        {"true", QStringLiteral("true")},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(readTrimmedText(Json::parse(text)), expected) << text;
    }
}

TEST(JsonMember, GivesNullOutsideObjects) {
    EXPECT_TRUE(member(Json::parse("[1,2]"), "a").is_null());
    EXPECT_TRUE(member(Json::parse("{\"b\":1}"), "a").is_null());
    EXPECT_EQ(member(Json::parse("{\"a\":1}"), "a"), 1);
}
