#include "services/playback/windows_embedded_progressive_service.h"

#include "core/child_process_group.h"
#include "core/detached_task.h"
#include "core/failure.h"
#include "core/log.h"
#include "core/tool_locator.h"
#include "services/playback/hd_stream.h"
#include "services/playback/media_cache_settings_service.h"

#include <QCoroProcess>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <cmath>

namespace mirelo {
namespace {

QStringList downloadArguments(const QString& denoPath, const QString& formatId,
                              const QString& target, const QString& watchUrl) {
    return {QStringLiteral("--ignore-config"),
            QStringLiteral("--no-playlist"),
            QStringLiteral("--no-warnings"),
            QStringLiteral("--newline"),
            QStringLiteral("--socket-timeout"),
            QStringLiteral("20"),
            QStringLiteral("--retries"),
            QStringLiteral("5"),
            QStringLiteral("--fragment-retries"),
            QStringLiteral("5"),
            QStringLiteral("--js-runtimes"),
            QStringLiteral("deno:") + denoPath,
            QStringLiteral("--extractor-args"),
            QStringLiteral("youtube:player_client=web_embedded"),
            QStringLiteral("--force-overwrites"),
            QStringLiteral("--no-part"),
            QStringLiteral("-f"),
            formatId,
            QStringLiteral("-o"),
            QDir::toNativeSeparators(target),
            watchUrl};
}

void removeUnlessComplete(const GrowingSource& source) {
    if (!source.isComplete()) {
        QFile::remove(source.file);
    }
}

} // namespace

ProgressiveStartRequest ProgressiveStartRequest::fromHdResult(const HdStream& result,
                                                              const QString& videoId) {
    return {.audioExt = result.audioExt,
            .audioFormatId = result.audioFormatId,
            .audioLength = result.audioLength,
            .denoPath = result.denoPath,
            .videoExt = result.videoExt,
            .videoFormatId = result.videoFormatId,
            .videoId = videoId,
            .videoLength = result.videoLength,
            .videoMimeType = result.videoMimeType,
            .watchUrl = result.watchUrl,
            .ytDlpPath = result.ytDlpPath};
}

WindowsEmbeddedProgressiveService::WindowsEmbeddedProgressiveService(
    MediaCacheSettingsService& cache, QObject* parent)
    : WindowsEmbeddedProgressiveService(cache, Timing{}, parent) {}

WindowsEmbeddedProgressiveService::WindowsEmbeddedProgressiveService(
    MediaCacheSettingsService& cache, Timing timing, QObject* parent)
    : QObject(parent), _cache(cache), _timing(timing) {}

WindowsEmbeddedProgressiveService::~WindowsEmbeddedProgressiveService() {
    delete _server;
    for (QProcess* process : std::as_const(_running)) {
        process->disconnect(this);
        ChildProcessGroup::end(*process, process->processId(), _timing.endGrace);
        // The handle goes once the child has ended.
        process->setParent(nullptr);
        connect(process, &QProcess::finished, process, &QObject::deleteLater);
    }
}

QString WindowsEmbeddedProgressiveService::_safeName(const QString& text) {
    QString safe = text;
    for (QChar& c : safe) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                             (u >= '0' && u <= '9') || u == '.' || u == '_' || u == '-';
        if (!allowed) {
            c = QLatin1Char('_');
        }
    }
    // Names made only of dots would climb out of the cache folder.
    if (safe == QStringLiteral(".") || safe == QStringLiteral("..")) {
        safe.fill(QLatin1Char('_'));
    }
    return safe.isEmpty() ? QStringLiteral("media") : safe;
}

