#include "app_services.h"
#include "core/preference_store.h"
#include "fakes/fake_web_server.h"
#include "mirelo_app.h"
#include "screens/search_answers.h"
#include "services/channels/channel_catalog_service.h"
#include "services/playback/windows_hd_service.h"
#include "services/store/app_settings_service.h"
#include "services/store/library_service.h"
#include "services/youtube/sponsor_block_service.h"
#include "startup.h"
#include "support/quick_items.h"
#include "support/screenshots.h"
#include "ui/fake_youtube_radar.h"
#include "youtube/youtube_fixtures.h"

#include <QBuffer>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;
using namespace std::chrono_literals;

namespace {

const QString searchPath = QStringLiteral("/youtubei/v1/search");
constexpr int resultCount = 20;

QByteArray thumbnailPicture(int n) {
    QImage image(480, 360, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((n * 37) % 360, 160, 200));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 64));
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(n));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

QString thumbnailPath(const QString& id) {
    return QStringLiteral("/vi/%1/hqdefault.jpg").arg(id);
}

class SearchAndLibraryScreens : public ::testing::Test {
protected:
    SearchAndLibraryScreens() {
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
        QList<SearchHit> hits;
        for (int n = 0; n < resultCount; ++n) {
            const QString id = QStringLiteral("res%1").arg(n, 8, 10, QLatin1Char('0'));
            hits.append({id, QStringLiteral("Tarte aux pommes, recette numéro %1").arg(n),
                         1250 * (n + 1) * (n + 1),
                         QStringLiteral("Une recette simple\n\npour le goûter, pas à pas. ")
                             .repeated(n % 3 + 1)});
            if (n == 1) {
                continue; // this thumbnail cannot be loaded
            }
            server.on(thumbnailPath(id), [n](const FakeRequest&) {
                FakeAnswer answer;
                answer.contentType = "image/jpeg";
                // As the YouTube image host answers.
                answer.extraHeaders = {{"Cache-Control", "public, max-age=7200"}};
                answer.body = thumbnailPicture(n);
                return answer;
            });
        }
        server.on(searchPath, FakeAnswer::json(searchAnswer(hits)));
    }

    ~SearchAndLibraryScreens() override { AppServices::instance().useStandard(); }

    QQuickWindow* start() {
        prepareProcess();
        {
            PreferenceStore seed(
                QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                "/preferences.sqlite");
            seed.setText("mirelo.settings.appearance_mode.v1", "light");
            seed.setText(
                "mirelo.history.v1",
                R"([{"id":"h1","title":"Vu hier soir","author":"Chaîne A","thumbnailUrl":"","durationSeconds":65,"viewCount":999},)"
                R"({"id":"h2","title":"Vu avant-hier","author":"Chaîne B","thumbnailUrl":"","durationSeconds":3723}])");
            seed.setText(
                "mirelo.favorites.v1",
                R"([{"id":"f1","title":"Mon favori","author":"Chaîne C","thumbnailUrl":"","likeCount":1250}])");
        }
        // Screens talk to the fake server; the player opened from a card finds neither a stream
        // there nor yt-dlp.
        AppServiceSet screens = AppServiceSet::standard();
        screens.youtube = YoutubeServiceOptions();
        screens.youtube.endpoints = endpointsOf(server);
        screens.youtube.searchRetryDelay = 10ms;
        screens.hd = &hd;
        screens.sponsorBlock = &sponsorBlock;
        screens.player.audioOutput = QStringLiteral("null");
        ranking = std::make_unique<ChannelCatalogService>(*screens.library, *screens.hiddenChannels,
                                                          screens.youtube);
        screens.channelCatalog = ranking.get();
        screens.radar = radar.over(*screens.library, *screens.hiddenChannels);
        AppServices::instance().use(std::move(screens));
        initializeServices();
        QQuickWindow* window = showRootApplication(engine);
        if (window) {
            resizeTo(*window, 1280, 800);
            EXPECT_TRUE(exposed(*window));
        }
        return window;
    }

    QTemporaryDir home;
    FakeWebServer server;
    WindowsHdService hd{
        ToolLocator(home.filePath("tools"), home.filePath("work")), endpointsOf(server), {}};
    SponsorBlockService sponsorBlock{endpointsOf(server)};
    std::unique_ptr<ChannelCatalogService> ranking;
    // Not the test's YouTube: what the Radar asks is not counted among the searches.
    FakeYoutubeRadar radar;
    QQmlApplicationEngine engine;
};

} // namespace

