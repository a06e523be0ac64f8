#include "core/failure.h"
#include "models/interest_categories.h"
#include "screens/player_page_fixture.h"
#include "support/qt_printers.h"
#include "support/store_write_lock.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;
using namespace std::chrono_literals;

namespace {

const QString browsePath = QStringLiteral("/youtubei/v1/browse");
const QString nextPath = QStringLiteral("/youtubei/v1/next");
const QString woodChannel = QStringLiteral("UCbois0000000000000000001");
const QString ownerChannel = QStringLiteral("UCjony0000000000000000001");
// The video whose watch page names ownerChannel.
const QString ownedVideo = QStringLiteral("vidNext0001");
const QString channelFailurePrefix = QStringLiteral("Impossible d’ouvrir la chaîne : ");
const QString inlineFailurePrefix =
    QStringLiteral("[CHANNEL-INLINE][18.7.1] infos chaîne partielles: ");

QStringList chipTexts(const VideoPlayerPageState& page) {
    QStringList texts;
    for (const QVariant& chip : page.details()->channelStatistics()) {
        texts << chip.toMap().value(QStringLiteral("text")).toString();
    }
    return texts;
}

class VideoPlayerPageDetailsTest : public ::testing::Test, public PlayerPageFixture {
protected:
    VideoPlayerPageDetailsTest() {
        // The details do not depend on the stream's height: no upgrade runs beside them.
        settings.setDefaultResolution(360);
        QObject::connect(&snacks, &SnackMessageService::shown, &snackContext,
                         [this](const QString& text, std::chrono::milliseconds duration) {
                             snacksShown.append({text, qint64(duration.count())});
                         });
        // The channel page for every channel id; its about panel when asked by its token.
        web.on(browsePath, [this](const FakeRequest& request) {
            const Json body = bodyOf(request);
            if (body.contains("continuation")) {
                return FakeAnswer::json(readFixture("channel_about.json"));
            }
            browsedChannels << qs(body.value("browseId", ""));
            return FakeAnswer::json(readFixture("channel_page.json"));
        });
        web.on(nextPath, FakeAnswer::json(readFixture("next_owner.json")));
    }

    AppServiceSet detailsServices() {
        AppServiceSet pageServices = services();
        pageServices.youtube.channelMetadata =
            [this](QString channelId, QObject*) -> QCoro::Task<std::optional<ChannelDetails>> {
            metadataRequests << channelId;
            if (metadataFailure) {
                throw Failure(FailureKind::other, *metadataFailure);
            }
            co_return metadata;
        };
        return pageServices;
    }

    // Opens the page; gives it once its first load has ended. `browsedBeforeLoadEnded` tells
    // whether any channel was asked for before that.
    std::unique_ptr<VideoPlayerPageState> openLoaded(const VideoItem& item) {
        auto page = std::make_unique<VideoPlayerPageState>(item, detailsServices());
        QSignalSpy finished(page.get(), &VideoPlayerPageState::loadFinished);
        QObject::connect(page.get(), &VideoPlayerPageState::loadFinished, page.get(), [this] {
            channelAskedBeforeLoadEnded = web.requestCount(browsePath) + web.requestCount(nextPath);
        });
        page->start();
        EXPECT_TRUE(eventually([&] { return finished.count() > 0; }, 20s));
        return page;
    }

    static bool detailsSettle(const VideoPlayerPageState& page) {
        return eventually([&] { return !page.details()->isLoadingChannelDetails(); }, 15s);
    }

    // The text and milliseconds of the last snack message.
    std::optional<std::pair<QString, qint64>> lastSnack() const {
        if (snacksShown.isEmpty()) {
            return std::nullopt;
        }
        return snacksShown.last();
    }

    static QStringList linesStartingWith(const Log::Capture& log, const QString& prefix) {
        QStringList found;
        for (const QString& line : log.lines()) {
            if (line.startsWith(prefix)) {
                found << line;
            }
        }
        return found;
    }

    std::optional<ChannelDetails> metadata;
    std::optional<QString> metadataFailure;
    QStringList metadataRequests;
    QStringList browsedChannels;
    int channelAskedBeforeLoadEnded = -1;
    QList<std::pair<QString, qint64>> snacksShown;
    QObject snackContext;
};

} // namespace

