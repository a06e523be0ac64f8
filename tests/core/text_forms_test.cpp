#include "core/text_forms.h"

#include <gtest/gtest.h>

using namespace mirelo;
using namespace std::chrono_literals;

TEST(CompactCount, FollowsTheUnitAndDecimalRules) {
    const std::pair<qint64, const char*> cases[] = {
        {0, "0"},           {999, "999"},           {1000, "1.0 k"},        {1250, "1.3 k"},
        {1249, "1.2 k"},    {9999, "10.0 k"},       {10000, "10 k"},        {25000, "25 k"},
        {999499, "999 k"},  {999999, "1000 k"},     {1000000, "1.0 M"},     {2345678, "2.3 M"},
        {45600000, "46 M"}, {1000000000, "1.0 Md"}, {3250000000, "3.3 Md"}, {12000000000, "12 Md"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(compactCount(value), QString::fromUtf8(expected)) << value;
    }
}

TEST(DurationText, TruncatesEachPart) {
    const std::pair<std::chrono::milliseconds, const char*> cases[] = {
        {0ms, "0:00"},        {7s, "0:07"},       {65s, "1:05"},      {245s, "4:05"},
        {3599900ms, "59:59"}, {3600s, "1:00:00"}, {3723s, "1:02:03"}, {43200s, "12:00:00"},
    };
    for (const auto& [duration, expected] : cases) {
        EXPECT_EQ(durationText(duration), QString::fromUtf8(expected)) << duration.count();
    }
}

TEST(ShortDateText, PadsDayAndMonth) {
    EXPECT_EQ(shortDateText(QDateTime(QDate(2021, 3, 5), QTime(23, 59))), "05/03/2021");
    EXPECT_EQ(shortDateText(QDateTime(QDate(1999, 12, 31), QTime(0, 0), Qt::UTC)), "31/12/1999");
}

// Exact dates (a video's own, a catalogue's) read as their largest whole unit, on the calendar
// for days and beyond.
TEST(RelativeAgeText, TakesTheLargestWholeUnit) {
    const QDateTime now(QDate(2026, 3, 1), QTime(10, 0));
    const struct {
        QDateTime date;
        const char* text;
    } cases[] = {
        {now.addSecs(5), "à l’instant"},
        {now, "à l’instant"},
        {now.addSecs(-59), "il y a 59 secondes"},
        {now.addSecs(-60), "il y a 1 minute"},
        {now.addSecs(-3599), "il y a 59 minutes"},
        {now.addSecs(-7200), "il y a 2 heures"},
        {QDateTime(QDate(2026, 2, 28), QTime(11, 0)), "il y a 23 heures"},
        {QDateTime(QDate(2026, 2, 28), QTime(9, 0)), "il y a 1 jour"},
        {QDateTime(QDate(2026, 2, 16), QTime(23, 59)), "il y a 13 jours"},
        {QDateTime(QDate(2026, 2, 15), QTime(12, 0)), "il y a 2 semaines"},
        {QDateTime(QDate(2026, 2, 1), QTime(10, 1)), "il y a 4 semaines"},
        {QDateTime(QDate(2026, 2, 1), QTime(10, 0)), "il y a 1 mois"},
        {QDateTime(QDate(2025, 3, 2), QTime(0, 0)), "il y a 11 mois"},
        {QDateTime(QDate(2025, 3, 1), QTime(0, 0)), "il y a 1 an"},
        {QDateTime(QDate(2009, 10, 25), QTime(6, 57), Qt::UTC), "il y a 16 ans"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(relativeAgeText(c.date, now), QString::fromUtf8(c.text))
            << c.date.toString(Qt::ISODate).toStdString();
    }
}

TEST(NormalizeForMatching, KeepsLettersDigitsAccentsAndArabic) {
    const std::pair<const char*, const char*> cases[] = {
        {"Hello, World!", "hello world "},
        {"  Déjà-Vu  ", " déjà vu "},
        {"ÉTÉ 2024", "été 2024"},
        {"C++ & Rust", "c rust"},
        {"مرحبا بالعالم", "مرحبا بالعالم"},
        {"emoji 🎮 game", "emoji game"},
        {"ß straße", " stra e"},
        {"Ω-omega", " omega"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(normalizeForMatching(QString::fromUtf8(text)), QString::fromUtf8(expected))
            << text;
    }
}

TEST(NormalizeChannelName, TrimsAndLowerCases) {
    EXPECT_EQ(normalizeChannelName("  Science Étonnante "), "science étonnante");
}
