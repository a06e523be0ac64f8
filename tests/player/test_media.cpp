#include "player/test_media.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace mirelo::test {

namespace {

// Every test runs in its own process: the files are made once into the test output folder and
// reused. Each is written under a private name and renamed, so parallel tests never see half a
// file.
QString made(const QString& folder, const QString& name, const QStringList& recipe) {
    const QString path = folder + QLatin1Char('/') + name;
    if (QFileInfo::exists(path)) {
        return path;
    }
    const QString partial = QStringLiteral("%1/%2.%3.%4")
                                .arg(folder)
                                .arg(QFileInfo(name).completeBaseName())
                                .arg(QCoreApplication::applicationPid())
                                .arg(QFileInfo(name).suffix());
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{"-v", "error", "-y", "-nostdin"} + recipe + QStringList{partial});
    if (!ffmpeg.waitForFinished(180000) || ffmpeg.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg failed: " << ffmpeg.readAll().toStdString();
    }
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial); // another test process made it first
    }
    return path;
}

TestMedia make() {
    const QString folder =
        qEnvironmentVariable("MIRELO_TEST_OUTPUT", QDir::tempPath()) + QStringLiteral("/media-v1");
    QDir().mkpath(folder);
    const QStringList h264{"-c:v",     "libx264", "-preset", "ultrafast",
                           "-pix_fmt", "yuv420p", "-g",      "25"};
    return TestMedia{
        made(folder, "av_640x360.mp4",
             QStringList{"-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=10", "-f",
                         "lavfi", "-i", "sine=frequency=440:duration=10"} +
                 h264 + QStringList{"-c:a", "aac", "-movflags", "+faststart"}),
        made(folder, "video_1280x720.mp4",
             QStringList{"-f", "lavfi", "-i", "testsrc=size=1280x720:rate=25:duration=10"} + h264 +
                 QStringList{"-movflags", "+faststart"}),
        made(folder, "audio.m4a",
             {"-f", "lavfi", "-i", "sine=frequency=330:duration=10", "-c:a", "aac"}),
    };
}

} // namespace

const TestMedia& TestMedia::files() {
    static const TestMedia media = make();
    return media;
}

} // namespace mirelo::test
