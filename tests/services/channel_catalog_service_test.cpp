#include "core/json.h"
#include "services/channels/channel_catalog_service.h"
#include "services/store/hidden_channels_service.h"
#include "services/store/library_service.h"
#include "support/qt_printers.h"
#include "support/task_outcome.h"
#include "support/temp_store.h"
#include "youtube/fake_youtube_channels.h"

#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;
using namespace std::chrono_literals;

namespace {

const QString browsePath = QStringLiteral("/youtubei/v1/browse");
const QString playerPath = QStringLiteral("/youtubei/v1/player");
const QString nextPath = QStringLiteral("/youtubei/v1/next");

struct Watched {
    QString id;
    QString title;
    QString author;
    std::optional<QString> channelId;
    int count = 1;
};

// A library whose history (most recent first) and watch counts are stored as the application
// writes them, and the ranking built over it against the fake YouTube server.
class ChannelCatalogServiceTest : public ::testing::Test {
protected:
    void store(const QList<Watched>& history) {
        OrderedJson list = OrderedJson::array();
        Json counts = Json::object();
        for (const Watched& watched : history) {
            VideoItem video;
            video.id = watched.id;
            video.title = watched.title;
            video.author = watched.author;
            video.channelId = watched.channelId;
            list.push_back(video.toJson());
            counts[stdString(watched.id)] = watched.count;
        }
        preferences->setText("mirelo.history.v1", qs(list.dump()));
        preferences->setText("mirelo.watch_counts.v1", qs(counts.dump()));
        library.loadStored();
    }

    void publish(const QString& channelId, const QString& title, const QString& picture = {}) {
        youtube.channels.insert(channelId, {title, picture, std::nullopt, {}, std::nullopt, {}});
    }

    QList<ChannelRankItem> rank(bool force = false) {
        Outcome<QList<ChannelRankItem>> outcome = runToEnd(ranking.load(force));
        EXPECT_FALSE(outcome.failure.has_value());
        return outcome.value.value_or(QList<ChannelRankItem>());
    }

    static QStringList titles(const QList<ChannelRankItem>& entries) {
        QStringList result;
        for (const ChannelRankItem& entry : entries) {
            result.append(entry.channel.title);
        }
        return result;
    }

    int requests() const { return server.requests().size(); }

    FakeWebServer server;
    FakeYoutubeChannels youtube{server};
    TempStore preferences;
    LibraryService library{*preferences};
    HiddenChannelsService hidden{*preferences};
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    ChannelCatalogService ranking{library, hidden,
                                  [this] {
                                      YoutubeServiceOptions options;
                                      options.endpoints = endpointsOf(server);
                                      options.requestTimeLimit = 5s;
                                      return options;
                                  }(),
                                  [this] { return now; }};
};

} // namespace

// Two videos watched 3 and 1 times make 4 views of 2 videos, the top one watched 3 times; among
// equal counts the older video (later in the history) is the top one; channels are looked up
// once each and keep their picture.
TEST_F(ChannelCatalogServiceTest, AddsUpTheUsersOwnViewsPerChannel) {
    publish("UCbois", "Atelier Bois", "https://yt3.example/bois.jpg");
    publish("UCchat", "Chats du Jardin");
    store({{"b1", "Tabouret", "Atelier Bois", "UCbois", 3},
           {"c1", "Sieste", "Chats du Jardin", "UCchat", 1},
           {"b2", "Étagère", "Atelier Bois", " UCbois ", 1},
           {"c2", "Chasse", "Chats du Jardin", "UCchat", 1}});

    const QList<ChannelRankItem> entries = rank();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0],
              (ChannelRankItem{{"UCbois", "Atelier Bois", "https://yt3.example/bois.jpg", ""},
                               4,
                               2,
                               3,
                               QStringLiteral("Tabouret")}));
    EXPECT_EQ(entries[1],
              (ChannelRankItem{
                  {"UCchat", "Chats du Jardin", "", ""}, 2, 2, 1, QStringLiteral("Chasse")}));
    EXPECT_EQ(server.requestCount(browsePath), 2);
    EXPECT_EQ(server.requestCount(playerPath), 0) << "every video named its channel";
}

// Views first, then different videos, then the titles whatever their case.
TEST_F(ChannelCatalogServiceTest, EqualViewsGoByVideosThenByTitleIgnoringCase) {
    publish("UC1", "zèbre");
    publish("UC2", "Abeille");
    publish("UC3", "baleine");
    publish("UC4", "Castor");
    store({{"1", "a", "", "UC1", 2},
           {"2", "b", "", "UC2", 2},
           {"3", "c", "", "UC3", 2},
           {"4a", "d", "", "UC4", 1},
           {"4b", "e", "", "UC4", 1},
           {"5", "f", "", "UC1", 1}});
    // zèbre 3 views; Castor 2 views of 2 videos; Abeille and baleine 2 views of 1 video.
    EXPECT_EQ(titles(rank()), QStringList({"zèbre", "Castor", "Abeille", "baleine"}));
}

