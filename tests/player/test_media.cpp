#include "player/test_media.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace mirelo::test {

namespace {

void runFfmpeg(const QStringList& arguments) {
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{"-v", "error", "-y", "-nostdin"} + arguments);
    const bool finished = ffmpeg.waitForFinished(180000);
    if (!finished || ffmpeg.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg failed: " << ffmpeg.readAll().toStdString();
    }
}

TestMedia make() {
    static QTemporaryDir folder;
    TestMedia media{folder.filePath("av_640x360.mp4"), folder.filePath("video_1280x720.mp4"),
                    folder.filePath("audio.m4a")};
    const QStringList h264{"-c:v",     "libx264", "-preset", "ultrafast",
                           "-pix_fmt", "yuv420p", "-g",      "25"};
    runFfmpeg(QStringList{"-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=10", "-f",
                          "lavfi", "-i", "sine=frequency=440:duration=10"} +
              h264 + QStringList{"-c:a", "aac", "-movflags", "+faststart", media.videoWithAudio});
    runFfmpeg(QStringList{"-f", "lavfi", "-i", "testsrc=size=1280x720:rate=25:duration=10"} + h264 +
              QStringList{"-movflags", "+faststart", media.videoOnly});
    runFfmpeg(
        {"-f", "lavfi", "-i", "sine=frequency=330:duration=10", "-c:a", "aac", media.audioOnly});
    return media;
}

} // namespace

const TestMedia& TestMedia::files() {
    static const TestMedia media = make();
    return media;
}

} // namespace mirelo::test
