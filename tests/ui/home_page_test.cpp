#include "app_services.h"
#include "core/preference_store.h"
#include "fakes/fake_web_server.h"
#include "fakes/youtube_search_index.h"
#include "mirelo_app.h"
#include "services/playback/windows_hd_service.h"
#include "services/recommendations/radar_service.h"
#include "services/store/app_settings_service.h"
#include "services/store/hidden_channels_service.h"
#include "services/store/library_service.h"
#include "services/youtube/channel_preview_metadata_service.h"
#include "services/youtube/sponsor_block_service.h"
#include "startup.h"
#include "support/quick_items.h"
#include "support/radar_world.h"
#include "support/screenshots.h"
#include "youtube/youtube_fixtures.h"

#include <QBuffer>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;
using namespace std::chrono_literals;

namespace {

const QString browsePath = QStringLiteral("/youtubei/v1/browse");

QByteArray picture(const QString& text, int hue) {
    QImage image(480, 270, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(hue % 360, 150, 190));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 48, QFont::Bold));
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

QString texts(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> found;
    findAll(root, name, found);
    QStringList result;
    for (QQuickItem* item : found) {
        result.append(item->property("text").toString());
    }
    return result.join(QLatin1Char('|'));
}

// The cards a rail shows, from left to right, by the video each draws.
QStringList cardsOf(QQuickWindow& window, const char* section, const char* card) {
    QList<QQuickItem*> found;
    if (QQuickItem* root = visibleItem(window, QString::fromLatin1(section))) {
        found = visibleItems(root, QString::fromLatin1(card));
    }
    std::sort(found.begin(), found.end(), [](QQuickItem* left, QQuickItem* right) {
        return left->mapToScene(QPointF()).x() < right->mapToScene(QPointF()).x();
    });
    QStringList ids;
    for (QQuickItem* item : found) {
        ids.append(item->property("video").value<VideoItem>().id);
    }
    return ids;
}

// The home tab over a stored library, its Radar searching a seeded index on a fake YouTube that
// also serves every thumbnail and channel page.
class HomeScreen : public ::testing::Test {
protected:
    HomeScreen() {
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
        RadarWorld::seedIndex(index);
        index.serveOn(server);
    }

    ~HomeScreen() override { AppServices::instance().useStandard(); }

    void serveThumbnails(const QStringList& ids) {
        int hue = 0;
        for (const QString& id : ids) {
            server.on(QStringLiteral("/vi/%1/hqdefault.jpg").arg(id),
                      [bytes = picture(id, hue += 47)](const FakeRequest&) {
                          FakeAnswer answer;
                          answer.contentType = "image/jpeg";
                          answer.body = bytes;
                          return answer;
                      });
        }
        // Each channel page says its channel has 48 300 subscribers.
        server.on(browsePath, [](const FakeRequest& request) {
            const Json body = bodyOf(request);
            QByteArray page = readFixture("channel_page.json");
            page.replace("UCbois0000000000000000001",
                         QByteArray::fromStdString(body.value("browseId", std::string())));
            page.replace("1.2M subscribers", "48.3K subscribers");
            return FakeAnswer::json(page);
        });
    }

    QQuickWindow* start(const QString& history, const QString& favorites) {
        prepareProcess();
        {
            PreferenceStore seed(
                QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                "/preferences.sqlite");
            seed.setText("mirelo.settings.appearance_mode.v1", "dark");
            seed.setText("mirelo.history.v1", history);
            seed.setText("mirelo.favorites.v1", favorites);
            seed.setText("mirelo.positions.v1", R"({"h2": 245000, "k1": 60000})");
        }
        serveThumbnails({"h1", "h2", "k1",  "f1",  "m1",  "m2",  "m3",  "m4",  "m5", "r1", "r2",
                         "r3", "v1", "v2",  "v3",  "o1",  "o2",  "o3",  "o4",  "o5", "o6", "o7",
                         "o8", "o9", "o10", "o11", "o12", "o13", "o14", "o15", "o16"});
        AppServiceSet screens = AppServiceSet::standard();
        screens.youtube = YoutubeServiceOptions();
        screens.youtube.endpoints = endpointsOf(server);
        screens.hd = &hd;
        screens.sponsorBlock = &sponsorBlock;
        screens.player.audioOutput = QStringLiteral("null");
        RadarServiceOptions options;
        options.youtube.endpoints = endpointsOf(server);
        options.youngAudienceLevel = [] {
            return YoungAudienceFilter::levelFromSetting(
                AppSettingsService::instance().youngAudienceFilterLevel());
        };
        radar =
            std::make_unique<RadarService>(PreferenceStore::instance(), LibraryService::instance(),
                                           HiddenChannelsService::instance(), options);
        screens.radar = radar.get();
        screens.channelPreviews = &previews;
        AppServices::instance().use(std::move(screens));
        initializeServices();
        QQuickWindow* window = showRootApplication(engine);
        if (window) {
            resizeTo(*window, 1280, 860);
            EXPECT_TRUE(exposed(*window));
        }
        return window;
    }