// A video without a channel id is completed from its details, else its channel is looked up;
// when both fail it is left out. A channel whose record cannot be fetched keeps the video's
// channel name and no picture.
TEST_F(ChannelCatalogServiceTest, VideosWithoutChannelAreCompletedOrLeftOut) {
    publish("UCbois", "Atelier Bois", "https://yt3.example/bois.jpg");
    youtube.videos.insert("d1", {"UCbois", "Atelier Bois", "Tabouret"});
    youtube.videos.insert("o1", {"UCbois", "Atelier Bois", "Banc"});
    youtube.failing.insert("o1");
    youtube.videos.insert("lost", {"", "Inconnu", "Perdue"});
    store({{"d1", "Tabouret", "Atelier Bois", std::nullopt, 2},
           {"o1", "Banc", "Atelier Bois", std::nullopt, 1},
           {"lost", "Perdue", "Inconnu", std::nullopt, 5},
           {"m1", "Marteau", "Forge Martin", "UCforge", 1}});

    const QList<ChannelRankItem> entries = rank();
    ASSERT_EQ(entries.size(), 2) << "o1's details and channel fail, lost has no channel";
    EXPECT_EQ(entries[0].channel.channelId, "UCbois");
    EXPECT_EQ(entries[0].myViews, 2);
    EXPECT_EQ(entries[0].channel.thumbnailUrl, "https://yt3.example/bois.jpg");
    EXPECT_EQ(entries[1].channel, (SubscriptionChannel{"UCforge", "Forge Martin", "", ""}));
    EXPECT_EQ(server.requestCount(playerPath), 3);
    EXPECT_EQ(server.requestCount(nextPath), 2) << "o1 and lost";
}

// Hidden channels are left out by id, or by name when a video has no channel id.
TEST_F(ChannelCatalogServiceTest, HiddenChannelsAreLeftOut) {
    publish("UCbois", "Atelier Bois");
    publish("UCchat", "Chats du Jardin");
    publish("UCforge", "Forge Martin");
    store({{"b1", "Tabouret", "Atelier Bois", "UCbois", 1},
           {"c1", "Sieste", "Chats du Jardin", "UCchat", 1},
           {"f1", "Marteau", "  forge martin ", std::nullopt, 1}});
    youtube.videos.insert("f1", {"UCforge", "  forge martin ", "Marteau"});
    hidden.hide({"UCbois", "Atelier Bois", "", ""});
    hidden.hide({"UCother", "Forge Martin", "", ""});
    EXPECT_EQ(titles(rank()), QStringList({"Chats du Jardin"}));
}

// The ranking is kept for ten minutes while the hidden channels and the first 100 watch counts
// stay the same; forcing, a new view, hiding a channel or the tenth minute build it again.
TEST_F(ChannelCatalogServiceTest, KeepsTheRankingTenMinutesWhileItsInputsStayTheSame) {
    publish("UCbois", "Atelier Bois");
    publish("UCchat", "Chats du Jardin");
    store({{"b1", "Tabouret", "Atelier Bois", "UCbois", 1},
           {"c1", "Sieste", "Chats du Jardin", "UCchat", 1}});
    EXPECT_EQ(ranking._signature(library.history()), "0|b1:1|c1:1");
    const QList<ChannelRankItem> first = rank();
    const int built = requests();

    now += 9min;
    EXPECT_EQ(rank(), first);
    EXPECT_EQ(requests(), built) << "no network access";

    EXPECT_EQ(rank(true), first);
    EXPECT_GT(requests(), built) << "forced";

    VideoItem again;
    again.id = "c1";
    again.title = "Sieste";
    again.author = "Chats du Jardin";
    again.channelId = "UCchat";
    library.addToHistory(again, true);
    library.addToHistory(again, true);
    EXPECT_EQ(ranking._signature(library.history()), "0|c1:3|b1:1");
    EXPECT_EQ(titles(rank()), QStringList({"Chats du Jardin", "Atelier Bois"}));

    hidden.hide({"UCbois", "Atelier Bois", "", ""});
    EXPECT_EQ(titles(rank()), QStringList({"Chats du Jardin"}));

    const int kept = requests();
    now += 10min;
    rank();
    EXPECT_GT(requests(), kept) << "ten minutes old";
}

TEST_F(ChannelCatalogServiceTest, AnEmptyHistoryGivesNothingAndKeepsTheRanking) {
    publish("UCbois", "Atelier Bois");
    store({{"b1", "Tabouret", "Atelier Bois", "UCbois", 1}});
    ASSERT_EQ(rank().size(), 1);
    const int built = requests();
    library.clearHistory();
    EXPECT_TRUE(rank().isEmpty());
    EXPECT_EQ(requests(), built);
    store({{"b1", "Tabouret", "Atelier Bois", "UCbois", 1}});
    EXPECT_EQ(rank().size(), 1);
    EXPECT_EQ(requests(), built) << "the ranking of the same inputs was kept";
}
