#pragma once

#include <QDir>
#include <QImage>
#include <QQuickWindow>
#include <QString>

namespace mirelo::test {

// Saves what `window` shows now under the test output folder and returns the picture.
inline QImage takeScreenshot(QQuickWindow& window, const QString& name) {
    const QImage image = window.grabWindow();
    const QString folder = qEnvironmentVariable("MIRELO_TEST_OUTPUT", QDir::tempPath()) +
                           QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

} // namespace mirelo::test
