#include "app_services.h"
#include "core/preference_store.h"
#include "google/google_harness.h"
#include "mirelo_app.h"
#include "screens/channel_videos_page/channel_videos_page_state.h"
#include "services/channels/channel_catalog_service.h"
#include "services/channels/channel_sort.h"
#include "services/playback/windows_hd_service.h"
#include "services/store/app_settings_service.h"
#include "services/store/hidden_channels_service.h"
#include "services/store/library_service.h"
#include "services/youtube/sponsor_block_service.h"
#include "services/youtube/windows_channel_video_catalog_service.h"
#include "startup.h"
#include "support/fake_tool_folder.h"
#include "support/quick_items.h"
#include "support/screenshots.h"
#include "ui/fake_youtube_radar.h"
#include "youtube/fake_youtube_channels.h"

#include <QBuffer>
#include <QDateTime>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;
using namespace std::chrono_literals;

namespace {

QByteArray picture(int n, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((n * 47) % 360, 150, 210));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), height / 5));
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(n));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

FakeAnswer jpeg(QByteArray bytes) {
    FakeAnswer answer;
    answer.contentType = "image/jpeg";
    answer.body = std::move(bytes);
    return answer;
}

// yt-dlp's entries for the woodwork channel's videos "b0".."b41": likes, comments, dates,
// durations and descriptions the public listing lacks.
std::string woodworkCatalogue() {
    std::string lines;
    for (int n = 0; n < 42; ++n) {
        lines += Json{{"id", "b" + std::to_string(n)},
                      {"title", n % 3 == 0 ? "Tabouret en chêne massif, assemblage à tenon et "
                                             "mortaise, finition à l’huile (partie " +
                                                 std::to_string(n) + ")"
                                           : "Établi n°" + std::to_string(n)},
                      {"channel", "Atelier Bois"},
                      {"channel_id", "UCbois"},
                      {"duration", 300 + n * 97},
                      {"view_count", 250000 - n * 4000},
                      {"like_count", 9000 - n * 150},
                      {"comment_count", n % 4 == 0 ? 0 : 40 + n},
                      {"description", "Dans cet épisode : le choix du bois,\nle traçage, "
                                      "le sciage et le montage à blanc. Bonne séance !"},
                      {"timestamp", 1718000000 - n * 7 * 86400}}
                     .dump() +
                 "\n";
    }
    return lines;
}

class ChannelScreens : public ::testing::Test {
protected:
    ChannelScreens() {
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
        const QString avatar = server.baseUrl().toString() + "/avatar/bois.jpg";
        youtube.channels.insert("UCbois", {"Atelier Bois", avatar, std::nullopt,
                                           "Menuiserie traditionnelle, outils à main et "
                                           "meubles de famille. Une vidéo chaque dimanche.",
                                           QStringLiteral("FR"), "1,234,567 views"});
        youtube.channels.insert("UCchat", {"Chats du Jardin", "", "12.3K subscribers", "", {}, ""});
        youtube.channels.insert("UCvide", {"Chaîne Vide", "", "12 subscribers", "", {}, ""});
        youtube.channels.insert("UCpanne", {"Chaîne en Panne", "", std::nullopt, "", {}, ""});
        server.on("/avatar/bois.jpg", jpeg(picture(7, 176, 176)));
        youtube.uploads = [](const QString& channelId, const QString& continuation) {
            if (continuation == "bois-2") {
                return FakeAnswer::json(uploadsContinuation(uploadItems("b", 30, 12, "")));
            }
            if (channelId == "UCbois") {
                return FakeAnswer::json(uploadsTab(channelId, uploadItems("b", 0, 30, "bois-2")));
            }
            if (channelId == "UCchat") {
                return FakeAnswer::json(uploadsTab(channelId, uploadItems("c", 0, 8, "")));
            }
            if (channelId == "UCvide") {
                return FakeAnswer::json(uploadsTab(channelId, Json::array()));
            }
            return FakeYoutubeChannels::unavailable();
        };
        for (int n = 0; n < 42; ++n) {
            server.on(QStringLiteral("/vi/b%1/hqdefault.jpg").arg(n), jpeg(picture(n, 480, 360)));
        }
        tools.script(
            Json::array({{{"match", "/channel/UCbois/videos"}, {"stdout", woodworkCatalogue()}},
                         {{"stdout", ""}}}));
    }