TEST_F(VideoPlayerPageDetailsTest, ChannelStatisticsLoadOnceTheVideoHasLoaded) {
    ChannelDetails ytDlp;
    ytDlp.videoCount = 258;
    ytDlp.subscriberCount = 1234567;
    ytDlp.publishedAt = QDateTime(QDate(2021, 3, 5), QTime(14, 0));
    metadata = ytDlp;
    VideoItem item = video();
    item.channelId = QStringLiteral("  ") + woodChannel + QStringLiteral(" ");
    item.likeCount = 4321;

    auto page = openLoaded(item);
    ASSERT_TRUE(detailsSettle(*page));

    EXPECT_EQ(channelAskedBeforeLoadEnded, 0) << "channel details wait for the video";
    EXPECT_EQ(browsedChannels.value(0), woodChannel) << "the channel id is trimmed";
    EXPECT_EQ(web.requestCount(nextPath), 0) << "a known channel id needs no lookup";
    EXPECT_EQ(metadataRequests, QStringList{woodChannel});
    ASSERT_TRUE(page->details()->channelDetails());
    EXPECT_EQ(page->details()->displayedVideo(), item);
    EXPECT_EQ(page->details()->channelThumbnailUrl(),
              "https://yt3.googleusercontent.com/bois=s160");
    EXPECT_EQ(chipTexts(*page), (QStringList{"1.2 M abonnés", "123 M vues chaîne", "258 vidéos",
                                             "Créée 05/03/2021", "4.3 k likes vidéo"}));
}

TEST_F(VideoPlayerPageDetailsTest, AVideoWithoutChannelIdFindsItsChannelThroughTheVideo) {
    VideoItem item = video(ownedVideo);
    item.channelId.reset();
    auto page = openLoaded(item);
    ASSERT_TRUE(detailsSettle(*page));

    EXPECT_EQ(browsedChannels.value(0), ownerChannel);
    EXPECT_EQ(chipTexts(*page), (QStringList{"1.2 M abonnés", "123 M vues chaîne"}));

    QSignalSpy requested(page->details(), &VideoPlayerDetailsState::channelScreenRequested);
    page->details()->openCurrentChannel();
    EXPECT_TRUE(page->details()->isOpeningChannel());
    ASSERT_TRUE(eventually([&] { return requested.count() == 1; }));
    const auto channel = requested.first().at(0).value<SubscriptionChannel>();
    EXPECT_EQ(channel.channelId, ownerChannel);
    EXPECT_EQ(channel.title, "Jony Tube");
    EXPECT_EQ(channel.thumbnailUrl, "https://yt3.ggpht.com/chien=s176");

    page->details()->openCurrentChannel();
    EXPECT_TRUE(staysFor([&] { return requested.count() == 1; }, 100ms))
        << "the row does nothing while the channel screen is open";
    page->details()->channelScreenClosed();
    EXPECT_FALSE(page->details()->isOpeningChannel());
}

TEST_F(VideoPlayerPageDetailsTest, AKnownChannelIdOpensTheChannelByItsId) {
    VideoItem item = video();
    item.channelId = woodChannel;
    auto page = openLoaded(item);
    ASSERT_TRUE(detailsSettle(*page));
    QSignalSpy requested(page->details(), &VideoPlayerDetailsState::channelScreenRequested);

    page->details()->openCurrentChannel();

    ASSERT_TRUE(eventually([&] { return requested.count() == 1; }));
    EXPECT_EQ(requested.first().at(0).value<SubscriptionChannel>().title, "Atelier Bois");
    EXPECT_EQ(web.requestCount(nextPath), 0);
}

