#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <optional>

namespace mirelo::test {

// What `program` printed on its standard output, or nothing when it failed.
inline std::optional<QString> toolOutput(const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        return std::nullopt;
    }
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// Whether xdotool, which drives windows of other processes on the test's display, is there.
inline bool hasXdotool() {
    return !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

inline bool xdotool(const QStringList& arguments) {
    return toolOutput(QStringLiteral("xdotool"), arguments).has_value();
}

// The visible X window of the process `pid` titled Mirelo (empty when there is none).
inline QString mireloWindowOf(qint64 pid) {
    const std::optional<QString> found =
        toolOutput(QStringLiteral("xdotool"), {"search", "--sync", "--onlyvisible", "--pid",
                                               QString::number(pid), "--name", "^Mirelo$"});
    return found ? found->split('\n').value(0).trimmed() : QString();
}

// Clicks at (x, y) of `window`, in its own coordinates.
inline bool clickAt(const QString& window, int x, int y) {
    return xdotool(
        {"mousemove", "--window", window, QString::number(x), QString::number(y), "click", "1"});
}

} // namespace mirelo::test