    ~ChannelScreens() override { AppServices::instance().useStandard(); }

    QQuickWindow* start(int width, int height) {
        prepareProcess();
        store.setText(
            "mirelo.history.v1",
            R"([{"id":"b1","title":"Établi n°1","author":"Atelier Bois","thumbnailUrl":"","durationSeconds":65,"channelId":"UCbois"},)"
            R"({"id":"c1","title":"La sieste","author":"Chats du Jardin","thumbnailUrl":"","durationSeconds":65,"channelId":"UCchat"},)"
            R"({"id":"b3","title":"Tabouret en chêne","author":"Atelier Bois","thumbnailUrl":"","durationSeconds":65,"channelId":"UCbois"},)"
            R"({"id":"v1","title":"Rien","author":"Chaîne Vide","thumbnailUrl":"","durationSeconds":65,"channelId":"UCvide"},)"
            R"({"id":"p1","title":"Panne","author":"Chaîne en Panne","thumbnailUrl":"","durationSeconds":65,"channelId":"UCpanne"}])");
        store.setText("mirelo.watch_counts.v1", R"({"b1":2,"c1":3,"b3":1,"v1":1,"p1":1})");
        // The library and the hidden channels of this test, not the process's: other suites of
        // this executable use those.
        AppServiceSet screens = AppServiceSet::standard();
        screens.library = &library;
        screens.hiddenChannels = &hidden;
        screens.youtube = YoutubeServiceOptions();
        screens.youtube.endpoints = endpointsOf(server);
        screens.hd = &hd;
        screens.sponsorBlock = &sponsorBlock;
        screens.videoCatalogue = &catalogue;
        if (google) {
            screens.youtube.endpoints.googleApis = google->google.endpoints().googleApis;
            screens.googleAuth = google->auth.get();
        }
        ranking = std::make_unique<ChannelCatalogService>(library, hidden, screens.youtube);
        screens.channelCatalog = ranking.get();
        screens.radar = radar.over(library, hidden);
        AppServices::instance().use(std::move(screens));
        initializeServices();
        QQuickWindow* window = showRootApplication(engine);
        if (window) {
            EXPECT_TRUE(resizeTo(*window, width, height));
            EXPECT_TRUE(exposed(*window));
        }
        return window;
    }

    // From the library tab to the channels screen, its ranking loaded.
    void openChannels(QQuickWindow& window) {
        ASSERT_TRUE(eventually([&] { return visibleItem(window, "railDestination3"); }));
        click(window, visibleItem(window, "railDestination3"));
        click(window, visibleItem(window, "channelsCard"));
        ASSERT_TRUE(stackSettlesAt(window, 2));
        ASSERT_TRUE(eventually(
            [&] { return visibleItems(window.contentItem(), "channelRankCard").size() == 4; }));
    }

    // Opens the channel of the ranking card whose title is `title`.
    void openChannel(QQuickWindow& window, const QString& title) {
        for (QQuickItem* card : visibleItems(window.contentItem(), "channelRankCard")) {
            if (card->property("channel").value<SubscriptionChannel>().title == title) {
                click(window, card);
                ASSERT_TRUE(stackSettlesAt(window, 3));
                ASSERT_NE(visibleItem(window, "channelVideosPage"), nullptr);
                return;
            }
        }
        FAIL() << "no card for " << title.toStdString();
    }

    // Signs in to a fake Google whose Data API lists `count` uploads for the woodwork channel,
    // the newest first: "w0" published last, "w{count - 1}" first. Before start().
    void signInWithUploads(int count) {
        google = std::make_unique<GoogleHarness>();
        FakeGoogle& api = google->google;
        api.server().keepRequests = false;
        api.channels.insert("UCbois", FakeGoogle::channelItem("UCbois", "Atelier Bois", "UUbois"));
        QList<Json> uploads;
        for (int n = 0; n < count; ++n) {
            const QString id = QStringLiteral("w%1").arg(n);
            Json item = FakeGoogle::playlistItem(id, "Copeaux n°" + id, "Atelier Bois");
            item["snippet"]["thumbnails"] = {
                {"high",
                 {{"url", stdString(server.baseUrl().toString() + "/vi/" + id + "/hqdefault.jpg")},
                  {"width", 480},
                  {"height", 360}}}};
            uploads.append(item);
            Json video = FakeGoogle::videoItem(id, "PT10M", 1000 + n);
            video["snippet"]["publishedAt"] =
                stdString(QDateTime::fromSecsSinceEpoch(1700000000 - qint64(n) * 3600, Qt::UTC)
                              .toString(Qt::ISODate));
            api.videos.insert(id, video);
        }
        api.playlistItems.insert("UUbois", uploads);
        ASSERT_TRUE(google->signIn().value);
    }