QCoro::Task<WindowsEmbeddedProgressiveSession>
WindowsEmbeddedProgressiveService::start(ProgressiveStartRequest request) {
    co_await stop();
    const QPointer<WindowsEmbeddedProgressiveService> alive(this);
    if (!QFileInfo(request.ytDlpPath).isFile()) {
        throw Failure(FailureKind::fatal, ToolLocator::notFoundMessage(ToolLocator::ytDlpFileName(),
                                                                       request.ytDlpPath));
    }
    if (!QFileInfo(request.denoPath).isFile()) {
        throw Failure(FailureKind::fatal,
                      ToolLocator::notFoundMessage(ToolLocator::denoFileName(), request.denoPath));
    }
    if (request.videoLength <= 0 || request.audioLength <= 0) {
        throw Failure(FailureKind::other,
                      QStringLiteral("Tailles web_embedded invalides : video=%1 audio=%2")
                          .arg(request.videoLength)
                          .arg(request.audioLength));
    }
    const QString root = _cache.resolveCacheRoot();
    const QString name = _safeName(request.videoId);
    _cache.enforceLimit(name);
    const QString folder = QDir(root).filePath(name);
    if (!QDir().mkpath(folder)) {
        throw Failure(FailureKind::other,
                      QStringLiteral("Impossible de créer le dossier de cache : %1").arg(folder));
    }
    _folderName = name;
    _folder = folder;
    MediaCacheSettingsService::touchVideoDirectory(folder);

    const auto makeSource = [&folder](const QString& kind, const QString& formatId,
                                      const QString& ext, qint64 length) {
        auto source = std::make_shared<GrowingSource>();
        source->kind = kind;
        source->formatId = formatId;
        source->expectedLength = length;
        source->file = QDir(folder).filePath(
            QStringLiteral("%1_%2.%3").arg(kind, _safeName(formatId), _safeName(ext)));
        if (source->isComplete()) {
            source->exitCode = 0;
        } else {
            QFile::remove(source->file);
        }
        return source;
    };
    _video = makeSource(QStringLiteral("video"), request.videoFormatId, request.videoExt,
                        request.videoLength);
    _audio = makeSource(QStringLiteral("audio"), request.audioFormatId, request.audioExt,
                        request.audioLength);

    auto* server = new ProgressiveRangeServer(_video, request.videoMimeType, _timing.server, this);
    _server = server;
    server->listen();

    for (const auto& source : {_video, _audio}) {
        if (!source->exitCode) {
            detached(_download(source, request.ytDlpPath,
                               downloadArguments(request.denoPath, source->formatId, source->file,
                                                 request.watchUrl)),
                     this, QStringLiteral("Téléchargement %1").arg(source->kind));
        }
    }
    Log::line(QStringLiteral("[HD-PROGRESSIVE][17.19] session prête video=%1 audio=%2 video=%3 "
                             "audio=%4")
                  .arg(_video->exitCode == 0 && _video->isComplete() ? QStringLiteral("HIT")
                                                                     : QStringLiteral("STREAM"),
                       _audio->exitCode == 0 && _audio->isComplete() ? QStringLiteral("HIT")
                                                                     : QStringLiteral("DOWNLOAD"),
                       request.videoFormatId, request.audioFormatId));
    co_return WindowsEmbeddedProgressiveSession{
        server->videoUrl(), QUrl::fromLocalFile(_audio->file).toString(QUrl::FullyEncoded)};
}

QCoro::Task<> WindowsEmbeddedProgressiveService::_download(std::shared_ptr<GrowingSource> source,
                                                           QString ytDlp, QStringList arguments) {
    Log::line(QStringLiteral("[HD-PROGRESSIVE][17.19] yt-dlp %1 format=%2")
                  .arg(source->kind, source->formatId));
    // A plain process rather than the line runner: the progress output is thrown away whatever
    // its encoding, and a download has no time limit.
    auto* process = new QProcess(this);
    process->setProgram(ytDlp);
    process->setArguments(arguments);
    process->setWorkingDirectory(QFileInfo(ytDlp).absolutePath());
    process->setStandardOutputFile(QProcess::nullDevice());
    ChildProcessGroup::leadOwnGroup(*process);
    connect(process, &QProcess::readyReadStandardError, process, [process, source] {
        const QString text = QString::fromUtf8(process->readAllStandardError());
        source->errorText += text.first(
            std::min(text.size(), GrowingSource::errorTextLimit - source->errorText.size()));
    });
    _running.insert(process);
    const QPointer<WindowsEmbeddedProgressiveService> alive(this);
    const QPointer<QProcess> child(process);
    process->start();
    int exitCode = -1;
    if (co_await qCoro(process).waitForStarted(std::chrono::seconds(30))) {
        const auto [code, status] = co_await qCoro(process, &QProcess::finished);
        if (status == QProcess::NormalExit) {
            exitCode = code;
        }
    } else if (child) {
        source->errorText = process->errorString().first(
            std::min(process->errorString().size(), GrowingSource::errorTextLimit));
    }
    if (!alive || !child) {
        co_return;
    }
    _running.remove(process);
    process->deleteLater();
    source->exitCode = exitCode;
    const qint64 length = source->lengthOnDisk();
    if (exitCode == 0 && length == source->expectedLength) {
        Log::line(QStringLiteral("[HD-PROGRESSIVE][17.19] %1 complet: %2/%3")
                      .arg(source->kind)
                      .arg(length)
                      .arg(source->expectedLength));
        co_return;
    }
    const QString detail = source->errorText.simplified();
    Log::line(QStringLiteral("[HD-PROGRESSIVE][17.19] %1 fin code=%2 %3/%4%5")
                  .arg(source->kind)
                  .arg(exitCode)
                  .arg(length)
                  .arg(source->expectedLength)
                  .arg(detail.isEmpty() ? QString() : QStringLiteral(": ") + detail));
}

