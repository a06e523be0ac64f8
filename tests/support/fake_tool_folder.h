#pragma once

#include "core/json.h"
#include "core/tool_locator.h"
#include "support/eventually.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace mirelo::test {

// A tool folder holding the fake yt-dlp (a copy of the program built from fakes/), the script
// it plays and the record of every start.
class FakeToolFolder {
public:
    FakeToolFolder() : FakeToolFolder(QString()) {}
    // `subfolder` places the tool folder below the temporary folder (for example
    // "assets/windows_hd", to play a working directory).
    explicit FakeToolFolder(const QString& subfolder)
        : _folder(subfolder.isEmpty() ? _root.path() : _root.filePath(subfolder)) {
        QDir().mkpath(_folder);
        const bool copied = QFile::copy(QStringLiteral(FAKE_YT_DLP), ytDlp());
        EXPECT_TRUE(copied);
        QFile::setPermissions(ytDlp(), QFile::permissions(ytDlp()) | QFile::ExeOwner);
    }

    QString root() const { return _root.path(); }
    QString folder() const { return _folder; }
    QString ytDlp() const { return _folder + QStringLiteral("/yt-dlp"); }
    ToolLocator locator() const { return ToolLocator(_folder, _root.filePath("absent")); }

    // The runs the fake plays, first match first (see fakes/fake_yt_dlp.cpp).
    void script(const Json& runs) const {
        write(QStringLiteral("fake-yt-dlp.json"), qs(Json{{"runs", runs}}.dump()).toUtf8());
    }

    // Writes `bytes` into the folder and returns the file's path.
    QString write(const QString& name, const QByteArray& bytes) const {
        QFile file(_folder + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // Every start of the fake so far: {"pid", "cwd", "args"}.
    std::vector<Json> calls() const {
        std::vector<Json> result;
        QFile file(_folder + QStringLiteral("/fake-yt-dlp.calls"));
        if (!file.open(QIODevice::ReadOnly)) {
            return result;
        }
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.isEmpty()) {
                result.push_back(Json::parse(line.toStdString()));
            }
        }
        return result;
    }

    QStringList arguments(std::size_t call) const {
        QStringList result;
        const std::vector<Json> all = calls();
        for (const Json& argument : all.at(call)["args"]) {
            result << qs(argument.get<std::string>());
        }
        return result;
    }

    // Lets the event loop run until every started fake has ended; false when one is still
    // alive after a generous wait.
    bool childrenEnded() const {
        return eventually([this] { return liveChildren() == 0; });
    }

    // Lets the event loop run until the fake has been started `count` times.
    bool startedTimes(std::size_t count) const {
        return eventually([this, count] { return calls().size() >= count; });
    }

    int liveChildren() const {
        int live = 0;
        for (const Json& call : calls()) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(call["pid"].get<qint64>()));
            // A zombie has ended; only its exit status waits to be collected.
            if (stat.open(QIODevice::ReadOnly) && !stat.readAll().contains(") Z ")) {
                ++live;
            }
        }
        return live;
    }

private:
    QTemporaryDir _root;
    QString _folder;
};

// `count` flat entries "v0", "v1", ... as yt-dlp prints them, one per line.
inline std::string flatEntries(int count, int first = 0) {
    std::string lines;
    for (int i = first; i < first + count; ++i) {
        lines +=
            Json{{"id", "v" + std::to_string(i)}, {"title", "Vidéo " + std::to_string(i)}}.dump() +
            "\n";
    }
    return lines;
}

} // namespace mirelo::test
