#include "core/preference_store.h"
#include "services/recommendations/radar_service.h"
#include "services/store/hidden_channels_service.h"
#include "services/store/library_service.h"
#include "support/temp_store.h"

#include <gtest/gtest.h>

using namespace mirelo;
using mirelo::test::TempStore;

namespace {

const QString dismissedKey = "mirelo.radar.dismissed.v1";
const QString reducedKey = "mirelo.radar.reduced_authors.v1";

class RadarCorrections : public ::testing::Test {
protected:
    RadarService& radar() {
        if (!_radar) {
            RadarServiceOptions options;
            options.now = [this] { return now; };
            _radar = std::make_unique<RadarService>(*store, library, hidden, options);
        }
        return *_radar;
    }

    qint64 daysAgo(int days) const { return now.addDays(-days).toMSecsSinceEpoch(); }

    TempStore store;
    LibraryService library{*store};
    HiddenChannelsService hidden{*store};
    QDateTime now = QDateTime(QDate(2025, 6, 1), QTime(12, 0));

private:
    std::unique_ptr<RadarService> _radar;
};

} // namespace

TEST_F(RadarCorrections, DamagedStoresReadAsEmptyAndTheNextWriteReplacesThem) {
    for (const QString& damaged : {QString("{not json"), QString("[1, 2]"), QString("\"text\""),
                                   QString(""), QString("null")}) {
        store->setText(dismissedKey, damaged);
        store->setText(reducedKey, damaged);
        EXPECT_TRUE(radar()._readDismissed().isEmpty()) << damaged.toStdString();
        EXPECT_TRUE(radar()._readReducedAuthors().isEmpty()) << damaged.toStdString();
    }
    radar().dismissVideo("v1");
    radar().reduceAuthor("Chaîne");
    EXPECT_EQ(store->getText(dismissedKey),
              QStringLiteral(R"({"v1":%1})").arg(now.toMSecsSinceEpoch()));
    EXPECT_EQ(store->getText(reducedKey), R"({"chaîne":1})");
}

TEST_F(RadarCorrections, OnlyNumbersAreReadAndTruncated) {
    store->setText(reducedKey, R"({"a": 2.9, "b": "3", "c": null, "d": [1], "e": -1})");
    EXPECT_EQ(radar()._readReducedAuthors(), (QMap<QString, qint64>{{"a", 2}, {"e", -1}}));
    store->setText(dismissedKey, QStringLiteral(R"({"v": %1.7, "w": "x"})").arg(daysAgo(1)));
    EXPECT_EQ(radar()._readDismissed(), (QMap<QString, qint64>{{"v", daysAgo(1)}}));
}

TEST_F(RadarCorrections, ADismissalLastsThirtyDaysAndFallsAwayAtTheNextWrite) {
    store->setText(dismissedKey, QStringLiteral(R"({"old": %1, "recent": %2, "edge": %3})")
                                     .arg(daysAgo(31))
                                     .arg(daysAgo(29))
                                     .arg(daysAgo(30)));
    const QMap<QString, qint64> dismissed = radar()._readDismissed();
    EXPECT_EQ(dismissed.keys(), QStringList({"edge", "recent"}));
    EXPECT_TRUE(RadarService::_isDismissed("edge", dismissed, now));
    EXPECT_FALSE(RadarService::_isDismissed("edge", dismissed, now.addMSecs(1)));
    EXPECT_FALSE(RadarService::_isDismissed("old", {{"old", daysAgo(31)}}, now));
    EXPECT_TRUE(store->getText(dismissedKey)->contains("old")) << "reading writes nothing back";

    radar().dismissVideo("new");
    const QString stored = *store->getText(dismissedKey);
    EXPECT_FALSE(stored.contains("old"));
    EXPECT_TRUE(stored.contains("recent") && stored.contains("edge") && stored.contains("new"));
}

TEST_F(RadarCorrections, ReducedChannelsAreCountedUnderTheirNormalizedName) {
    radar().reduceAuthor("  Chaîne Test ");
    radar().reduceAuthor("chaîne test");
    radar().reduceAuthor("CHAÎNE TEST");
    radar().reduceAuthor("   ");
    radar().reduceAuthor("");
    EXPECT_EQ(radar()._readReducedAuthors(), (QMap<QString, qint64>{{"chaîne test", 3}}));
}