QCoro::Task<WindowsEmbeddedProgressiveStatus>
WindowsEmbeddedProgressiveService::status(std::chrono::milliseconds totalDuration) {
    if (!_video || !_audio) {
        throw Failure(FailureKind::other, QStringLiteral("Aucune session progressive active."));
    }
    WindowsEmbeddedProgressiveStatus result;
    result.videoBytes = _video->lengthOnDisk();
    result.videoExpectedLength = _video->expectedLength;
    result.audioBytes = _audio->lengthOnDisk();
    result.audioExpectedLength = _audio->expectedLength;
    result.videoComplete = result.videoBytes == result.videoExpectedLength;
    result.audioComplete = result.audioBytes == result.audioExpectedLength;
    result.bufferedDuration =
        _bufferedDuration(result.videoBytes, result.videoExpectedLength, totalDuration);
    co_return result;
}

QCoro::Task<bool>
WindowsEmbeddedProgressiveService::hasEnoughBuffer(std::chrono::milliseconds margin,
                                                   std::chrono::milliseconds totalDuration,
                                                   std::chrono::milliseconds position) {
    if (!_video || !_audio || !_audio->isComplete()) {
        co_return false;
    }
    const qint64 videoBytes = _video->lengthOnDisk();
    if (videoBytes == _video->expectedLength) {
        co_return true;
    }
    if (totalDuration.count() <= 0) {
        co_return videoBytes >= unknownDurationEnoughBytes;
    }
    co_return videoBytes >=
        _neededVideoBytes(_video->expectedLength, margin, totalDuration, position);
}

qint64 WindowsEmbeddedProgressiveService::_neededVideoBytes(qint64 videoExpectedLength,
                                                            std::chrono::milliseconds margin,
                                                            std::chrono::milliseconds totalDuration,
                                                            std::chrono::milliseconds position) {
    // Whole numbers throughout: a real fraction would round 55 % of 100 000 000 up to one more.
    const qint64 total = totalDuration.count();
    const qint64 reached = std::clamp<qint64>(position.count() + margin.count(), 0, total);
    const auto share = (static_cast<__int128>(videoExpectedLength) * reached + total - 1) / total;
    const qint64 needed = static_cast<qint64>(share) + headroomBytes;
    return std::min(std::max(needed, minimumNeededBytes), videoExpectedLength);
}

std::chrono::milliseconds
WindowsEmbeddedProgressiveService::_bufferedDuration(qint64 videoBytes, qint64 videoExpectedLength,
                                                     std::chrono::milliseconds totalDuration) {
    if (totalDuration.count() <= 0 || videoExpectedLength < 1 || videoBytes <= 0) {
        return std::chrono::milliseconds(0);
    }
    const double share = std::clamp(double(videoBytes) / double(videoExpectedLength), 0.0, 1.0);
    return std::chrono::milliseconds(std::llround(double(totalDuration.count()) * share));
}

QCoro::Task<> WindowsEmbeddedProgressiveService::stop() {
    const QPointer<WindowsEmbeddedProgressiveService> alive(this);
    if (_server) {
        _server->close();
        _server->deleteLater();
        _server = nullptr;
    }
    const QSet<QProcess*> running = std::exchange(_running, {});
    for (QProcess* process : running) {
        if (process->state() != QProcess::NotRunning) {
            ChildProcessGroup::end(*process, process->processId(), _timing.endGrace);
        }
    }
    if (!running.isEmpty()) {
        co_await QCoro::sleepFor(_timing.stopGrace);
        if (!alive) {
            co_return;
        }
    }
    for (const auto& source : {std::exchange(_video, nullptr), std::exchange(_audio, nullptr)}) {
        if (source) {
            removeUnlessComplete(*source);
        }
    }
    const QString name = std::exchange(_folderName, QString());
    const QString folder = std::exchange(_folder, QString());
    if (!folder.isEmpty()) {
        MediaCacheSettingsService::touchVideoDirectory(folder);
        _cache.enforceLimit(name);
    }
}

} // namespace mirelo
