#include "services/store/library_service.h"
#include "support/store_write_lock.h"
#include "support/temp_store.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace std::chrono_literals;
using mirelo::test::StoreWriteLock;
using mirelo::test::TempStore;

namespace {

VideoItem video(const QString& id, const QString& title = "Titre") {
    VideoItem item;
    item.id = id;
    item.title = title;
    item.author = "Auteur";
    return item;
}

QStringList ids(const QList<VideoItem>& list) {
    QStringList result;
    for (const VideoItem& item : list) {
        result.append(item.id);
    }
    return result;
}

class LibraryServiceTest : public ::testing::Test {
protected:
    // A service over what the store holds now, as at a fresh start of the application.
    LibraryService& restart() {
        _service = std::make_unique<LibraryService>(store.reopen());
        _service->initialize();
        return *_service;
    }

    TempStore store;
    std::unique_ptr<LibraryService> _service;
};

} // namespace

TEST_F(LibraryServiceTest, HistoryKeepsOneEntryPerVideoMostRecentFirstAndAtMostAHundred) {
    LibraryService& library = restart();
    for (int i = 1; i <= 101; ++i) {
        library.addToHistory(video(QString::number(i)), true);
    }
    EXPECT_EQ(library.history().size(), 100);
    EXPECT_EQ(library.history().first().id, "101");
    EXPECT_EQ(library.history().last().id, "2");

    library.addToHistory(video("50", "Nouveau titre"), false);
    EXPECT_EQ(library.history().size(), 100);
    EXPECT_EQ(library.history().first().title, "Nouveau titre");
    EXPECT_EQ(library.watchCounts().value("50"), 1);

    LibraryService& reopened = restart();
    EXPECT_EQ(ids(reopened.history()).mid(0, 3), QStringList({"50", "101", "100"}));
    EXPECT_EQ(reopened.history().first().title, "Nouveau titre");
    EXPECT_EQ(reopened.watchCounts().value("1"), 1);
}

TEST_F(LibraryServiceTest, CountsAViewOnlyWhenAsked) {
    LibraryService& library = restart();
    QSignalSpy revisions(&library, &LibraryService::watchCountsRevisionChanged);
    library.addToHistory(video("a"), true);
    library.addToHistory(video("a"), true);
    library.addToHistory(video("a"), false);
    EXPECT_EQ(library.watchCounts().value("a"), 2);
    EXPECT_EQ(library.watchCountsRevision(), 2);
    EXPECT_EQ(revisions.count(), 2);
    EXPECT_EQ(restart().watchCounts().value("a"), 2);
}

TEST_F(LibraryServiceTest, StartUpGivesEveryHistoryVideoAtLeastOneViewAndWritesOnce) {
    store->setText("mirelo.history.v1", R"([{"id":"a","title":"","author":"","thumbnailUrl":""},)"
                                        R"({"id":"b","title":"","author":"","thumbnailUrl":""},)"
                                        R"({"id":"c","title":"","author":"","thumbnailUrl":""}])");
    store->setText("mirelo.watch_counts.v1", R"({"a":4,"b":0})");
    LibraryService& library = restart();
    EXPECT_EQ(library.watchCounts().value("a"), 4);
    EXPECT_EQ(library.watchCounts().value("b"), 1);
    EXPECT_EQ(library.watchCounts().value("c"), 1);
    EXPECT_EQ(store->getText("mirelo.watch_counts.v1"), R"({"a":4,"b":1,"c":1})");
}

// Start-up goes on with the library shown when the added counts cannot be written.
TEST_F(LibraryServiceTest, StartUpLoadsTheLibraryWhenItsCountsCannotBeWritten) {
    store->setText("mirelo.history.v1", R"([{"id":"a","title":"","author":"","thumbnailUrl":""}])");
    PreferenceStore& reopened = store.reopen();
    LibraryService library(reopened);
    {
        StoreWriteLock lock(store.path());
        EXPECT_NO_THROW(library.initialize());
    }
    EXPECT_EQ(ids(library.history()), QStringList({"a"}));
    EXPECT_EQ(library.watchCounts().value("a"), 1);
    EXPECT_FALSE(reopened.problem().isEmpty());
}

TEST_F(LibraryServiceTest, RemovingAndClearingHistoryKeepsCountsAndPositions) {
    LibraryService& library = restart();
    library.addToHistory(video("a"), true);
    library.addToHistory(video("b"), true);
    library.savePlaybackPosition("a", 60s, 600s);
    library.removeFromHistory("b");
    EXPECT_EQ(ids(library.history()), QStringList({"a"}));
    library.clearHistory();
    EXPECT_EQ(store->getText("mirelo.history.v1"), std::nullopt);

    LibraryService& reopened = restart();
    EXPECT_TRUE(reopened.history().isEmpty());
    EXPECT_EQ(reopened.watchCounts().value("b"), 1);
    EXPECT_EQ(reopened.getPlaybackPosition("a"), 60s);
}