TEST_F(SearchAndLibraryScreens, SearchShowsCardsOpensTheirVideoAndKeepsResultsAcrossTabs) {
    QQuickWindow* window = start();
    ASSERT_NE(window, nullptr);
    click(*window, visibleItem(*window, "railDestination1"));
    ASSERT_NE(visibleItem(*window, "welcomePanel"), nullptr);

    QQuickItem* field = visibleItem(*window, "searchField");
    click(*window, field);
    typeText(*window, "   ");
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(server.requestCount(searchPath), 0) << "a query of spaces asks nothing";
    EXPECT_NE(visibleItem(*window, "welcomePanel"), nullptr);
    click(*window, visibleItem(*window, "clearButton"));
    EXPECT_EQ(field->property("text").toString(), "");
    click(*window, field);

    typeText(*window, "tarte");
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "videoResultCard"); }));
    EXPECT_EQ(server.requestCount(searchPath), 1);
    EXPECT_EQ(bodyOf(server.requests().first())["query"], "tarte");
    EXPECT_FALSE(field->hasActiveFocus()) << "the field lets go of the keyboard";
    EXPECT_EQ(visibleItem(*window, "resultsHeader")->property("text").toString(),
              "Résultats pour « tarte »");
    ASSERT_TRUE(eventually([&] {
        return visibleItems(window->contentItem(), "brokenImageIcon").size() == 1;
    })) << "one thumbnail cannot be loaded";

    QQuickItem* card = visibleItem(*window, "videoResultCard");
    EXPECT_TRUE(card->property("wideForm").toBool());
    EXPECT_EQ(card->property("statisticsLine").toString(), "1.3 k vues");
    EXPECT_EQ(card->property("descriptionLine").toString(),
              "Une recette simple pour le goûter, pas à pas.");
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "search_wide_light");

    // Scrolling to the end and back does not fetch any thumbnail twice.
    const auto thumbnailOf = [](int n) {
        return thumbnailPath(QStringLiteral("res%1").arg(n, 8, 10, QLatin1Char('0')));
    };
    const auto noThumbnailFetchedTwice = [&] {
        for (int n = 0; n < resultCount; ++n) {
            // A picture that failed may be asked for again later.
            if (n != 1 && server.requestCount(thumbnailOf(n)) > 1) {
                ADD_FAILURE() << thumbnailOf(n).toStdString() << " fetched twice";
                return false;
            }
        }
        return true;
    };
    QQuickItem* list = visibleItem(*window, "resultList");
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    ASSERT_TRUE(eventually([&] { return server.requestCount(thumbnailOf(resultCount - 1)) > 0; }));
    EXPECT_TRUE(staysFor(noThumbnailFetchedTwice, 300ms));
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    EXPECT_TRUE(staysFor(noThumbnailFetchedTwice, 300ms));

    ASSERT_TRUE(resizeTo(*window, 600, 900));
    EXPECT_TRUE(eventually([&] {
        card = visibleItem(*window, "videoResultCard");
        return card && !card->property("wideForm").toBool();
    })) << "below 700 px wide the texts go under the thumbnail";
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "search_narrow_light");

    click(*window, card);
    ASSERT_TRUE(stackSettlesAt(*window, 2));
    ASSERT_NE(visibleItem(*window, "videoPlayerPage"), nullptr);
    EXPECT_EQ(visibleItem(*window, "pageTitle")->property("text").toString(),
              "Tarte aux pommes, recette numéro 0");
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "failurePanel"); }));
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "player_from_search_narrow");
    click(*window, visibleItem(*window, "backButton"));
    ASSERT_TRUE(stackSettlesAt(*window, 1));

    ASSERT_TRUE(resizeTo(*window, 1280, 800));
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "railDestination0"); }));
    click(*window, visibleItem(*window, "railDestination0"));
    EXPECT_EQ(visibleItem(*window, "resultList"), nullptr);
    click(*window, visibleItem(*window, "railDestination1"));
    ASSERT_NE(visibleItem(*window, "resultList"), nullptr);
    EXPECT_EQ(visibleItem(*window, "resultList")->property("count").toInt(), resultCount);
    EXPECT_EQ(visibleItem(*window, "searchField")->property("text").toString(), "tarte");

    click(*window, visibleItem(*window, "clearButton"));
    EXPECT_NE(visibleItem(*window, "welcomePanel"), nullptr);
    EXPECT_EQ(visibleItem(*window, "searchField")->property("text").toString(), "");
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "search_welcome_light");
}

