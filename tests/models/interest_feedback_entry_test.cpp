#include "core/json.h"
#include "models/interest_feedback_entry.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace mirelo;

namespace {

const char* videoJson = R"({"id":"v1","title":"Titre","author":"Chaîne","thumbnailUrl":""})";

std::optional<InterestFeedbackEntry> read(const std::string& fields) {
    return InterestFeedbackEntry::fromJson(
        Json::parse(R"({"video":)" + std::string(videoJson) + fields + "}"));
}

} // namespace

TEST(InterestFeedbackEntry, WritesItsFieldsInTheirOrderAndReadsThemBack) {
    InterestFeedbackEntry entry;
    entry.video = *VideoItem::fromJson(Json::parse(videoJson));
    entry.category = "Football";
    entry.rating = 2;
    entry.badQuality = true;
    entry.notInterested = true;
    entry.updatedAt = 1'700'000'000'123;

    const OrderedJson json = entry.toJson();
    QStringList keys;
    for (const auto& [key, value] : json.items()) {
        keys.append(QString::fromStdString(key));
    }
    EXPECT_EQ(keys, QStringList({"video", "category", "rating", "badQuality", "notInterested",
                                 "updatedAt"}));
    EXPECT_EQ(InterestFeedbackEntry::fromJson(Json(json)), entry);
}

TEST(InterestFeedbackEntry, RejectsAnEntryWithoutAReadableVideo) {
    const char* cases[] = {
        R"({})",
        R"({"video":null,"rating":4})",
        R"({"video":"v1","rating":4})",
        R"({"video":["v1"],"rating":4})",
        R"({"video":{"title":"Sans id","author":"","thumbnailUrl":""},"rating":4})",
        R"([1,2])",
    };
    for (const char* json : cases) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(InterestFeedbackEntry::fromJson(Json::parse(json)));
    }
}

TEST(InterestFeedbackEntry, DamagedFieldsFallBack) {
    struct Case {
        std::string fields;
        QString category;
        int rating;
        bool badQuality;
        bool notInterested;
        qint64 updatedAt;
    };
    const Case cases[] = {
        {"", "Tous", 0, false, false, 0},
        {R"(,"category":3,"rating":"4","badQuality":1,"notInterested":"true","updatedAt":"9")",
         "Tous", 0, false, false, 0},
        {R"(,"category":"Horreur","rating":4.9,"badQuality":true,"updatedAt":12.7)", "Paranormal",
         4, true, false, 12},
        {R"(,"category":"Cuisine","rating":-3.5,"notInterested":true,"updatedAt":-4.2)", "Cuisine",
         0, false, true, -4},
        {R"(,"rating":9,"updatedAt":1e300)", "Tous", 5, false, false,
         std::numeric_limits<qint64>::max()},
        {R"(,"rating":18446744073709551615,"updatedAt":18446744073709551615)", "Tous", 5, false,
         false, std::numeric_limits<qint64>::max()},
        {R"(,"rating":null,"badQuality":null,"updatedAt":-1e300)", "Tous", 0, false, false,
         std::numeric_limits<qint64>::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const std::optional<InterestFeedbackEntry> entry = read(c.fields);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->video.id, "v1");
        EXPECT_EQ(entry->category, c.category);
        EXPECT_EQ(entry->rating, c.rating);
        EXPECT_EQ(entry->badQuality, c.badQuality);
        EXPECT_EQ(entry->notInterested, c.notInterested);
        EXPECT_EQ(entry->updatedAt, c.updatedAt);
    }
}
