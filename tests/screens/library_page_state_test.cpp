#include "components/video_list_model.h"
#include "screens/library_pages/library_hub_page_state.h"
#include "screens/library_pages/library_page_state.h"
#include "services/store/library_service.h"
#include "support/temp_store.h"

#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;
using namespace std::chrono_literals;

namespace {

VideoItem video(const QString& id) {
    VideoItem item;
    item.id = id;
    item.title = QStringLiteral("Vidéo ") + id;
    item.author = QStringLiteral("Chaîne");
    return item;
}

QStringList ids(const VideoListModel& model) {
    QStringList result;
    for (const VideoItem& item : model.videos()) {
        result.append(item.id);
    }
    return result;
}

class LibraryPagesTest : public ::testing::Test {
protected:
    // History (most recent first) h3 h2 h1, favourites f2 f1, stored and read back.
    LibraryPagesTest() {
        {
            LibraryService writer(*store);
            writer.initialize();
            for (const QString id : {"h1", "h2", "h3"}) {
                writer.addToHistory(video(id), true);
            }
            writer.toggleFavorite(video("f1"));
            writer.toggleFavorite(video("f2"));
        }
        library.initialize();
    }

    TempStore store;
    LibraryService library{*store};
};

} // namespace

TEST_F(LibraryPagesTest, HubShowsCountsAndTheFirstThreeAndFollowsEveryChange) {
    LibraryHubPageState hub(library);
    EXPECT_EQ(hub.historyCount(), 3);
    EXPECT_EQ(hub.favoritesCount(), 2);
    EXPECT_EQ(ids(*hub.recentHistory()), QStringList({"h3", "h2", "h1"}));
    EXPECT_EQ(ids(*hub.recentFavorites()), QStringList({"f2", "f1"}));

    library.addToHistory(video("h4"), true);
    library.addToHistory(video("h1"), true);
    EXPECT_EQ(hub.historyCount(), 4);
    EXPECT_EQ(ids(*hub.recentHistory()), QStringList({"h1", "h4", "h3"}))
        << "a video watched again moves to the top";

    library.removeFromHistory("h1");
    library.removeFromHistory("h4");
    EXPECT_EQ(ids(*hub.recentHistory()), QStringList({"h3", "h2"}));

    library.clearFavorites();
    EXPECT_EQ(hub.favoritesCount(), 0);
    EXPECT_EQ(hub.recentFavorites()->count(), 0);
}

TEST_F(LibraryPagesTest, ListScreensShowTheirWholeListWithTheirTexts) {
    LibraryPageState history(library);
    EXPECT_EQ(history.title(), "Historique");
    EXPECT_EQ(history.emptyTitle(), "Aucun historique");
    EXPECT_EQ(history.emptyMessage(),
              "Les vidéos que tu regardes apparaîtront ici automatiquement.");
    EXPECT_TRUE(history.canRemove());
    EXPECT_EQ(ids(*history.videos()), QStringList({"h3", "h2", "h1"}));

    LibraryPageState favorites(library);
    favorites.setList(LibraryPageState::List::Favorites);
    EXPECT_EQ(favorites.title(), "Favoris");
    EXPECT_EQ(favorites.emptyTitle(), "Aucun favori");
    EXPECT_EQ(favorites.emptyMessage(), "Ajoute des vidéos aux favoris depuis le lecteur.");
    EXPECT_FALSE(favorites.canRemove());
    EXPECT_EQ(ids(*favorites.videos()), QStringList({"f2", "f1"}));

    favorites.remove("f1");
    EXPECT_EQ(library.favorites().size(), 2) << "favourites are not removed one by one";
}

TEST_F(LibraryPagesTest, RemovingFromHistoryKeepsResumePositionAndWatchCount) {
    library.savePlaybackPosition("h2", 90s, 600s);
    const qint64 watched = library.watchCounts().value("h2");
    LibraryPageState history(library);

    history.remove("h2");

    EXPECT_EQ(ids(*history.videos()), QStringList({"h3", "h1"}));
    EXPECT_EQ(library.getPlaybackPosition("h2"), std::optional(90000ms));
    EXPECT_EQ(library.watchCounts().value("h2"), watched);
    PreferenceStore again(store.path());
    LibraryService reopened(again);
    reopened.initialize();
    EXPECT_EQ(reopened.history().size(), 2) << "the removal is stored";
}

TEST_F(LibraryPagesTest, ClearingEmptiesOnlyItsOwnListOnScreenAndOnDisk) {
    LibraryPageState favorites(library);
    favorites.setList(LibraryPageState::List::Favorites);
    LibraryHubPageState hub(library);

    favorites.clearAll();

    EXPECT_EQ(favorites.videos()->count(), 0);
    EXPECT_EQ(hub.favoritesCount(), 0);
    EXPECT_EQ(hub.historyCount(), 3);
    PreferenceStore again(store.path());
    LibraryService reopened(again);
    reopened.initialize();
    EXPECT_TRUE(reopened.favorites().isEmpty());
    EXPECT_EQ(reopened.history().size(), 3);

    LibraryPageState history(library);
    history.clearAll();
    EXPECT_EQ(history.videos()->count(), 0);
    EXPECT_EQ(hub.historyCount(), 0);
}

TEST(VideoListModelTexts, StatisticsLineHoldsOnlyThePresentPartsInCompactForm) {
    const struct {
        std::optional<qint64> views, likes;
        QString line;
    } cases[] = {
        {std::nullopt, std::nullopt, ""},
        {std::nullopt, 1250, "1.3 k likes"},
        {999, std::nullopt, "999 vues"},
        {9999, 12500, "10.0 k vues • 13 k likes"},
        {999999, 2500000, "1000 k vues • 2.5 M likes"},
        {0, 0, "0 vues • 0 likes"},
    };
    for (const auto& c : cases) {
        VideoItem item = video("x");
        item.viewCount = c.views;
        item.likeCount = c.likes;
        EXPECT_EQ(VideoListModel::statisticsLine(item), c.line) << c.line.toStdString();
    }

    // The age follows the counts, relative to now; a past live says so.
    const QDateTime now(QDate(2026, 3, 31), QTime(15, 42));
    VideoItem aged = video("a");
    aged.viewCount = 1250;
    aged.likeCount = 40;
    aged.uploadDate = QDateTime(QDate(2025, 6, 30), QTime(0, 0));
    EXPECT_EQ(VideoListModel::statisticsLine(aged, now), "1.3 k vues • 40 likes • il y a 9 mois");
    aged.likeCount.reset();
    aged.uploadDate = QDateTime(QDate(2026, 3, 28), QTime(0, 0));
    EXPECT_EQ(VideoListModel::statisticsLine(aged, now), "1.3 k vues • il y a 3 jours");
    aged.viewCount.reset();
    aged.uploadDate = QDateTime(QDate(2025, 3, 31), QTime(0, 0));
    EXPECT_EQ(VideoListModel::statisticsLine(aged, now), "il y a 1 an");
    aged.viewCount = 21573;
    aged.uploadDate = QDateTime(QDate(2026, 3, 31), QTime(15, 28));
    aged.wasLive = true;
    EXPECT_EQ(VideoListModel::statisticsLine(aged, now), "22 k vues • diffusé il y a 14 minutes");

    VideoItem described = video("d");
    described.description = "  Première ligne\n\n  seconde\tligne  ";
    EXPECT_EQ(VideoListModel::descriptionLine(described), "Première ligne seconde ligne");
}
