#pragma once

#include "support/eventually.h"

#include <QDir>
#include <QImage>
#include <QQuickWindow>
#include <QString>
#include <functional>

namespace mirelo::test {

// Lets the event loop run until `window` has drawn a frame and then no new one for `quiet`: its
// transitions and fades have ended and its pictures have loaded, so that a screenshot shows the
// state the test reached. A window that has not drawn yet (its first frame still being made)
// is not quiet, however long it takes. Not for a window playing a video, which draws for as
// long as the video plays.
inline bool framesSettle(QQuickWindow& window,
                         std::chrono::milliseconds quiet = std::chrono::milliseconds(150)) {
    int frames = 0;
    QObject counter; // frames are swapped on the render thread and counted on this one
    QObject::connect(&window, &QQuickWindow::frameSwapped, &counter, [&frames] { ++frames; });
    window.update();
    return eventually([&] {
        const int seen = frames;
        return seen > 0 && staysFor([&] { return frames == seen; }, quiet);
    });
}

// Lets the event loop run until `window` has drawn `count` more frames, so that what the test
// has just changed is on screen. For a window playing a video, where frames never settle.
inline bool framesDrawn(QQuickWindow& window, int count = 2) {
    int frames = 0;
    QObject counter; // frames are swapped on the render thread and counted on this one
    QObject::connect(&window, &QQuickWindow::frameSwapped, &counter, [&frames] { ++frames; });
    window.update();
    return eventually([&] { return frames >= count; });
}

// Saves `image` under the test output folder as `name`.png.
inline void saveScreenshot(const QImage& image, const QString& name) {
    const QString folder = qEnvironmentVariable("MIRELO_TEST_OUTPUT", QDir::tempPath()) +
                           QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Saves what `window` shows now under the test output folder and returns the picture.
inline QImage takeScreenshot(QQuickWindow& window, const QString& name) {
    const QImage image = window.grabWindow();
    saveScreenshot(image, name);
    return image;
}

// The share of `image`'s pixels (one in sixteen looked at) for which `test` holds.
inline double shareOfPixels(const QImage& image, const std::function<bool(const QColor&)>& test) {
    qsizetype matching = 0;
    qsizetype sampled = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            matching += test(image.pixelColor(x, y));
            ++sampled;
        }
    }
    return sampled == 0 ? 0.0 : double(matching) / double(sampled);
}

} // namespace mirelo::test