    // The card of the grid shown at `rank`, if it is made.
    static QQuickItem* cardRanked(QQuickWindow& window, int rank) {
        for (QQuickItem* card : visibleItems(window.contentItem(), "channelVideoCard")) {
            if (card->property("rank").toInt() == rank) {
                return card;
            }
        }
        return nullptr;
    }

    QString textOf(QQuickWindow& window, const char* name) {
        QQuickItem* item = visibleItem(window, name);
        return item ? item->property("text").toString() : QStringLiteral("<absent>");
    }

    QTemporaryDir home;
    PreferenceStore store{home.filePath("preferences.sqlite")};
    LibraryService library{store};
    HiddenChannelsService hidden{store};
    FakeWebServer server;
    FakeYoutubeChannels youtube{server};
    FakeToolFolder tools;
    WindowsChannelVideoCatalogService catalogue{tools.locator(), endpointsOf(server), {}};
    WindowsHdService hd{
        ToolLocator(home.filePath("tools"), home.filePath("work")), endpointsOf(server), {}};
    SponsorBlockService sponsorBlock{endpointsOf(server)};
    std::unique_ptr<ChannelCatalogService> ranking;
    std::unique_ptr<GoogleHarness> google;
    FakeYoutubeRadar radar;
    QQmlApplicationEngine engine;
};

} // namespace

TEST_F(ChannelScreens, RankingOpensAChannelsCatalogueInFourColumnsThenOne) {
    QQuickWindow* window = start(1600, 1000);
    ASSERT_NE(window, nullptr);
    openChannels(*window);
    EXPECT_EQ(textOf(*window, "pageTitle"), "Chaînes");
    EXPECT_EQ(textOf(*window, "channelsSummary"),
              "4 chaînes • triées selon le nombre de tes propres vues");
    QQuickItem* first = visibleItems(window->contentItem(), "channelRankCard").first();
    EXPECT_EQ(first->property("channel").value<SubscriptionChannel>().title, "Atelier Bois");
    EXPECT_EQ(first->property("viewsLine").toString(), "3 de mes vues • 2 vidéos différentes");
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "channels_wide");

    openChannel(*window, "Atelier Bois");
    QQuickItem* grid = visibleItem(*window, "channelVideoGrid");
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(eventually(
        [&] { return textOf(*window, "countLine") == "30 chargées • Accès public"; }, 20s))
        << textOf(*window, "countLine").toStdString();
    EXPECT_EQ(grid->property("columns").toInt(), 4);
    EXPECT_EQ(grid->property("cellHeight").toInt(), 360);
    EXPECT_NE(visibleItem(*window, "infoPanel"), nullptr);
    EXPECT_EQ(textOf(*window, "infoToggleText"), "Masquer les infos");
    ASSERT_TRUE(eventually([&] { return !visibleItem(*window, "detailsSpinner"); }, 20s));
    EXPECT_EQ(textOf(*window, "countryLine"), "Pays : FR");
    EXPECT_NE(visibleItem(*window, "moreButton"), nullptr);
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "channel_videos_4_columns_info_open");

    click(*window, visibleItem(*window, "infoToggle"));
    ASSERT_TRUE(eventually([&] { return !visibleItem(*window, "infoPanel"); }));
    EXPECT_EQ(textOf(*window, "infoToggleText"), "Infos de la chaîne");
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "channel_videos_4_columns_info_closed");

    // The last page: 42 videos in all, complete.
    QMetaObject::invokeMethod(grid, "positionViewAtEnd");
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "moreButton"); }));
    click(*window, visibleItem(*window, "moreButton"));
    ASSERT_TRUE(eventually(
        [&] { return textOf(*window, "countLine") == "42 vidéos • Accès public"; }, 20s));
    EXPECT_EQ(visibleItem(*window, "moreButton"), nullptr);

    ASSERT_TRUE(resizeTo(*window, 600, 1000));
    ASSERT_TRUE(eventually([&] { return grid->property("columns").toInt() == 1; }));
    EXPECT_EQ(grid->property("cellHeight").toInt(), 350);
    click(*window, visibleItem(*window, "infoToggle"));
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "infoPanel"); }));
    QMetaObject::invokeMethod(grid, "positionViewAtBeginning");
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "channel_videos_1_column_info_open");
    grid->setProperty("contentY", grid->property("contentY").toReal() + 900);
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "channel_videos_1_column_cards");

    click(*window, visibleItem(*window, "backButton"));
    ASSERT_TRUE(stackSettlesAt(*window, 2));
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "channels_narrow");
}

