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

namespace {

QByteArray nestedArrays(int depth) {
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

QByteArray nestedObjects(int depth) {
    return QByteArray("{\"a\":").repeated(depth) + "null" + QByteArray(depth, '}');
}

} // namespace

TEST(JsonReader, RefusesDocumentsNestedDeeperThanTheFastReaderAllows) {
    const std::pair<QByteArray, bool> cases[] = {
        {nestedArrays(1024), true},
        {nestedObjects(1024), true},
        {"{\"deep\":" + nestedArrays(1023) + "}", true},
        {"\"" + QByteArray(5000, '[') + "\"", true},
        {nestedArrays(1025), false},
        {nestedObjects(1025), false},
        {"{\"deep\":" + nestedArrays(1024) + "}", false},
        {"{\"id\":\"x\",\"deep\":" + nestedArrays(100000) + "}", false},
        {"{\"a\": 1", false},
        {"{} {}", false},
    };
    for (const auto& [text, accepted] : cases) {
        QString error;
        const std::optional<Json> parsed = parseJsonUtf8(text, &error);
        EXPECT_EQ(parsed.has_value(), accepted) << text.left(40).toStdString();
        EXPECT_EQ(error.isEmpty(), accepted) << text.left(40).toStdString();
        EXPECT_EQ(parseJson(QString::fromUtf8(text)).has_value(), accepted);
        EXPECT_EQ(parseOrderedJson(QString::fromUtf8(text)).has_value(), accepted);
    }
    QString error;
    EXPECT_FALSE(parseJsonUtf8(nestedArrays(1025), &error));
    EXPECT_EQ(error, "JSON imbriqué sur plus de 1024 niveaux");
}

TEST(JsonReader, KeepsNumbersTextsAndMemberOrder) {
    const std::optional<OrderedJson> ordered = parseOrderedJson(
        R"({"z": 1.5, "a": [true, null, "é"], "m": -3, "u": 18446744073709551615})");
    ASSERT_TRUE(ordered);
    EXPECT_EQ(ordered->dump(), R"({"z":1.5,"a":[true,null,"é"],"m":-3,"u":18446744073709551615})");
}