TEST_F(LibraryServiceTest, FavoritesToggleFrontFirstAndClear) {
    LibraryService& library = restart();
    QSignalSpy changes(&library, &LibraryService::favoritesChanged);
    EXPECT_TRUE(library.toggleFavorite(video("a")));
    EXPECT_TRUE(library.toggleFavorite(video("b")));
    EXPECT_EQ(ids(library.favorites()), QStringList({"b", "a"}));
    EXPECT_TRUE(library.toggleFavorite(video("c")));
    EXPECT_FALSE(library.toggleFavorite(video("c")));
    EXPECT_EQ(ids(library.favorites()), QStringList({"b", "a"}));
    EXPECT_EQ(changes.count(), 4);
    EXPECT_TRUE(restart().isFavorite("a"));

    _service->clearFavorites();
    EXPECT_EQ(store->getText("mirelo.favorites.v1"), std::nullopt);
    EXPECT_FALSE(restart().isFavorite("a"));
}

TEST_F(LibraryServiceTest, ResumePositionRules) {
    LibraryService& library = restart();
    struct Case {
        std::chrono::milliseconds position;
        std::optional<std::chrono::milliseconds> duration;
        std::optional<std::chrono::milliseconds> stored;
    };
    const Case cases[] = {
        {4999ms, 600s, std::nullopt}, {5000ms, 600s, 5000ms},     {584s, 600s, 584s},
        {586s, 600s, std::nullopt},   {585s, 600s, std::nullopt}, {7200s, std::nullopt, 7200s},
        {7200s, 0s, 7200s},
    };
    for (const Case& c : cases) {
        library.clearPlaybackPosition("v");
        library.savePlaybackPosition("v", c.position, c.duration);
        EXPECT_EQ(library.getPlaybackPosition("v"), c.stored) << c.position.count();
    }

    library.savePlaybackPosition("v", 120s, 600s);
    library.savePlaybackPosition("v", 3s, 600s);
    EXPECT_EQ(library.getPlaybackPosition("v"), 120s) << "a position under 5 s clears nothing";
    library.savePlaybackPosition("v", 590s, 600s);
    EXPECT_EQ(restart().getPlaybackPosition("v"), std::nullopt) << "a finished video starts over";
}

TEST_F(LibraryServiceTest, DamagedStoredValuesReadAsEmptyAndStayUntilRewritten) {
    struct Damage {
        const char* key;
        PreferenceValue value;
    };
    const QString valid = R"({"id":"a","title":"","author":"","thumbnailUrl":""})";
    const Damage damages[] = {
        {"mirelo.history.v1", QString("not json")},
        {"mirelo.history.v1", QString("{\"id\":\"a\"}")},
        {"mirelo.history.v1",
         QString("[" + valid + ",{\"id\":\"b\",\"author\":\"\",\"thumbnailUrl\":\"\"}]")},
        {"mirelo.history.v1", qint64(12)},
        {"mirelo.favorites.v1", QString("[" + valid + ",{\"id\":null}]")},
        {"mirelo.favorites.v1", QString("")},
        {"mirelo.favorites.v1", QStringList{"a"}},
        {"mirelo.positions.v1", QString("[1,2]")},
        {"mirelo.positions.v1", QString("{\"a\":")},
        {"mirelo.watch_counts.v1", QString("\"text\"")},
        {"mirelo.watch_counts.v1", true},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.key);
        store->set(damage.key, damage.value);
        LibraryService& library = restart();
        EXPECT_TRUE(library.history().isEmpty());
        EXPECT_TRUE(library.favorites().isEmpty());
        EXPECT_TRUE(library.positions().isEmpty());
        EXPECT_TRUE(library.watchCounts().isEmpty());
        EXPECT_EQ(store->value(damage.key), damage.value) << "left as it was";
        store->remove(damage.key);
    }
}

TEST_F(LibraryServiceTest, SkipsNonObjectElementsAndNonNumericMapEntries) {
    store->setText("mirelo.history.v1",
                   R"([7,{"id":"a","title":"","author":"","thumbnailUrl":""},"x",null])");
    store->setText("mirelo.positions.v1", R"({"a":65000.9,"b":"70000","c":null,"d":-5})");
    LibraryService& library = restart();
    EXPECT_EQ(ids(library.history()), QStringList({"a"}));
    EXPECT_EQ(library.positions().value("a"), 65000);
    EXPECT_FALSE(library.positions().contains("b"));
    EXPECT_FALSE(library.positions().contains("c"));
    EXPECT_EQ(library.getPlaybackPosition("d"), std::nullopt);
}