    // Stored videos show their thumbnails from the fake.
    QString stored(QList<VideoItem> videos) const {
        for (VideoItem& video : videos) {
            video.thumbnailUrl =
                server.baseUrl().toString() + QStringLiteral("/vi/%1/hqdefault.jpg").arg(video.id);
        }
        return RadarWorld::listJson(videos);
    }

    // Watched: h1, the kids' k1, h2, then 14 older videos o1..o14; the favourite f1.
    QString storedHistory() const {
        QList<VideoItem> history = {
            RadarWorld::video("h1", "Minecraft survie hardcore", "Alpha", 20),
            RadarWorld::video("k1", "Comptines et berceuses du soir", "Petits Loups", 12),
            RadarWorld::video("h2", "Recette tarte pommes", "Beta", 10),
        };
        for (int n = 1; n <= 14; ++n) {
            history.append(RadarWorld::video(QStringLiteral("o%1").arg(n),
                                             QStringLiteral("Vieille vidéo numéro %1").arg(n),
                                             QStringLiteral("Archives"), 7));
        }
        return stored(history);
    }

    QString storedFavorites() const {
        return stored({RadarWorld::video("f1", "Volcans d’Islande", "Géo", 30)});
    }

    QTemporaryDir home;
    FakeWebServer server;
    YoutubeSearchIndex index;
    WindowsHdService hd{
        ToolLocator(home.filePath("tools"), home.filePath("work")), endpointsOf(server), {}};
    SponsorBlockService sponsorBlock{endpointsOf(server)};
    ChannelPreviewMetadataService previews{[this] {
        YoutubeServiceOptions options;
        options.endpoints = endpointsOf(server);
        return options;
    }()};
    std::unique_ptr<RadarService> radar;
    QQmlApplicationEngine engine;
};

} // namespace

