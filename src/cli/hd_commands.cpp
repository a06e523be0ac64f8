#include "hd_commands.h"

#include "core/json.h"
#include "services/playback/hd_stream.h"
#include "services/playback/media_cache_settings_service.h"
#include "services/playback/windows_embedded_progressive_service.h"
#include "services/playback/windows_hd_service.h"

#include <QCoroTimer>
#include <atomic>
#include <csignal>
#include <iostream>

namespace mirelo::cli {
namespace {

std::atomic<bool> interrupted{false};

struct HdOptions {
    QString videoId;
    int height = 0;
    QString audio = QStringLiteral("auto");
};

// VIDEO_ID followed by "--height H" and, when `withAudio`, "--audio LANG"; nothing when the
// words do not read that way.
std::optional<HdOptions> readOptions(const QStringList& arguments, bool withAudio) {
    HdOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (word == QStringLiteral("--height") && hasValue) {
            bool ok = false;
            options.height = arguments[++i].toInt(&ok);
            if (!ok) {
                return std::nullopt;
            }
        } else if (word == QStringLiteral("--audio") && withAudio && hasValue) {
            options.audio = arguments[++i];
        } else if (!word.startsWith(QLatin1Char('-')) && options.videoId.isEmpty()) {
            options.videoId = word;
        } else {
            return std::nullopt;
        }
    }
    if (options.videoId.isEmpty()) {
        return std::nullopt;
    }
    return options;
}

int badOptions(const char* usage) {
    std::cerr << "Arguments invalides. Utilisation : mirelo-cli " << usage << '\n';
    return exitUsage;
}

QCoro::Task<std::optional<HdStream>> extract(const HdOptions& options) {
    std::optional<HdStream> result = co_await WindowsHdService::instance().getEmbeddedHdStream(
        QString(), options.audio, options.height, options.videoId);
    if (!result) {
        std::cerr << "Aucune paire vidéo et audio HD pour cette vidéo.\n";
    }
    co_return result;
}

QCoro::Task<int> formats(QStringList arguments) {
    const std::optional<HdOptions> options = readOptions(arguments, true);
    if (!options) {
        co_return badOptions("formats VIDEO_ID [--height H] [--audio LANG]");
    }
    const std::optional<HdStream> result = co_await extract(*options);
    if (!result) {
        co_return exitNothingFound;
    }
    printJsonLine(result->toJson().dump());
    co_return exitFound;
}

OrderedJson statusJson(const WindowsEmbeddedProgressiveStatus& status) {
    OrderedJson json;
    json["videoBytes"] = status.videoBytes;
    json["videoExpectedLength"] = status.videoExpectedLength;
    json["audioBytes"] = status.audioBytes;
    json["audioExpectedLength"] = status.audioExpectedLength;
    json["videoComplete"] = status.videoComplete;
    json["audioComplete"] = status.audioComplete;
    return json;
}

QCoro::Task<int> progressive(QStringList arguments) {
    const std::optional<HdOptions> options = readOptions(arguments, false);
    if (!options) {
        co_return badOptions("progressive VIDEO_ID [--height H]");
    }
    const std::optional<HdStream> result = co_await extract(*options);
    if (!result) {
        co_return exitNothingFound;
    }
    MediaCacheSettingsService& cache = MediaCacheSettingsService::instance();
    co_await cache.ensureInitialized();
    WindowsEmbeddedProgressiveService service(cache);
    const WindowsEmbeddedProgressiveSession session =
        co_await service.start(ProgressiveStartRequest::fromHdResult(*result, options->videoId));
    OrderedJson addresses;
    addresses["videoUrl"] = stdString(session.videoUrl);
    addresses["audioUrl"] = stdString(session.audioUrl);
    std::cout << addresses.dump() << std::endl;
    std::signal(SIGINT, [](int) { interrupted = true; });
    std::signal(SIGTERM, [](int) { interrupted = true; });
    while (!interrupted) {
        std::cout << statusJson(co_await service.status(std::chrono::milliseconds(0))).dump()
                  << std::endl;
        for (int tick = 0; tick < 10 && !interrupted; ++tick) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(100));
        }
    }
    // Downloads are ended and incomplete files removed before leaving.
    co_await service.stop();
    co_return exitFound;
}

} // namespace

QList<CliCommand> hdCommands() {
    return {
        {"formats", "VIDEO_ID [--height H] [--audio LANG]", CliCommand::argumentsAndOptions,
         formats},
        {"progressive", "VIDEO_ID [--height H]", CliCommand::argumentsAndOptions, progressive},
    };
}

} // namespace mirelo::cli
