#include "player/media_player.h"
#include "player/mpv_video_item.h"
#include "screens/player_page_fixture.h"
#include "support/screenshots.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;

// The page made from QML the way the main screen pushes it, with YouTube, the media and yt-dlp
// played on this machine: its video view is bound to the player the page starts, and draws it.
TEST(VideoPlayerPage, DrawsItsPlayersVideo) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    PlayerPageFixture fixture;
    setScreenPlayerPageServices([&fixture] { return fixture.services(); });
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQuickWindow window;
    window.resize(960, 720);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QQmlComponent component(&engine);
    component.setData("import Mirelo\nVideoPlayerPage {}", QUrl());
    std::unique_ptr<QQuickItem> page(qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{"video", fixture.video().toVariantMap()}})));
    ASSERT_TRUE(page) << component.errorString().toStdString();
    page->setParentItem(window.contentItem());
    page->setSize(window.size());
    auto* view = page->findChild<MpvVideoItem*>(QStringLiteral("videoView"));
    ASSERT_NE(view, nullptr);
    int pictures = 0;
    QObject::connect(view, &MpvVideoItem::frameRendered, [&pictures] { ++pictures; });

    auto* state = page->property("pageState").value<QObject*>();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(view->player(), state->property("player").value<MediaPlayer*>());
    ASSERT_NE(view->player(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pictures > 10; }, 15000));

    const QImage shot = takeScreenshot(window, QStringLiteral("video_player_page_playing"));
    const QRect area = view->mapRectToScene(QRectF(0, 0, view->width(), view->height())).toRect();
    QSet<QRgb> colours;
    for (int y = area.top(); y < area.bottom(); y += 4) {
        for (int x = area.left(); x < area.right(); x += 4) {
            colours.insert(shot.pixel(x, y));
        }
    }
    // The test pattern has colour bars, a gradient and a counter; an empty surface is black.
    EXPECT_GT(colours.size(), 50);
}