TEST_F(SearchAndLibraryScreens, SearchFailureShowsTheErrorPanelAndRetrySearchesAgain) {
    server.on(searchPath, FakeAnswer::json("{}", 429));
    QQuickWindow* window = start();
    ASSERT_NE(window, nullptr);
    click(*window, visibleItem(*window, "railDestination1"));
    click(*window, visibleItem(*window, "searchField"));
    typeText(*window, "tarte");
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "errorPanel"); }));
    EXPECT_EQ(visibleItem(*window, "statusMessage")->property("text").toString(),
              "YouTube limite temporairement les requêtes depuis cette connexion.\nAttends "
              "quelques minutes avant de réessayer.");
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "search_error_light");

    server.on(searchPath, FakeAnswer::json(searchAnswer({{"only1", "Seule vidéo", 5, ""}})));
    click(*window, visibleItem(*window, "statusAction"));
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "videoResultCard"); }));
}

// Cards tell how old each video is; a list scrolled to its end asks for the next page, keeps
// every card when one fails and offers "Réessayer" below them.
TEST_F(SearchAndLibraryScreens, ScrolledToItsEndTheListGrowsPageByPageWithTheAgesOnTheCards) {
    const QStringList ages = {"9 months ago", "Streamed 14 minutes ago", "3 days ago", "1 year ago",
                              "2 weeks ago"};
    const auto hits = [&](const QString& prefix, int first, int count) {
        QList<SearchHit> page;
        for (int n = first; n < first + count; ++n) {
            page.append({prefix + QString::number(n),
                         QStringLiteral("Tarte aux pommes, recette numéro %1").arg(n),
                         1250 * (n + 1), QStringLiteral("Une recette simple pour le goûter."),
                         ages[n % ages.size()]});
        }
        return page;
    };
    for (int n = 0; n < 45; ++n) {
        server.on(thumbnailPath(QStringLiteral("p%1").arg(n)), [n](const FakeRequest&) {
            FakeAnswer answer;
            answer.contentType = "image/jpeg";
            answer.body = thumbnailPicture(n);
            return answer;
        });
    }
    auto failing = std::make_shared<bool>(true);
    server.on(searchPath, [&, failing](const FakeRequest& request) {
        const std::string token = bodyOf(request).value("continuation", "");
        if (token == "p2") {
            return FakeAnswer::json(searchContinuation(hits("p", 20, 20), "p3"));
        }
        if (token == "p3") {
            return *failing ? FakeAnswer::json("{}", 503)
                            : FakeAnswer::json(searchContinuation(hits("p", 40, 5)));
        }
        return FakeAnswer::json(searchAnswer(hits("p", 0, 20), "p2"));
    });
    const auto pagesAsked = [&] {
        QStringList tokens;
        for (const FakeRequest& request : server.requests()) {
            if (request.path == searchPath) {
                tokens.append(QString::fromStdString(bodyOf(request).value("continuation", "")));
            }
        }
        return tokens;
    };
    QQuickWindow* window = start();
    ASSERT_NE(window, nullptr);
    click(*window, visibleItem(*window, "railDestination1"));
    click(*window, visibleItem(*window, "searchField"));
    typeText(*window, "tarte");
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "videoResultCard"); }));

    const QList<QQuickItem*> cards = visibleItems(window->contentItem(), "videoResultCard");
    ASSERT_GE(cards.size(), 2);
    EXPECT_EQ(cards[0]->property("statisticsLine").toString(), "1.3 k vues • il y a 9 mois");
    EXPECT_EQ(cards[1]->property("statisticsLine").toString(),
              "2.5 k vues • diffusé il y a 14 minutes");
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "search_ages_light");

    QQuickItem* list = visibleItem(*window, "resultList");
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    ASSERT_TRUE(eventually([&] { return list->property("count").toInt() == 40; }));
    EXPECT_EQ(pagesAsked(), QStringList({"", "p2"}));

    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "moreFailure"); }));
    EXPECT_EQ(list->property("count").toInt(), 40) << "no card lost";
    EXPECT_EQ(pagesAsked(), QStringList({"", "p2", "p3", "p3"})) << "asked again once";
    QQuickItem* failure = visibleItem(*window, "moreFailure");
    QQuickItem* retry = nullptr;
    for (QQuickItem* item : visibleItems(failure, "statusAction")) {
        retry = item;
    }
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(visibleItems(failure, "statusMessage").first()->property("text").toString(),
              "YouTube rencontre un problème temporaire.\nUne nouvelle tentative a été faite ; "
              "réessaie dans un instant.");
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "search_next_page_failed_light");
    EXPECT_EQ(pagesAsked().size(), 4) << "no new try before Réessayer";

    *failing = false;
    click(*window, retry);
    ASSERT_TRUE(eventually([&] { return list->property("count").toInt() == 45; }));
    ASSERT_TRUE(eventually([&] { return !visibleItem(*window, "moreFailure"); }));
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    EXPECT_TRUE(staysFor([&] { return pagesAsked().size() == 5; }, 300ms))
        << "nothing asked past the end";
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "search_last_page_light");
}