TEST_F(HomeScreen, ShowsTheRadarAndTheLibraryRailsExplainsAndTakesCorrections) {
    QQuickWindow* window = start(storedHistory(), storedFavorites());
    ASSERT_NE(window, nullptr);
    ASSERT_NE(visibleItem(*window, "homePage"), nullptr);
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "radarCard"); }));
    EXPECT_EQ(visibleItem(*window, "radarSummary")->property("text").toString(),
              "17 vidéos dans l’historique • 1 favori • recommandations classées localement");
    EXPECT_EQ(visibleItem(*window, "radarLoadingCard"), nullptr);
    EXPECT_EQ(texts(visibleItem(*window, "forYouSection"), "sectionTitle"), "Pour toi maintenant");
    EXPECT_TRUE(eventually([&] {
        return cardsOf(*window, "continueWatchingSection", "homeVideoCard") ==
               QStringList({"k1", "h2"});
    }));
    QStringList resumeTexts = texts(visibleItem(*window, "continueWatchingSection"), "resumeText")
                                  .split(QLatin1Char('|'));
    resumeTexts.sort();
    EXPECT_EQ(resumeTexts, QStringList({"Reprendre à 1:00", "Reprendre à 4:05"}));
    EXPECT_EQ(visibleItems(window->contentItem(), "interestChip").size(), 12);
    EXPECT_EQ(visibleItem(*window, "shuffleButton")->property("text").toString(),
              "Mélanger mon Radar");
    // Every card asked its channel: the subscribers join the metadata line.
    ASSERT_TRUE(eventually([&] {
        return texts(visibleItem(*window, "forYouSection"), "radarCardMetadata")
            .startsWith("48 k abonnés • ");
    }));
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "home_wide_dark");

    // The lower rails, scrolled to.
    QQuickItem* page = visibleItem(*window, "homePage");
    ASSERT_TRUE(eventually([&] {
        page->setProperty("contentY", page->property("contentHeight").toReal() - page->height());
        return page->property("atYEnd").toBool() &&
               cardsOf(*window, "rediscoverSection", "homeVideoCard") ==
                   QStringList({"o13", "o14"});
    }));
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "home_wide_dark_lower");
    page->setProperty("contentY", 0);

    // Why: the reasons and the parts of the first card's score.
    QQuickItem* firstCard = visibleItem(*window, "radarCard");
    const VideoItem firstVideo = firstCard->property("video").value<VideoItem>();
    QList<QQuickItem*> pills;
    findAll(firstCard, "whyPill", pills);
    ASSERT_EQ(pills.size(), 1);
    click(*window, pills.first());
    ASSERT_TRUE(eventually([&] {
        QQuickItem* heading = visibleItem(*window, "whyHeading");
        return heading && visibleItem(*window, "whyTitle")->property("text") == firstVideo.title;
    }));
    const QString parts = texts(window->contentItem(), "scorePartText");
    EXPECT_TRUE(parts.startsWith("Sujet +")) << parts.toStdString();
    EXPECT_TRUE(parts.contains("|Habitudes +") && parts.contains("|Session +"));
    EXPECT_FALSE(texts(window->contentItem(), "whyReason").isEmpty());
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "home_why_sheet");
    // A press outside the sheet closes it.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(600, 40));
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "whyHeading") == nullptr; }));

    // Not now: the card leaves at once and the message says for how long.
    QList<QQuickItem*> options;
    findAll(firstCard, "radarOptionsButton", options);
    ASSERT_EQ(options.size(), 1);
    click(*window, options.first());
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "dismissMenuItem"); }));
    click(*window, visibleItem(*window, "dismissMenuItem"));
    ASSERT_TRUE(eventually(
        [&] { return !cardsOf(*window, "homePage", "radarCard").contains(firstVideo.id); }));
    ASSERT_TRUE(eventually([&] {
        QQuickItem* snack = visibleItem(*window, "snackMessageText");
        return snack && snack->property("text").toString() ==
                            "Pas maintenant. Cette vidéo disparaît du Radar pendant un moment.";
    }));
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "dismissMenuItem") == nullptr; }));
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "home_not_now");

    // A card opens the player; back on the home tab, nothing moved.
    const VideoItem opened =
        visibleItem(*window, "radarCard")->property("video").value<VideoItem>();
    click(*window, visibleItem(*window, "radarCard"));
    ASSERT_TRUE(stackSettlesAt(*window, 2));
    EXPECT_EQ(visibleItem(*window, "pageTitle")->property("text").toString(), opened.title);
    click(*window, visibleItem(*window, "backButton"));
    ASSERT_TRUE(stackSettlesAt(*window, 1));
    ASSERT_NE(visibleItem(*window, "homePage"), nullptr);

    // Narrow: smaller cards, the short shuffle label, no rail arrows.
    ASSERT_TRUE(resizeTo(*window, 720, 900));
    ASSERT_TRUE(eventually([&] {
        return visibleItem(*window, "shuffleButton")->property("text").toString() == "Mélanger";
    }));
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "radarCard")->width() == 250; }));
    EXPECT_EQ(visibleItem(*window, "railForwardArrow"), nullptr);
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "home_narrow_dark");
}

