#pragma once

#include <QFileInfo>
#include <QString>
#include <optional>

namespace mirelo {

// One download of a progressive session: the file yt-dlp writes and what is known about it.
struct GrowingSource {
    QString kind; // "video" or "audio"
    QString file;
    qint64 expectedLength = 0;
    QString formatId;
    // None while yt-dlp runs; its exit code once it has ended; 0 for a file complete at start.
    std::optional<int> exitCode;
    QString errorText; // the first 5000 characters of yt-dlp's error output

    static constexpr qsizetype errorTextLimit = 5000;

    // 0 when the file does not exist or cannot be read.
    qint64 lengthOnDisk() const {
        const QFileInfo info(file);
        return info.isFile() ? info.size() : 0;
    }
    bool isComplete() const { return lengthOnDisk() == expectedLength; }
    bool failed() const { return exitCode && *exitCode != 0; }
};

} // namespace mirelo