TEST_F(SearchAndLibraryScreens, AnAddressInTheSearchBarOpensItsVideoOrItsChannel) {
    server.on("/youtubei/v1/player", [](const FakeRequest& request) {
        if (bodyOf(request)["videoId"] == "vidWeb00001") {
            return FakeAnswer::json(readFixture("player_web.json"));
        }
        return FakeAnswer::json("{}");
    });
    server.on("/youtubei/v1/navigation/resolve_url",
              FakeAnswer::json(R"({"endpoint":{"browseEndpoint":{
                  "browseId":"UCbois000000000000000001"}}})"));
    server.on("/youtubei/v1/browse", FakeAnswer::json(readFixture("channel_page.json")));
    QQuickWindow* window = start();
    ASSERT_NE(window, nullptr);
    click(*window, visibleItem(*window, "railDestination1"));
    const auto submit = [&](const char* text) {
        if (QQuickItem* clear = visibleItem(*window, "clearButton")) {
            click(*window, clear);
        }
        click(*window, visibleItem(*window, "searchField"));
        typeText(*window, text);
        QTest::keyClick(window, Qt::Key_Return);
    };

    submit("https://www.youtube.com/watch?v=vidWeb00001");
    ASSERT_TRUE(stackSettlesAt(*window, 2));
    ASSERT_NE(visibleItem(*window, "videoPlayerPage"), nullptr);
    EXPECT_EQ(visibleItem(*window, "pageTitle")->property("text").toString(), "Balade en forêt");
    click(*window, visibleItem(*window, "backButton"));
    ASSERT_TRUE(stackSettlesAt(*window, 1));

    submit("youtube.com/@atelierbois");
    ASSERT_TRUE(stackSettlesAt(*window, 2));
    ASSERT_NE(visibleItem(*window, "channelVideosPage"), nullptr);
    EXPECT_EQ(visibleItem(*window, "pageTitle")->property("text").toString(), "Atelier Bois");
    click(*window, visibleItem(*window, "backButton"));
    ASSERT_TRUE(stackSettlesAt(*window, 1));

    submit("youtu.be/supprimee01");
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "errorPanel"); }));
    EXPECT_EQ(visibleItem(*window, "statusMessage")->property("text").toString(),
              "Cette vidéo n’existe pas ou a été supprimée.");
    EXPECT_EQ(visibleItem(*window, "statusAction"), nullptr) << "trying again cannot help";
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "search_unknown_video_light");
    EXPECT_EQ(server.requestCount(searchPath), 0) << "addresses are not searched";
}

