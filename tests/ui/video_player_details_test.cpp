#include "support/screenshots.h"
#include "ui/player_screen_fixture.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;
using namespace std::chrono_literals;

namespace {

const QString browsePath = QStringLiteral("/youtubei/v1/browse");
const QString nextPath = QStringLiteral("/youtubei/v1/next");

QString textOf(QQuickWindow& window, const QString& name) {
    QQuickItem* item = visibleItem(window, name);
    return item ? item->property("text").toString() : QString();
}

QStringList statisticChips(QQuickWindow& window) {
    QStringList texts;
    for (QQuickItem* chip : visibleItems(window.contentItem(), "channelStatisticChip")) {
        QList<QQuickItem*> labels;
        findAll(chip, "chipText", labels);
        texts << labels.value(0)->property("text").toString();
    }
    return texts;
}

// Picks `key` in a drop-down of the category editor as a user would.
void choose(QQuickWindow& window, const QString& list, const QString& key) {
    QQuickItem* box = visibleItem(window, list);
    ASSERT_NE(box, nullptr);
    const QVariantList choices = VideoPlayerDetailsState::categoryChoices();
    const auto found = std::find_if(choices.cbegin(), choices.cend(), [&key](const QVariant& c) {
        return c.toMap().value(QStringLiteral("key")).toString() == key;
    });
    ASSERT_NE(found, choices.cend());
    const int index = int(found - choices.cbegin());
    box->setProperty("currentIndex", index);
    QMetaObject::invokeMethod(box, "activated", Q_ARG(int, index));
}

// A small round-faced picture for the channel, served by the fake host.
QByteArray channelPicture() {
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor("#8D6E63"));
    for (int y = 16; y < 48; ++y) {
        for (int x = 16; x < 48; ++x) {
            image.setPixelColor(x, y, QColor("#FFCC80"));
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

class VideoPlayerDetailsScreen : public ::testing::Test, public PlayerScreenFixture {
protected:
    VideoPlayerDetailsScreen() {
        settings.setDefaultResolution(360);
        // The channel's logo comes from the fake host, never from the real image host.
        const QByteArray logo = (web.baseUrl().toString() + "/avatar.png?").toUtf8();
        web.on(browsePath, [logo](const FakeRequest& request) {
            if (bodyOf(request).contains("continuation")) {
                return FakeAnswer::json(readFixture("channel_about.json"));
            }
            return FakeAnswer::json(readFixture("channel_page.json")
                                        .replace("https://yt3.googleusercontent.com/bois=", logo));
        });
        FakeAnswer picture;
        picture.contentType = "image/png";
        picture.body = channelPicture();
        web.on("/avatar.png", picture);
        web.on(nextPath, FakeAnswer::json(readFixture("next_owner.json")));
        adjustServices = [](AppServiceSet& pageServices) {
            // The window's snack bar shows the process's messages.
            pageServices.snacks = &SnackMessageService::instance();
            pageServices.youtube.channelMetadata =
                [](QString, QObject*) -> QCoro::Task<std::optional<ChannelDetails>> {
                ChannelDetails details;
                details.videoCount = 258;
                details.publishedAt = QDateTime(QDate(2021, 3, 5), QTime(10, 0));
                co_return details;
            };
        };
    }

    VideoItem detailedVideo() const {
        VideoItem item = video();
        item.channelId = QStringLiteral("UCbois0000000000000000001");
        item.author = QStringLiteral("Atelier Bois");
        item.viewCount = 48213;
        item.likeCount = 1250;
        item.commentCount = 87;
        item.uploadDate = QDateTime(QDate(2024, 11, 2), QTime(18, 0));
        item.description = QStringLiteral(
            "Une mire de test pour vérifier l’image et le son, du noir au blanc et du grave à "
            "l’aigu.\nChapitres :\n0:00 Barres de couleur\n0:04 Balayage\n0:08 Fin de la "
            "mire\nMatériel utilisé : un générateur de signaux et beaucoup de patience.\nMerci "
            "d’avoir regardé, abonne-toi pour la suite !");
        return item;
    }

    // Scrolls the page so that `name` sits near the top of the view.
    void scrollTo(const QString& name) {
        QQuickItem* scroll = visibleItem(*window, "playerScroll");
        QQuickItem* target = visibleItem(*window, name);
        ASSERT_NE(target, nullptr);
        QQuickItem* content = scroll->property("contentItem").value<QQuickItem*>();
        const qreal y = target->mapToItem(content, QPointF(0, 0)).y() - 16;
        const qreal last = scroll->property("contentHeight").toReal() - scroll->height();
        scroll->setProperty("contentY", std::clamp(y, 0.0, std::max(last, 0.0)));
        framesDrawn(*window);
    }

    bool snackReads(const QString& text) {
        return eventually([&] {
            return SnackMessageService::instance().visible() &&
                   SnackMessageService::instance().text() == text;
        });
    }
};

} // namespace

TEST_F(VideoPlayerDetailsScreen, TheDetailsAreaRatesFilesAndOpensTheChannel) {
    const VideoItem item = detailedVideo();
    interests.rateVideo(item, 4, interests.classifyVideo(item));
    VideoPlayerPageState* state = openPlayer(item, 1280, 800);
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(eventually([&] { return !state->details()->isLoadingChannelDetails(); }, 20000ms));

    scrollTo("feedbackCard");
    EXPECT_EQ(textOf(*window, "ratingText"), "4/5");
    EXPECT_EQ(textOf(*window, "categoryName"), "Autres");
    EXPECT_EQ(textOf(*window, "categoryOrigin"), "Non classée automatiquement");
    EXPECT_EQ(textOf(*window, "channelName"), "Atelier Bois");
    EXPECT_EQ(statisticChips(*window),
              (QStringList{"1.2 M abonnés", "123 M vues chaîne", "258 vidéos", "Créée 05/03/2021",
                           "1.3 k likes vidéo"}));
    EXPECT_EQ(textOf(*window, "descriptionStatistics"),
              "48 k vues • 1.3 k likes • 87 commentaires • 02/11/2024");
    EXPECT_EQ(textOf(*window, "descriptionToggle"), "Afficher plus");
    EXPECT_TRUE(eventually([&] { return visibleItem(*window, "channelPicture"); }))
        << "the channel's picture is drawn";
    takeScreenshot(*window, "player_details_wide");

    QQuickItem* description = visibleItem(*window, "descriptionText");
    const qreal shortHeight = description->height();
    click(*window, visibleItem(*window, "descriptionToggle"));
    ASSERT_TRUE(eventually([&] { return description->height() > shortHeight; }));
    EXPECT_EQ(textOf(*window, "descriptionToggle"), "Afficher moins");
    takeScreenshot(*window, "player_details_description_open");

    click(*window, visibleItem(*window, "star2"));
    EXPECT_TRUE(snackReads("2★ enregistré dans Autres."));
    EXPECT_EQ(textOf(*window, "ratingText"), "2/5");

    click(*window, visibleItem(*window, "editCategoryButton"));
    ASSERT_TRUE(eventually([&] { return fullyShown(visibleItem(*window, "saveCategoryButton")); }));
    EXPECT_EQ(textOf(*window, "automaticCategory"), "Détection automatique : Autres");
    EXPECT_EQ(visibleItem(*window, "videoCategoryChoice")->property("currentText").toString(),
              "Automatique");
    choose(*window, "videoCategoryChoice", "Islam");
    takeScreenshot(*window, "player_category_editor");
    click(*window, visibleItem(*window, "cancelCategoryButton"));
    ASSERT_TRUE(eventually([&] { return !visibleItem(*window, "saveCategoryButton"); }));
    EXPECT_EQ(textOf(*window, "categoryName"), "Autres") << "cancelling changes nothing";

    click(*window, visibleItem(*window, "editCategoryButton"));
    ASSERT_TRUE(eventually([&] { return fullyShown(visibleItem(*window, "saveCategoryButton")); }));
    EXPECT_EQ(visibleItem(*window, "videoCategoryChoice")->property("currentText").toString(),
              "Automatique")
        << "the editor starts again from what is stored";
    choose(*window, "channelCategoryChoice", "Finance");
    click(*window, visibleItem(*window, "saveCategoryButton"));
    EXPECT_TRUE(snackReads("Catégorie active pour cette vidéo : Finance."));
    // The modal dialog takes clicks until it has faded out.
    ASSERT_TRUE(eventually([&] { return !visibleItem(*window, "saveCategoryButton"); }));
    EXPECT_EQ(textOf(*window, "categoryName"), "Finance");
    EXPECT_EQ(textOf(*window, "categoryOrigin"), "Catégorie héritée de la chaîne");

    scrollTo("favoriteButton");
    click(*window, visibleItem(*window, "favoriteButton"));
    EXPECT_TRUE(snackReads("Ajouté aux favoris"));
    EXPECT_EQ(textOf(*window, "favoriteLabel"), "Retirer des favoris");
    EXPECT_TRUE(library.isFavorite(item.id));
    framesDrawn(*window);
    takeScreenshot(*window, "player_details_favourite");

    scrollTo("channelRow");
    click(*window, visibleItem(*window, "channelRow"));
    ASSERT_TRUE(stackSettlesAt(*window, 3));
    ASSERT_NE(visibleItem(*window, "channelVideosPage"), nullptr);
    EXPECT_EQ(textOf(*window, "pageTitle"), "Atelier Bois");
    EXPECT_TRUE(state->details()->isOpeningChannel());
    takeScreenshot(*window, "channel_placeholder");
    click(*window, visibleItem(*window, "backButton"));
    ASSERT_TRUE(stackSettlesAt(*window, 2));
    EXPECT_FALSE(state->details()->isOpeningChannel());
    EXPECT_TRUE(visibleItem(*window, "channelRow")->isEnabled());
}

TEST_F(VideoPlayerDetailsScreen, AFailedChannelLookupShowsItsMessageOnANarrowScreen) {
    FakeAnswer unavailable = FakeAnswer::json("{}", 503);
    // Slow enough to see the statistics wait once the video plays.
    unavailable.delay = 1500ms;
    web.on(nextPath, unavailable);
    VideoItem item = detailedVideo();
    item.channelId.reset();
    VideoPlayerPageState* state = openPlayer(item, 480, 900);
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(eventually([&] { return !state->isLoading(); }, 20000ms));
    ASSERT_TRUE(state->details()->isLoadingChannelDetails());
    scrollTo("feedbackCard");
    EXPECT_NE(visibleItem(*window, "channelStatisticsWaiting"), nullptr);
    takeScreenshot(*window, "player_details_narrow_loading");

    ASSERT_TRUE(eventually([&] { return !state->details()->isLoadingChannelDetails(); }, 20000ms));
    EXPECT_EQ(statisticChips(*window),
              (QStringList{"1.3 k likes vidéo", "Stats chaîne indisponibles"}));
    EXPECT_GT(visibleItem(*window, "editCategoryButton")->mapToScene(QPointF(0, 0)).y(),
              visibleItem(*window, "star1")->mapToScene(QPointF(0, 0)).y() + 30)
        << "the category wraps under the stars";
    click(*window, visibleItem(*window, "channelRow"));
    EXPECT_FALSE(visibleItem(*window, "channelRow")->isEnabled());
    ASSERT_TRUE(eventually(
        [&] {
            return SnackMessageService::instance().text().startsWith(
                QStringLiteral("Impossible d’ouvrir la chaîne : "));
        },
        10000ms));
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "channelRow")->isEnabled(); }));
    framesDrawn(*window);
    takeScreenshot(*window, "player_details_narrow_failed_channel");
    EXPECT_EQ(visibleItem(*window, "navigationStack")->property("depth").toInt(), 2);
}