TEST_F(HomeScreen, InterestChipsWaitForTheRadarAndRailArrowsScroll) {
    QQuickWindow* window = start(storedHistory(), storedFavorites());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "radarCard"); }));
    const qsizetype asked = index.queries().size();

    // The wide rail of "Vues récemment" holds more cards than it shows: its arrow scrolls it.
    ASSERT_TRUE(eventually(
        [&] { return cardsOf(*window, "recentHistorySection", "homeVideoCard").size() >= 4; }));
    QQuickItem* recent = visibleItem(*window, "recentHistorySection");
    ASSERT_NE(recent, nullptr);
    QList<QQuickItem*> arrows;
    findAll(recent, "railForwardArrow", arrows);
    ASSERT_EQ(arrows.size(), 1);
    QList<QQuickItem*> backArrows;
    findAll(recent, "railBackArrow", backArrows);
    EXPECT_FALSE(backArrows.first()->isVisible());
    QQuickItem* page = visibleItem(*window, "homePage");
    auto* content = page->property("contentItem").value<QQuickItem*>();
    // Scrolled to the rail, again while the page is still being laid out.
    ASSERT_TRUE(eventually([&] {
        page->setProperty("contentY",
                          std::min(recent->mapToItem(content, QPointF()).y(),
                                   page->property("contentHeight").toReal() - page->height()));
        const qreal y = arrows.first()->mapToScene(QPointF()).y();
        return arrows.first()->isVisible() && y > 0 && y < window->height() - 44;
    }));
    ASSERT_TRUE(framesSettle(*window));
    click(*window, arrows.first());
    ASSERT_TRUE(eventually([&] { return backArrows.first()->isVisible(); }));

    // Choosing an interest makes a new feed; meanwhile no other interest can be chosen.
    QList<QQuickItem*> chips = visibleItems(window->contentItem(), "interestChip");
    ASSERT_EQ(chips.size(), 12);
    page->setProperty("contentY", 0);
    index.delayAnswers(300ms);
    click(*window, chips[5]);
    ASSERT_TRUE(eventually([&] { return !chips[2]->isEnabled(); }));
    EXPECT_EQ(chips[5]->property("text").toString(), "Culture & histoire");
    EXPECT_TRUE(chips[5]->property("selected").toBool());
    takeScreenshot(*window, "home_interest_loading");
    ASSERT_TRUE(eventually([&] { return chips[2]->isEnabled(); }));
    EXPECT_EQ(index.queries()[asked], "culture histoire documentaire civilisation");
    EXPECT_EQ(texts(visibleItem(*window, "homePage"), "sectionSubtitle").section('|', 0, 0),
              "Sélection actuelle : Culture & histoire.");
}

TEST_F(HomeScreen, TheYoungAudienceLevelRedrawsTheRailsAtOnce) {
    QQuickWindow* window = start(storedHistory(), storedFavorites());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(eventually([&] {
        return cardsOf(*window, "recentHistorySection", "homeVideoCard").contains("k1") &&
               cardsOf(*window, "continueWatchingSection", "homeVideoCard").contains("k1");
    }));

    // Changed on the settings tab, followed by the home tab without a restart.
    click(*window, visibleItem(*window, "railDestination4"));
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "youngAudienceRow"); }));
    QList<QQuickItem*> choices;
    findAll(visibleItem(*window, "youngAudienceRow"), "settingChoice", choices);
    ASSERT_EQ(choices.size(), 1);
    QMetaObject::invokeMethod(choices.first(), "activated", Q_ARG(int, 1));
    ASSERT_EQ(AppSettingsService::instance().youngAudienceFilterLevel(), 1);
    click(*window, visibleItem(*window, "railDestination0"));

    ASSERT_TRUE(eventually(
        [&] { return !cardsOf(*window, "recentHistorySection", "homeVideoCard").contains("k1"); }));
    EXPECT_EQ(cardsOf(*window, "continueWatchingSection", "homeVideoCard"), QStringList({"h2"}));
    ASSERT_TRUE(eventually([&] {
        return !cardsOf(*window, "homePage", "radarCard").isEmpty() &&
               !cardsOf(*window, "homePage", "radarCard").contains("r3");
    }));
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "home_young_audience_moderate");

    // What the person asks for is never filtered: their own history, a search.
    click(*window, visibleItem(*window, "railDestination3"));
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "libraryHubPage"); }));
    EXPECT_TRUE(cardsOf(*window, "libraryHubPage", "resumeCard").contains("k1"));
    index.add("comptines",
              {RadarWorld::indexed("r3", "Comptines et tarte pour bébé", "Petits Loups", 3)});
    click(*window, visibleItem(*window, "railDestination1"));
    click(*window, visibleItem(*window, "searchField"));
    typeText(*window, "comptines");
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "videoResultCard"); }));
    EXPECT_EQ(cardsOf(*window, "searchPage", "videoResultCard"), QStringList({"r3"}));
}

TEST_F(HomeScreen, AnEmptyLibraryShowsTheEmptyRadar) {
    QQuickWindow* window = start("[]", "[]");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "emptyHome"); }));
    EXPECT_EQ(visibleItem(*window, "radarLoadingCard"), nullptr);
    EXPECT_EQ(visibleItem(*window, "radarCard"), nullptr);
    EXPECT_EQ(visibleItem(*window, "radarSummary")->property("text").toString(),
              "Regarde quelques vidéos pour donner du signal au Radar.");
    EXPECT_TRUE(staysFor([&] { return index.queries().isEmpty(); }, 200ms));
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "home_empty_dark");
    ASSERT_TRUE(resizeTo(*window, 600, 900));
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "home_empty_narrow_dark");
}