TEST_F(ChannelScreens, ErrorAndEmptyBodies) {
    QQuickWindow* window = start(1280, 800);
    ASSERT_NE(window, nullptr);
    openChannels(*window);

    openChannel(*window, "Chaîne en Panne");
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "errorBody"); }, 20s));
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "channel_videos_error");
    click(*window, visibleItem(*window, "backButton"));
    ASSERT_TRUE(stackSettlesAt(*window, 2));

    openChannel(*window, "Chaîne Vide");
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "emptyBody"); }, 20s));
    EXPECT_EQ(textOf(*window, "countLine"), "0 vidéo • Accès public");
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "channel_videos_empty");

    // Hiding the channel from its menu closes the screen; the ranking no longer shows it.
    click(*window, visibleItem(*window, "channelMenuButton"));
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "hideChannelItem"); }));
    click(*window, visibleItem(*window, "hideChannelItem"));
    ASSERT_TRUE(stackSettlesAt(*window, 2));
    EXPECT_TRUE(hidden.isHiddenChannel("UCvide", "Chaîne Vide"));
    ASSERT_TRUE(eventually(
        [&] { return visibleItems(window->contentItem(), "channelRankCard").size() == 3; }));

    // "Cette chaîne ne m’intéresse pas" removes a card at once and offers to undo.
    QQuickItem* menu = visibleItems(window->contentItem(), "rankMenuButton").last();
    click(*window, menu);
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "notInterestedItem"); }));
    click(*window, visibleItem(*window, "notInterestedItem"));
    ASSERT_TRUE(eventually(
        [&] { return visibleItems(window->contentItem(), "channelRankCard").size() == 2; }));
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "channels_hidden_with_undo");
}

