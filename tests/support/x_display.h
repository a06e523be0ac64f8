#pragma once

#include "support/eventually.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

namespace mirelo::test {

// An X display of the test's own (Xvfb, 1920 x 1080), for a program of another process that the
// test drives as a person would (xdotool) and photographs (ffmpeg's x11grab): the other tests'
// windows, which share the session's display, neither cover it nor take its clicks and keys.
class PrivateDisplay {
public:
    PrivateDisplay() {
        // The server writes the number it chose on its standard output.
        _server.start("Xvfb",
                      {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
        QByteArray written;
        eventually(
            [&] {
                written += _server.readAllStandardOutput();
                return written.contains('\n') || _server.state() == QProcess::NotRunning;
            },
            std::chrono::seconds(20));
        if (written.contains('\n')) {
            _name = ":" + QString::fromLatin1(written).trimmed();
        }
    }
    ~PrivateDisplay() {
        _server.terminate();
        _server.waitForFinished(5000);
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // Whether the server runs and the tools that drive and photograph it are there.
    bool ready() const {
        return !_name.isEmpty() && !QStandardPaths::findExecutable("xdotool").isEmpty() &&
               !QStandardPaths::findExecutable("ffmpeg").isEmpty();
    }
    // What a program started on this display has in its environment.
    QProcessEnvironment environment() const {
        QProcessEnvironment environment;
        environment.insert("DISPLAY", _name);
        return environment;
    }

    // What `program` printed on its standard output, run on this display; nothing when it
    // failed.
    std::optional<QString> run(const QString& program, const QStringList& arguments) const {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(this->environment());
        tool.setProcessEnvironment(environment);
        tool.start(program, arguments);
        if (!tool.waitForFinished(20000) || tool.exitStatus() != QProcess::NormalExit ||
            tool.exitCode() != 0) {
            return std::nullopt;
        }
        return QString::fromUtf8(tool.readAllStandardOutput());
    }
    bool xdotool(const QStringList& arguments) const {
        return run("xdotool", arguments).has_value();
    }

    // The visible window of the process `pid` titled Mirelo (empty when there is none).
    QString mireloWindowOf(qint64 pid) const {
        const std::optional<QString> found =
            run("xdotool", {"search", "--sync", "--onlyvisible", "--pid", QString::number(pid),
                            "--name", "^Mirelo$"});
        return found ? found->split('\n').value(0).trimmed() : QString();
    }
    // Clicks at (x, y) of `window`, in its own coordinates.
    bool clickAt(const QString& window, int x, int y) const {
        return xdotool({"mousemove", "--window", window, QString::number(x), QString::number(y),
                        "click", "1"});
    }

    // What the display shows now in `area` (null when it cannot be read).
    QImage grab(const QRect& area) const {
        QTemporaryDir folder;
        const QString picture = folder.filePath("grab.png");
        run("ffmpeg", {"-loglevel", "error", "-f", "x11grab", "-video_size",
                       QStringLiteral("%1x%2").arg(area.width()).arg(area.height()), "-i",
                       QStringLiteral("%1+%2,%3").arg(_name).arg(area.x()).arg(area.y()),
                       "-frames:v", "1", "-y", picture});
        return QImage(picture).convertToFormat(QImage::Format_RGB32);
    }

private:
    QProcess _server;
    QString _name;
};

} // namespace mirelo::test
