#pragma once

#include "core/child_process_group.h"
#include "services/playback/growing_source.h"
#include "services/playback/progressive_range_server.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <chrono>
#include <memory>

class QProcess;

namespace mirelo {

struct HdStream;
class MediaCacheSettingsService;

// The two addresses a progressive session hands to the player.
struct WindowsEmbeddedProgressiveSession {
    QString videoUrl; // http://127.0.0.1:{port}/video
    QString audioUrl; // file URL of the local audio file
};

struct WindowsEmbeddedProgressiveStatus {
    qint64 videoBytes = 0;
    qint64 videoExpectedLength = 0;
    qint64 audioBytes = 0;
    qint64 audioExpectedLength = 0;
    bool videoComplete = false;
    bool audioComplete = false;
    std::chrono::milliseconds bufferedDuration{0};
};

// What a session downloads, taken from the HD result.
struct ProgressiveStartRequest {
    QString audioExt;
    QString audioFormatId;
    qint64 audioLength = 0;
    QString denoPath;
    QString videoExt;
    QString videoFormatId;
    QString videoId;
    qint64 videoLength = 0;
    QString videoMimeType;
    QString watchUrl;
    QString ytDlpPath;

    static ProgressiveStartRequest fromHdResult(const HdStream& result, const QString& videoId);
};

// Turns a chosen video and audio pair into something the player can open while it downloads:
// one yt-dlp download per medium into the media cache, the growing video served on 127.0.0.1.
// One session at a time; starting a session stops the previous one.
class WindowsEmbeddedProgressiveService : public QObject {
    Q_OBJECT

public:
    struct Timing {
        ProgressiveRangeServer::Timing server;
        // How long a stop leaves terminated downloads to end before deleting their files.
        std::chrono::milliseconds stopGrace{150};
        // How long an ended download (and what it started) has between the terminate and the
        // kill signal.
        std::chrono::milliseconds endGrace = ChildProcessGroup::defaultEndGrace;
    };

    static constexpr qint64 unknownDurationEnoughBytes = 24 * 1024 * 1024;
    static constexpr qint64 headroomBytes = 6 * 1024 * 1024;
    static constexpr qint64 minimumNeededBytes = 16 * 1024 * 1024;

    explicit WindowsEmbeddedProgressiveService(MediaCacheSettingsService& cache,
                                               QObject* parent = nullptr);
    WindowsEmbeddedProgressiveService(MediaCacheSettingsService& cache, Timing timing,
                                      QObject* parent = nullptr);
    ~WindowsEmbeddedProgressiveService() override;

    // Throws a Failure when a tool is missing, the lengths are not above 0, the cache folder
    // cannot be made or the server cannot listen.
    QCoro::Task<WindowsEmbeddedProgressiveSession> start(ProgressiveStartRequest request);
    QCoro::Task<WindowsEmbeddedProgressiveStatus> status(std::chrono::milliseconds totalDuration);
    QCoro::Task<bool> hasEnoughBuffer(std::chrono::milliseconds margin,
                                      std::chrono::milliseconds totalDuration,
                                      std::chrono::milliseconds position);
    QCoro::Task<> stop();

    bool hasSession() const { return _video != nullptr; }
    int runningDownloads() const { return int(_running.size()); }

    // Characters outside A-Z, a-z, 0-9, ".", "_" and "-" become "_"; "" becomes "media".
    static QString _safeName(const QString& text);
    // The video bytes needed on disk to play from `position` for `margin` more.
    static qint64 _neededVideoBytes(qint64 videoExpectedLength, std::chrono::milliseconds margin,
                                    std::chrono::milliseconds totalDuration,
                                    std::chrono::milliseconds position);
    static std::chrono::milliseconds _bufferedDuration(qint64 videoBytes,
                                                       qint64 videoExpectedLength,
                                                       std::chrono::milliseconds totalDuration);

private:
    QCoro::Task<> _download(std::shared_ptr<GrowingSource> source, QString ytDlp,
                            QStringList arguments);

    MediaCacheSettingsService& _cache;
    Timing _timing;
    QPointer<ProgressiveRangeServer> _server;
    QSet<QProcess*> _running;
    std::shared_ptr<GrowingSource> _video;
    std::shared_ptr<GrowingSource> _audio;
    QString _folderName;
    QString _folder;
};

} // namespace mirelo