// Lookups that fail leave the details partial and logged; the row tells the user and can be
// used again.
TEST_F(VideoPlayerPageDetailsTest, FailingLookupsFallBackToWhatTheVideoKnows) {
    struct Case {
        const char* name;
        bool withChannelId;
        std::optional<QString> metadataFailure;
        std::optional<qint64> likes;
        QStringList chips;
    };
    const QList<Case> cases = {
        {"channel of the video unknown",
         false,
         std::nullopt,
         1500,
         {"1.5 k likes vidéo", "Stats chaîne indisponibles"}},
        {"yt-dlp statistics failing",
         true,
         QStringLiteral("yt-dlp a échoué"),
         1500,
         {"1.5 k likes vidéo", "Stats chaîne indisponibles"}},
        {"nothing known at all", false, std::nullopt, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::Capture log;
        web.on(nextPath, FakeAnswer::json("{}", 503));
        metadataFailure = c.metadataFailure;
        VideoItem item = video(ownedVideo);
        item.channelId = c.withChannelId ? std::optional(woodChannel) : std::nullopt;
        item.likeCount = c.likes;

        auto page = openLoaded(item);
        ASSERT_TRUE(detailsSettle(*page));

        EXPECT_FALSE(page->details()->channelDetails());
        EXPECT_EQ(page->details()->displayedVideo(), item);
        EXPECT_EQ(chipTexts(*page), c.chips);
        const QStringList failures = linesStartingWith(log, inlineFailurePrefix);
        ASSERT_EQ(failures.size(), 1) << log.lines().join('\n').toStdString();
        if (c.metadataFailure) {
            EXPECT_EQ(failures.first().mid(inlineFailurePrefix.size()), *c.metadataFailure);
            continue;
        }

        QSignalSpy requested(page->details(), &VideoPlayerDetailsState::channelScreenRequested);
        page->details()->openCurrentChannel();
        ASSERT_TRUE(eventually([&] { return !page->details()->isOpeningChannel(); }));
        EXPECT_EQ(requested.count(), 0);
        ASSERT_TRUE(lastSnack());
        EXPECT_EQ(lastSnack()->first,
                  channelFailurePrefix + failures.first().mid(inlineFailurePrefix.size()));
        EXPECT_EQ(lastSnack()->second, SnackMessageService::standardDuration.count());

        web.on(nextPath, FakeAnswer::json(readFixture("next_owner.json")));
        page->details()->openCurrentChannel();
        EXPECT_TRUE(eventually([&] { return requested.count() == 1; }))
            << "the row can be used again after a failure";
    }
}

TEST_F(VideoPlayerPageDetailsTest, RatingsLandInTheActiveCategoryWithTheirSnack) {
    const VideoItem item = video();
    interests.rateVideo(item, 4, interests.classifyVideo(item));
    auto page = openLoaded(item);
    EXPECT_EQ(page->details()->rating(), 4);
    QSignalSpy feedback(page->details(), &VideoPlayerDetailsState::feedbackChanged);

    struct Case {
        int tapped;
        int stored;
    };
    for (const Case c : {Case{2, 2}, Case{5, 5}, Case{0, 1}, Case{9, 5}}) {
        SCOPED_TRACE(c.tapped);
        page->details()->rateCurrentVideo(c.tapped);
        EXPECT_EQ(page->details()->rating(), c.stored);
        EXPECT_EQ(interests.ratingFor(item, page->details()->category()), c.stored);
        ASSERT_TRUE(lastSnack());
        EXPECT_EQ(lastSnack()->first, QStringLiteral("%1★ enregistré dans %2.")
                                          .arg(c.stored)
                                          .arg(page->details()->category()));
        EXPECT_EQ(lastSnack()->second, 2000);
    }
    EXPECT_GE(feedback.count(), 4);
}

TEST_F(VideoPlayerPageDetailsTest, ReFilingFollowsVideoThenChannelThenDetection) {
    struct Case {
        const char* title;
        QString videoChoice;
        QString channelChoice;
        QString category;
        QString origin;
        // What the editor shows next time.
        QString shownVideoChoice;
        QString shownChannelChoice;
    };
    const QString automatic = VideoPlayerDetailsState::automaticCategoryChoice;
    const QList<Case> cases = {
        {"Mire de test", automatic, "Finance", "Finance", "Catégorie héritée de la chaîne",
         automatic, "Finance"},
        {"Mire de test", "Islam", "Finance", "Islam", "Catégorie choisie pour cette vidéo", "Islam",
         "Finance"},
        {"Mire de test", "Horreur", automatic, "Paranormal", "Catégorie choisie pour cette vidéo",
         "Paranormal", automatic},
        {"Mire de test", "Cuisine", "Horreur", "Paranormal", "Catégorie héritée de la chaîne",
         automatic, "Paranormal"},
        {"Mire de test", automatic, automatic, "Autres", "Non classée automatiquement", automatic,
         automatic},
        {"Le grand match de football", "n’importe quoi", automatic, "Football",
         "Détection automatique", automatic, automatic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.videoChoice.toStdString() + " / " + c.channelChoice.toStdString());
        VideoItem item = video();
        item.title = c.title;
        auto page = openLoaded(item);
        QSignalSpy editor(page->details(), &VideoPlayerDetailsState::categoryEditorReady);

        page->details()->applyCategoryChoices(c.videoChoice, c.channelChoice);

        EXPECT_EQ(page->details()->category(), c.category);
        EXPECT_EQ(page->details()->categoryOrigin(), c.origin);
        ASSERT_TRUE(lastSnack());
        EXPECT_EQ(lastSnack()->first,
                  QStringLiteral("Catégorie active pour cette vidéo : %1.").arg(c.category));
        EXPECT_EQ(lastSnack()->second, 2000);
        page->details()->showCategoryEditor();
        ASSERT_EQ(editor.count(), 1);
        EXPECT_EQ(editor.first().at(0).toString(), interests.classifyVideoAutomatically(item));
        EXPECT_EQ(editor.first().at(1).toString(), c.shownVideoChoice);
        EXPECT_EQ(editor.first().at(2).toString(), c.shownChannelChoice);
    }
}

TEST_F(VideoPlayerPageDetailsTest, ARatingFollowsTheVideoIntoItsNewCategory) {
    const VideoItem item = video();
    auto page = openLoaded(item);
    page->details()->rateCurrentVideo(3);
    ASSERT_EQ(page->details()->category(), InterestCategories::other);

    page->details()->applyCategoryChoices("Documentaires",
                                          VideoPlayerDetailsState::automaticCategoryChoice);

    EXPECT_EQ(page->details()->category(), "Documentaires");
    EXPECT_EQ(page->details()->rating(), 3);
}

TEST_F(VideoPlayerPageDetailsTest, TheFavouriteButtonTogglesAndFollowsTheLibrary) {
    const VideoItem item = video();
    auto page = openLoaded(item);
    QSignalSpy changed(page->details(), &VideoPlayerDetailsState::isFavoriteChanged);
    EXPECT_FALSE(page->details()->isFavorite());

    page->details()->toggleFavorite();
    EXPECT_TRUE(page->details()->isFavorite());
    EXPECT_TRUE(library.isFavorite(item.id));
    EXPECT_EQ(lastSnack(), (std::pair{QStringLiteral("Ajouté aux favoris"), qint64(1000)}));

    page->details()->toggleFavorite();
    EXPECT_FALSE(page->details()->isFavorite());
    EXPECT_EQ(lastSnack(), (std::pair{QStringLiteral("Retiré des favoris"), qint64(1000)}));

    library.toggleFavorite(item);
    EXPECT_TRUE(page->details()->isFavorite()) << "a change made elsewhere shows too";
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(VideoPlayerPageDetailsTest, TheDescriptionOpensPast180CharactersAndListsItsFigures) {
    struct Case {
        QString description;
        bool expandable;
    };
    const QList<Case> cases = {
        {QString(180, QLatin1Char('a')), false},
        {QString(181, QLatin1Char('a')), true},
        {QStringLiteral("  \n") + QString(180, QLatin1Char('a')) + QStringLiteral("\n  "), false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description.size());
        VideoItem item = video();
        item.description = c.description;
        item.viewCount = 1250;
        item.likeCount = 25000;
        item.commentCount = 999;
        item.uploadDate = QDateTime(QDate(2021, 3, 5), QTime(9, 30));
        auto page = openLoaded(item);
        ASSERT_TRUE(detailsSettle(*page));

        EXPECT_EQ(page->details()->descriptionText(), c.description.trimmed());
        EXPECT_EQ(page->details()->descriptionExpandable(), c.expandable);
        EXPECT_EQ(page->details()->descriptionStatistics(),
                  "1.3 k vues • 25 k likes • 999 commentaires • 05/03/2021");
        EXPECT_FALSE(page->details()->descriptionExpanded());
        page->details()->toggleDescription();
        EXPECT_TRUE(page->details()->descriptionExpanded());
        page->details()->toggleDescription();
        EXPECT_FALSE(page->details()->descriptionExpanded());
    }
}

// The profile and the library show a change before writing it; a write that fails is told.
TEST_F(VideoPlayerPageDetailsTest, ChangesThatCannotBeWrittenAreTold) {
    const VideoItem item = video();
    auto page = openLoaded(item);
    const QList<std::pair<const char*, std::function<void()>>> actions = {
        {"favourite", [&] { page->details()->toggleFavorite(); }},
        {"rating", [&] { page->details()->rateCurrentVideo(3); }},
        {"category", [&] { page->details()->applyCategoryChoices("Finance", "Finance"); }},
    };
    for (const auto& [name, act] : actions) {
        SCOPED_TRACE(name);
        {
            StoreWriteLock lock(store.path());
            act();
        }
        ASSERT_TRUE(lastSnack());
        EXPECT_EQ(lastSnack()->first, "Impossible d’enregistrer : les données sont utilisées par "
                                      "un autre programme. Tes changements ne seront pas "
                                      "conservés.");
        EXPECT_EQ(lastSnack()->second, SnackMessageService::standardDuration.count());
    }
}
