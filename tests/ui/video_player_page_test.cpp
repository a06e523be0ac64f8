#include "support/screenshots.h"
#include "ui/player_screen_fixture.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;
using namespace std::chrono_literals;

namespace {

// How many different colours the picture shows inside `item`: a drawn test pattern has many,
// a black or a flat surface very few.
int coloursInside(const QImage& picture, QQuickItem* item) {
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const qreal scale = picture.width() / item->window()->width();
    QSet<QRgb> colours;
    for (int y = int(area.top() * scale) + 4; y < int(area.bottom() * scale) - 4; y += 7) {
        for (int x = int(area.left() * scale) + 4; x < int(area.right() * scale) - 4; x += 7) {
            colours.insert(picture.pixel(x, y) & 0xF0F0F0);
        }
    }
    return int(colours.size());
}

QString chipText(QQuickWindow& window, const QString& chip) {
    QList<QQuickItem*> texts;
    findAll(visibleItem(window, chip), "chipText", texts);
    return texts.isEmpty() ? QString() : texts.first()->property("text").toString();
}

class VideoPlayerScreen : public ::testing::Test, public PlayerScreenFixture {};

} // namespace

TEST_F(VideoPlayerScreen, PlaysTheTestVideoAndUpgradesItUnderItsChips) {
    offerHdPair(720, 1280, Json::array(), Download{80, 20});
    VideoPlayerPageState* state = openPlayer(video());
    ASSERT_NE(state, nullptr);

    ASSERT_TRUE(eventually([&] { return state->player()->position() > 1500ms; }, 15s));
    QImage picture = takeScreenshot(*window, "player_playing_360p");
    EXPECT_GT(coloursInside(picture, visibleItem(*window, "videoView")), 20)
        << "the video view shows the test pattern";
    EXPECT_EQ(visibleItem(*window, "loadingOverlay"), nullptr);
    EXPECT_EQ(visibleItem(*window, "pageTitle")->property("text").toString(), "Mire de test");

    ASSERT_TRUE(eventually([&] { return state->hdActive(); }, 30s));
    ASSERT_TRUE(eventually([&] { return state->player()->position() > 4000ms; }, 15s));
    picture = takeScreenshot(*window, "player_playing_hd");
    EXPECT_GT(coloursInside(picture, visibleItem(*window, "videoView")), 20);
    EXPECT_EQ(chipText(*window, "qualityChip"), "720p");
    EXPECT_EQ(chipText(*window, "streamModeChip"), "1280x720 • streaming progressif • mp4a.40.2");
    EXPECT_EQ(chipText(*window, "resumeChip"), "Reprise automatique");
    EXPECT_EQ(visibleItem(*window, "qualityChoice")->property("currentText").toString(), "1080p");

    QQuickItem* scroll = visibleItem(*window, "playerScroll");
    scroll->setProperty("contentY", scroll->property("contentHeight").toReal() - scroll->height());
    ASSERT_TRUE(eventually([&] { return scroll->property("atYEnd").toBool(); }));
    takeScreenshot(*window, "player_rows");
    click(*window, visibleItem(*window, "audioTrackButton"));
    QObject* sheet =
        visibleItem(*window, "videoPlayerPage")->findChild<QObject*>("audioTrackSheet");
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(eventually([&] { return sheet->property("position").toReal() == 1.0; }, 20s));
    takeScreenshot(*window, "player_audio_sheet");
    QMetaObject::invokeMethod(sheet, "close");
    ASSERT_TRUE(eventually([&] { return !sheet->property("visible").toBool(); }));

    ASSERT_TRUE(eventually([&] { return state->player()->position() > 6000ms; }, 15s));
    click(*window, visibleItem(*window, "backButton"));
    ASSERT_TRUE(stackSettlesAt(*window, 1));
    EXPECT_TRUE(tools.childrenEnded());
    EXPECT_GE(library.getPlaybackPosition("vidPlayer01").value_or(0ms), 6s)
        << "closing the page keeps where the video was";
}

TEST_F(VideoPlayerScreen, AFailedLoadShowsItsPanelAndRetryPlays) {
    serveMuxedStream(FakeAnswer::json("{}", 500));
    scriptExtraction({{"exitCode", 1}});
    VideoPlayerPageState* state = openPlayer(video());
    ASSERT_NE(state, nullptr);

    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "failurePanel"); }, 15s));
    EXPECT_EQ(visibleItem(*window, "videoView"), nullptr);
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "player_failed");

    serveMuxedStream();
    click(*window, visibleItem(*window, "statusAction"));
    ASSERT_TRUE(eventually([&] { return state->player()->position() > 1000ms; }, 15s));
    EXPECT_EQ(visibleItem(*window, "failurePanel"), nullptr);
    EXPECT_NE(visibleItem(*window, "videoView"), nullptr);
}