// Twenty thousand videos in one column make seven million pixels of grid, far past the million
// where Qt Quick's renderer stops merging what it draws: the last card is reached, drawn exactly
// as the same video is drawn at the top of the other order, and opens its video.
TEST_F(ChannelScreens, TheLastOfTwentyThousandCardsIsDrawnAsTheFirst) {
    const int count = 20000;
    signInWithUploads(count);
    server.on("/vi/w19999/hqdefault.jpg", jpeg(picture(19999, 480, 360)));
    QQuickWindow* window = start(600, 1000);
    ASSERT_NE(window, nullptr);
    QQmlComponent navigation(&engine);
    navigation.setData("import QtQml\nimport Mirelo\n"
                       "QtObject { function open(channel) { Navigator.openChannel(channel) } }",
                       QUrl());
    const std::unique_ptr<QObject> navigator(navigation.create());
    ASSERT_NE(navigator, nullptr) << navigation.errorString().toStdString();
    const SubscriptionChannel woodwork{"UCbois", "Atelier Bois", "", ""};
    QMetaObject::invokeMethod(navigator.get(), "open",
                              Q_ARG(QVariant, QVariant::fromValue(woodwork)));
    ASSERT_TRUE(stackSettlesAt(*window, 2));
    QQuickItem* page = visibleItem(*window, "channelVideosPage");
    QQuickItem* grid = visibleItem(*window, "channelVideoGrid");
    ASSERT_NE(page, nullptr);
    ASSERT_NE(grid, nullptr);
    auto* state = page->property("pageState").value<ChannelVideosPageState*>();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(eventually(
        [&] { return !state->loadingVideos() && grid->property("count").toInt() == count; }, 120s))
        << grid->property("count").toInt();
    ASSERT_EQ(grid->property("columns").toInt(), 1);
    // Away from the cards: none is hovered.
    QTest::mouseMove(window, QPoint(window->width() - 2, 2));

    // Each card is looked at 200 px below the grid's top: the same place on the screen.
    const auto shownAt200 = [&](int rank) -> QQuickItem* {
        const qreal contentY = 350 * (rank - 1) - 200;
        constexpr int imageReady = 1; // Image.Ready
        QQuickItem* card = nullptr;
        const bool pictureShown = eventually([&] {
            // Placed again if the grid moved meanwhile (a change of order keeps its own place).
            if (grid->property("contentY").toReal() != contentY) {
                grid->setProperty("contentY", contentY);
            }
            card = cardRanked(*window, rank);
            const QList<QQuickItem*> pictures =
                card ? visibleItems(card, "thumbnailImage") : QList<QQuickItem*>();
            return !pictures.isEmpty() &&
                   pictures.first()->property("status").toInt() == imageReady;
        });
        return pictureShown && framesSettle(*window) ? card : nullptr;
    };
    // What a card draws, its rank's badge left out: the ranks differ.
    const auto drawn = [&](QQuickItem* card, const QString& name) {
        const QImage image = takeScreenshot(*window, name);
        QImage cardImage = image.copy(card->mapRectToScene(card->boundingRect()).toRect());
        const QList<QQuickItem*> badges = visibleItems(card, "rankBadge");
        if (!badges.isEmpty()) {
            const QPointF corner = badges.first()->mapToItem(card, QPointF(-2, -2));
            QPainter(&cardImage).fillRect(QRectF(corner, QSizeF(100, 30)), Qt::black);
        }
        return cardImage;
    };

    QQuickItem* last = shownAt200(count);
    ASSERT_NE(last, nullptr);
    const QString lastId = last->property("video").value<VideoItem>().id;
    EXPECT_EQ(lastId, "w19999");
    EXPECT_GT(last->mapToItem(grid->property("contentItem").value<QQuickItem*>(), QPointF()).y(),
              6'000'000);
    const QRectF lastPlace = last->mapRectToScene(last->boundingRect());
    const QImage farEnd = drawn(last, "channel_videos_1_column_far_end");

    state->setSortIndex(static_cast<int>(ChannelSort::oldest));
    ASSERT_TRUE(framesSettle(*window));
    QQuickItem* first = shownAt200(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->property("video").value<VideoItem>().id, lastId);
    EXPECT_EQ(first->mapRectToScene(first->boundingRect()), lastPlace);
    const QImage top = drawn(first, "channel_videos_1_column_same_video_first");
    ASSERT_EQ(top.size(), farEnd.size());
    int different = 0;
    for (int y = 0; y < top.height(); ++y) {
        for (int x = 0; x < top.width(); ++x) {
            different += top.pixel(x, y) != farEnd.pixel(x, y);
        }
    }
    EXPECT_EQ(different, 0);

    // Four columns: the grid still ends with the last card.
    state->setSortIndex(static_cast<int>(ChannelSort::newest));
    ASSERT_TRUE(resizeTo(*window, 1600, 1000));
    ASSERT_TRUE(eventually([&] { return grid->property("columns").toInt() == 4; }));
    // Once the header is laid out again at this width: until then the grid keeps to its top.
    ASSERT_TRUE(framesSettle(*window));
    QTest::mouseMove(window, QPoint(window->width() - 2, 2));
    QQuickItem* lastOfFour = nullptr;
    // Placed again if the grid moved meanwhile, as the one-column grid above.
    EXPECT_TRUE(eventually([&] {
        QMetaObject::invokeMethod(grid, "positionViewAtEnd");
        if (!framesSettle(*window)) {
            return false;
        }
        lastOfFour = cardRanked(*window, count);
        return lastOfFour && window->contentItem()->boundingRect().contains(
                                 lastOfFour->mapRectToScene(lastOfFour->boundingRect()));
    }));
    ASSERT_NE(lastOfFour, nullptr);
    takeScreenshot(*window, "channel_videos_4_columns_far_end");

    // As anywhere in the grid, the card opens its video.
    click(*window, lastOfFour);
    ASSERT_TRUE(stackSettlesAt(*window, 3));
    QQuickItem* player = visibleItem(*window, "videoPlayerPage");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->property("video").value<VideoItem>().id, "w19999");
}
