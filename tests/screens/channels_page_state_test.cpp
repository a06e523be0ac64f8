#include "components/snack_message_service.h"
#include "core/json.h"
#include "screens/channels_page/channels_page_state.h"
#include "services/channels/channel_catalog_service.h"
#include "services/store/hidden_channels_service.h"
#include "services/store/library_service.h"
#include "support/eventually.h"
#include "support/qt_printers.h"
#include "support/temp_store.h"
#include "youtube/fake_youtube_channels.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;
using namespace std::chrono_literals;
using Body = ChannelsPageState::Body;

namespace {

VideoItem watched(const QString& id, const QString& title, const QString& channelId,
                  const QString& author) {
    VideoItem video;
    video.id = id;
    video.title = title;
    video.author = author;
    video.channelId = channelId;
    return video;
}

class ChannelsPageStateTest : public ::testing::Test {
protected:
    ChannelsPageStateTest() {
        youtube.channels.insert("UCbois", {"Atelier Bois", "", std::nullopt, {}, {}, {}});
        youtube.channels.insert("UCchat", {"Chats du Jardin", "", std::nullopt, {}, {}, {}});
        youtube.channels.insert("UCforge", {"Forge Martin", "", std::nullopt, {}, {}, {}});
        library.initialize();
    }

    void watch(const VideoItem& video, int times) {
        for (int i = 0; i < times; ++i) {
            library.addToHistory(video, true);
        }
    }

    void watchThree() {
        watch(watched("f1", "Marteau et enclume", "UCforge", "Forge Martin"), 1);
        watch(watched("c1", "Sieste au soleil", "UCchat", "Chats du Jardin"), 2);
        watch(watched("b1", "Tabouret en chêne", "UCbois", "Atelier Bois"), 3);
    }

    ChannelsPageState& open() {
        AppServiceSet set;
        set.library = &library;
        set.hiddenChannels = &hidden;
        set.snacks = &snacks;
        set.channelCatalog = &ranking;
        state = std::make_unique<ChannelsPageState>(set);
        state->start();
        return *state;
    }

    bool loadEnds() {
        return eventually([this] { return !state->loading(); });
    }

    QStringList shown() const {
        QStringList cards;
        const ChannelRankListModel* model = state->channels();
        for (int row = 0; row < model->count(); ++row) {
            cards.append(
                QStringLiteral("#%1 %2")
                    .arg(model->data(model->index(row), ChannelRankListModel::rankRole).toInt())
                    .arg(model->entries()[row].channel.title));
        }
        return cards;
    }

    FakeWebServer web;
    FakeYoutubeChannels youtube{web};
    TempStore store;
    LibraryService library{*store};
    HiddenChannelsService hidden{*store};
    SnackMessageService snacks{nullptr};
    ChannelCatalogService ranking{library, hidden, [this] {
                                      YoutubeServiceOptions options;
                                      options.endpoints = endpointsOf(web);
                                      return options;
                                  }()};
    std::unique_ptr<ChannelsPageState> state;
};

} // namespace

TEST_F(ChannelsPageStateTest, ShowsTheRankingAndSearchesChannelsAndTheirTopVideos) {
    watchThree();
    ChannelsPageState& page = open();
    EXPECT_EQ(page.body(), Body::Loading);
    ASSERT_TRUE(loadEnds());
    EXPECT_EQ(page.body(), Body::List);
    EXPECT_EQ(page.summary(), "3 chaînes • triées selon le nombre de tes propres vues");
    EXPECT_EQ(shown(), QStringList({"#1 Atelier Bois", "#2 Chats du Jardin", "#3 Forge Martin"}));

    // "soleil" is only in the most-watched video of the second channel: ranks start again at 1.
    page.setSearchText("  SOLEIL ");
    EXPECT_EQ(shown(), QStringList({"#1 Chats du Jardin"}));
    page.setSearchText("r");
    EXPECT_EQ(shown(), QStringList({"#1 Atelier Bois", "#2 Chats du Jardin", "#3 Forge Martin"}));
    page.setSearchText("introuvable");
    EXPECT_EQ(page.body(), Body::Empty);
    EXPECT_EQ(page.summary(), "3 chaînes • triées selon le nombre de tes propres vues")
        << "counted before the search";
    page.setSearchText("");
    EXPECT_EQ(shown().size(), 3);

    QSignalSpy requested(&page, &ChannelsPageState::channelScreenRequested);
    page.open(1);
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested[0][0].value<SubscriptionChannel>().channelId, "UCchat");
}

TEST_F(ChannelsPageStateTest, WithoutHistoryTheScreenExplainsWhereChannelsComeFrom) {
    ChannelsPageState& page = open();
    ASSERT_TRUE(loadEnds());
    EXPECT_EQ(page.body(), Body::Empty);
    EXPECT_EQ(page.summary(),
              "Les chaînes apparaissent à partir de ce que tu regardes réellement.");
    EXPECT_TRUE(web.requests().isEmpty());
}

// Hiding removes the card at once and offers to undo for 3 s; undoing brings it back. New views
// and hidden channels reload the list by themselves shortly after they last changed.
TEST_F(ChannelsPageStateTest, HidingRemovesTheCardAndUndoingBringsItBack) {
    watchThree();
    ChannelsPageState& page = open();
    ASSERT_TRUE(loadEnds());
    QSignalSpy shownMessages(&snacks, &SnackMessageService::shown);

    page.hide(0);
    EXPECT_EQ(shown(), QStringList({"#1 Chats du Jardin", "#2 Forge Martin"}));
    EXPECT_TRUE(hidden.isHiddenChannel("UCbois", "Atelier Bois"));
    ASSERT_EQ(shownMessages.count(), 1);
    EXPECT_EQ(snacks.text(), "Atelier Bois ne sera plus proposée.");
    EXPECT_EQ(snacks.actionLabel(), "ANNULER");
    EXPECT_EQ(shownMessages[0][1].value<std::chrono::milliseconds>(), 3000ms);
    // The quiet reload after the hidden channels changed keeps it away.
    QSignalSpy loads(&page, &ChannelsPageState::loadFinished);
    ASSERT_TRUE(eventually([&] { return loads.count() >= 1; }));
    EXPECT_EQ(shown(), QStringList({"#1 Chats du Jardin", "#2 Forge Martin"}));

    snacks.triggerAction();
    EXPECT_FALSE(hidden.isHiddenChannel("UCbois", "Atelier Bois"));
    ASSERT_TRUE(eventually([&] { return shown().size() == 3; }));
    EXPECT_EQ(shown().first(), "#1 Atelier Bois");

    // Five more views of the forge: it leads once the list has reloaded by itself.
    watch(watched("f1", "Marteau et enclume", "UCforge", "Forge Martin"), 5);
    EXPECT_TRUE(eventually([&] { return shown().first() == "#1 Forge Martin"; }));
}

// Back from a channel's screen, the ranking is built again without the list leaving the screen.
TEST_F(ChannelsPageStateTest, ClosingAChannelScreenReloadsQuietly) {
    watchThree();
    ChannelsPageState& page = open();
    ASSERT_TRUE(loadEnds());
    const qsizetype before = web.requests().size();
    QSignalSpy loads(&page, &ChannelsPageState::loadFinished);
    page.channelScreenClosed();
    EXPECT_FALSE(page.loading()) << "quietly: the list stays on screen";
    ASSERT_TRUE(eventually([&] { return loads.count() == 1; }));
    EXPECT_GT(web.requests().size(), before) << "forced: built again";
    EXPECT_EQ(shown().size(), 3);
}
