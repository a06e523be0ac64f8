#include "core/text_forms.h"
#include "services/youtube/youtube_web_client/youtube_text_readers.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::youtube;

TEST(YoutubeTextReadersTest, CountsAreReadFromTheirEnglishText) {
    const QList<QPair<QString, std::optional<qint64>>> cases = {
        {"390,201 views", 390201},
        {"1.2M subscribers", 1200000},
        {"8.84k subscribers", 8840},
        {"8.84K subscribers", 8840},
        {"12k views", 12000},
        {"3.1B views", 3100000000},
        {"1 view", 1},
        {"No views", 0},
        {"1,204 watching", 1204},
        {"258 videos", 258},
        {"5 months ago", 5},
        {"views", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(readCountText(text), expected) << text.toStdString();
    }
}

TEST(YoutubeTextReadersTest, DurationsAreReadFromClockText) {
    using std::chrono::seconds;
    EXPECT_EQ(readDurationText("47:20"), seconds(47 * 60 + 20));
    EXPECT_EQ(readDurationText("1:07:34"), seconds(3600 + 7 * 60 + 34));
    EXPECT_EQ(readDurationText("0:07"), seconds(7));
    EXPECT_FALSE(readDurationText("LIVE"));
    EXPECT_FALSE(readDurationText("SHORTS"));
    EXPECT_FALSE(readDurationText("1:2:3:4"));
}

TEST(YoutubeTextReadersTest, TextValuesOfEveryShapeAreRead) {
    EXPECT_EQ(readText(Json("plain")), "plain");
    EXPECT_EQ(readText(Json{{"simpleText", "simple"}}), "simple");
    EXPECT_EQ(readText(Json{{"content", "view model"}}), "view model");
    EXPECT_EQ(readText(Json::parse(R"({"runs":[{"text":"a "},{"text":"b","bold":true}]})")), "a b");
    EXPECT_EQ(readText(Json(12)), "");
}

TEST(YoutubeTextReadersTest, TheLargestPictureWinsAndGetsAScheme) {
    const Json pictures = Json::parse(R"([{"url":"//a/s48","width":48,"height":48},
        {"url":"//a/s176","width":176,"height":176},{"url":"//a/s88","width":88,"height":88}])");
    EXPECT_EQ(largestPictureUrl(pictures), "https://a/s176");
    EXPECT_EQ(largestPictureUrl(Json::array()), "");
}

// YouTube's relative ages become an approximate date kept to the unit, and read back in French
// as YouTube wrote them.
TEST(YoutubeTextReadersTest, AgesBecomeApproximateDatesThatReadBackInFrench) {
    const QDateTime now(QDate(2026, 3, 31), QTime(15, 42, 17, 250));
    const auto at = [](int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
        return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
    };
    const struct {
        const char* text;
        QDateTime date;
        bool wasLive;
        const char* french;
    } cases[] = {
        {"1 second ago", at(2026, 3, 31, 15, 42, 16), false, "il y a 1 seconde"},
        {"45 seconds ago", at(2026, 3, 31, 15, 41, 32), false, "il y a 45 secondes"},
        {"1 minute ago", at(2026, 3, 31, 15, 41), false, "il y a 1 minute"},
        {"Streamed 14 minutes ago", at(2026, 3, 31, 15, 28), true, "il y a 14 minutes"},
        {"1 hour ago", at(2026, 3, 31, 14), false, "il y a 1 heure"},
        {"Streamed 3 hours ago", at(2026, 3, 31, 12), true, "il y a 3 heures"},
        {"23 hours ago", at(2026, 3, 30, 16), false, "il y a 23 heures"},
        {"1 day ago", at(2026, 3, 30), false, "il y a 1 jour"},
        {"Premiered 2 days ago", at(2026, 3, 29), false, "il y a 2 jours"},
        {"13 days ago", at(2026, 3, 18), false, "il y a 13 jours"},
        {"2 weeks ago", at(2026, 3, 17), false, "il y a 2 semaines"},
        {"3 weeks ago", at(2026, 3, 10), false, "il y a 3 semaines"},
        {"1 month ago", at(2026, 2, 28), false, "il y a 1 mois"},
        {"9 months ago", at(2025, 6, 30), false, "il y a 9 mois"},
        {"11 months ago", at(2025, 4, 30), false, "il y a 11 mois"},
        {"1 year ago", at(2025, 3, 31), false, "il y a 1 an"},
        {"14 years ago", at(2012, 3, 31), false, "il y a 14 ans"},
        {"  STREAMED 2  days ago ", at(2026, 3, 29), true, "il y a 2 jours"},
    };
    for (const auto& c : cases) {
        const auto age = readPublishedAgeText(c.text, now);
        ASSERT_TRUE(age) << c.text;
        EXPECT_EQ(age->date, c.date) << c.text << ": " << age->date.toString().toStdString();
        EXPECT_EQ(age->wasLive, c.wasLive) << c.text;
        EXPECT_EQ(relativeAgeText(age->date, now), QString::fromUtf8(c.french)) << c.text;
    }

    // Forms not known here give no date rather than a wrong one.
    for (const char* text :
         {"", "ago", "9 months", "yesterday", "il y a 3 jours", "3 mo ago", "1.5 years ago",
          "-3 days ago", "9 months ago today", "Streamed live on Jan 5, 2020",
          "Scheduled for 5/3/26, 8:00 PM", "Premieres in 2 hours", "390,201 views", "Streamed"}) {
        EXPECT_FALSE(readPublishedAgeText(text, now)) << text;
    }
}