TEST_F(SearchAndLibraryScreens, LibraryHubOpensItsListsWhichRemoveAndClear) {
    QQuickWindow* window = start();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(resizeTo(*window, 1000, 800));
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "railDestination3"); }));
    click(*window, visibleItem(*window, "railDestination3"));
    ASSERT_NE(visibleItem(*window, "libraryHubPage"), nullptr);
    QQuickItem* historyCard = visibleItem(*window, "historyCard");
    EXPECT_EQ(historyCard->property("value").toString(), "2");
    EXPECT_TRUE(eventually([&] { return historyCard->height() == 210; }))
        << "2 columns of height 210 at 1000 wide, not " << historyCard->height();
    EXPECT_EQ(visibleItems(window->contentItem(), "resumeCard").size(), 2);
    EXPECT_EQ(visibleItems(window->contentItem(), "recentFavoriteCard").size(), 1);
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "library_hub_light");

    // Columns and card height follow the width the hub has (the rail takes part of the window).
    const struct {
        int windowWidth, columns, height;
    } layouts[] = {{1300, 3, 220}, {1000, 2, 210}, {700, 1, 196}};
    for (const auto& layout : layouts) {
        ASSERT_TRUE(resizeTo(*window, layout.windowWidth, 800));
        ASSERT_TRUE(eventually([&] {
            return visibleItem(*window, "hubCards")->property("columns").toInt() == layout.columns;
        })) << layout.windowWidth;
        EXPECT_TRUE(eventually([&] {
            return visibleItem(*window, "historyCard")->height() == layout.height;
        })) << layout.windowWidth
            << ": " << visibleItem(*window, "historyCard")->height();
    }
    AppSettingsService::instance().setAppearanceMode("dark");
    ASSERT_TRUE(eventually([&] { return MireloApp::instance().theme() == AppTheme::dark(); }));
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "library_hub_narrow_dark");
    AppSettingsService::instance().setAppearanceMode("light");
    ASSERT_TRUE(resizeTo(*window, 1000, 800));
    ASSERT_TRUE(eventually([&] { return MireloApp::instance().theme() == AppTheme::light(); }));
    ASSERT_TRUE(eventually([&] { return historyCard->height() == 210; }));

    click(*window, historyCard);
    ASSERT_TRUE(stackSettlesAt(*window, 2));
    ASSERT_NE(visibleItem(*window, "historyPage"), nullptr);
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "history_light");
    click(*window, visibleItem(*window, "removeButton"));
    EXPECT_EQ(LibraryService::instance().history().size(), 1);
    EXPECT_EQ(LibraryService::instance().history().first().id, "h2");

    click(*window, visibleItem(*window, "clearAllButton"));
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "cancelClearButton"); }));
    click(*window, visibleItem(*window, "cancelClearButton"));
    QObject* dialog = visibleItem(*window, "historyPage")->findChild<QObject*>("clearDialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(eventually([&] { return !dialog->property("visible").toBool(); }));
    EXPECT_EQ(LibraryService::instance().history().size(), 1) << "cancelled";

    click(*window, visibleItem(*window, "clearAllButton"));
    ASSERT_TRUE(eventually([&] { return dialog->property("opened").toBool(); }));
    EXPECT_EQ(dialog->property("title").toString(), "Effacer Historique ?");
    takeScreenshot(*window, "history_clear_dialog_light");
    click(*window, visibleItem(*window, "confirmClearButton"));
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "emptyLibrary"); }));
    EXPECT_TRUE(LibraryService::instance().history().isEmpty());
    EXPECT_EQ(visibleItem(*window, "clearAllButton"), nullptr);
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "history_empty_light");

    click(*window, visibleItem(*window, "backButton"));
    ASSERT_TRUE(stackSettlesAt(*window, 1));
    EXPECT_EQ(visibleItem(*window, "historyCard")->property("value").toString(), "0");
    EXPECT_EQ(visibleItem(*window, "historyCard")->property("description").toString(),
              "Aucune vidéo lue pour le moment.");
    EXPECT_EQ(visibleItem(*window, "resumeSection"), nullptr);

    click(*window, visibleItem(*window, "recentFavoriteCard"));
    ASSERT_TRUE(stackSettlesAt(*window, 2));
    ASSERT_NE(visibleItem(*window, "videoPlayerPage"), nullptr);
    EXPECT_EQ(visibleItem(*window, "pageTitle")->property("text").toString(), "Mon favori");
    click(*window, visibleItem(*window, "backButton"));
    ASSERT_TRUE(stackSettlesAt(*window, 1));

    click(*window, visibleItem(*window, "channelsCard"));
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "channelsPage"); }));
    EXPECT_EQ(visibleItem(*window, "pageTitle")->property("text").toString(), "Chaînes");
}
