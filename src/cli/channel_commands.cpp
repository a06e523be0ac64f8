#include "channel_commands.h"

#include "cli_arguments.h"

#include "core/json.h"
#include "core/preference_store.h"
#include "core/text_forms.h"
#include "services/channels/channel_catalog_service.h"
#include "services/channels/channel_catalogue_figures.h"
#include "services/channels/channel_videos_loader.h"
#include "services/store/hidden_channels_service.h"
#include "services/store/library_service.h"
#include "services/youtube/windows_channel_video_catalog_service.h"

#include <QCoroSignal>
#include <QFileInfo>
#include <iostream>
#include <memory>

namespace mirelo::cli {
namespace {

OrderedJson orNull(const auto& value) {
    return value ? OrderedJson(*value) : OrderedJson(nullptr);
}

OrderedJson dateOrNull(const std::optional<QDateTime>& date) {
    return date ? OrderedJson(stdString(date->toString(Qt::ISODate))) : OrderedJson(nullptr);
}

OrderedJson rankJson(qsizetype rank, const ChannelRankItem& entry) {
    OrderedJson json;
    json["rank"] = rank;
    json["channelId"] = stdString(entry.channel.channelId);
    json["title"] = stdString(entry.channel.title);
    json["thumbnailUrl"] = stdString(entry.channel.thumbnailUrl);
    json["myViews"] = entry.myViews;
    json["distinctVideos"] = entry.distinctVideos;
    json["topVideoViews"] = entry.topVideoViews;
    json["topVideoTitle"] =
        entry.topVideoTitle ? OrderedJson(stdString(*entry.topVideoTitle)) : OrderedJson(nullptr);
    return json;
}

OrderedJson summaryJson(const ChannelVideosLoader& loader) {
    const ChannelCatalogueFigures figures = ChannelCatalogueFigures::of(loader.videos());
    OrderedJson summary;
    summary["channelId"] = stdString(loader.channel().channelId);
    summary["sort"] = stdString(channelSortName(loader.sort()));
    summary["source"] = stdString(loader.sourceLabel());
    summary["complete"] = loader.complete();
    summary["hasMore"] = loader.hasMore();
    summary["loaded"] = loader.videos().size();
    summary["viewCount"] = figures.loadedViewCount;
    summary["viewsMeasuredVideos"] = figures.viewsMeasuredVideos;
    summary["averageViewCount"] = figures.averageViewCount;
    summary["likeCount"] = figures.loadedLikeCount;
    summary["likesMeasuredVideos"] = figures.likesMeasuredVideos;
    summary["commentCount"] = figures.loadedCommentCount;
    summary["commentsMeasuredVideos"] = figures.commentsMeasuredVideos;
    summary["durationSeconds"] =
        std::chrono::duration_cast<std::chrono::seconds>(figures.loadedDuration).count();
    summary["totalDuration"] = stdString(totalDurationText(figures.loadedDuration));
    summary["oldestUploadDate"] = dateOrNull(figures.oldestLoadedVideoDate);
    summary["newestUploadDate"] = dateOrNull(figures.newestLoadedVideoDate);
    summary["error"] =
        loader.error() ? OrderedJson(stdString(*loader.error())) : OrderedJson(nullptr);
    summary["details"] =
        loader.details() ? channelDetailsJson(*loader.details()) : OrderedJson(nullptr);
    return OrderedJson{{"summary", summary}};
}

// The application's database, or the one named by --database, which must exist.
PreferenceStore* openStore(const std::optional<QString>& database,
                           std::unique_ptr<PreferenceStore>& owned) {
    if (!database) {
        return &PreferenceStore::instance();
    }
    if (!QFileInfo(*database).isFile()) {
        throw UsageError{QStringLiteral("Base introuvable : %1").arg(*database)};
    }
    owned = std::make_unique<PreferenceStore>(*database);
    return owned.get();
}

QCoro::Task<int> channels(QStringList arguments) {
    const std::optional<QString> database = takeOption(arguments, QStringLiteral("--database"));
    const Endpoints endpoints = readEndpoints(arguments);
    if (!arguments.isEmpty()) {
        throw UsageError{QStringLiteral("Argument inattendu : %1").arg(arguments.first())};
    }
    std::unique_ptr<PreferenceStore> owned;
    PreferenceStore* store = openStore(database, owned);
    // Read only: the window may be writing the same database.
    LibraryService library(*store);
    library.loadStored();
    HiddenChannelsService hidden(*store);
    YoutubeServiceOptions youtube = YoutubeServiceOptions::standard();
    youtube.endpoints = endpoints;
    ChannelCatalogService ranking(library, hidden, youtube);
    const QList<ChannelRankItem> entries = co_await ranking.load(true);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        printJsonLine(rankJson(i + 1, entries[i]).dump());
    }
    if (entries.isEmpty()) {
        std::cerr << "Pas encore assez de chaînes.\n";
        co_return exitNothingFound;
    }
    co_return exitFound;
}

QCoro::Task<int> channelVideos(QStringList arguments) {
    const QString sortText =
        takeOption(arguments, QStringLiteral("--sort")).value_or(QStringLiteral("newest"));
    const std::optional<ChannelSort> sort = channelSortNamed(sortText);
    if (!sort) {
        throw UsageError{
            QStringLiteral("Tri inconnu : %1 (newest, mostViewed, mostLiked ou oldest).")
                .arg(sortText)};
    }
    const QString pagesText =
        takeOption(arguments, QStringLiteral("--pages")).value_or(QStringLiteral("1"));
    bool ok = false;
    const int pages = pagesText.toInt(&ok);
    if (!ok || pages < 1) {
        throw UsageError{QStringLiteral("--pages attend un nombre entier positif.")};
    }
    const CommonArguments common =
        readCommon(arguments, QStringLiteral("l’identifiant de la chaîne"));

    WindowsChannelVideoCatalogService catalogue(ToolLocator::forThisProcess(), common.endpoints,
                                                {});
    ChannelVideoSources sources;
    sources.youtube = YoutubeServiceOptions::standard();
    sources.youtube.endpoints = common.endpoints;
    // No Google session survives a run: the public listing is the source.
    sources.catalogue = [&catalogue](QString channelId, QObject* asker) {
        return catalogue.getMetadata(std::move(channelId), asker);
    };
    ChannelVideosLoader loader(SubscriptionChannel{common.subject, QString(), QString(), QString()},
                               std::move(sources));
    loader.setSort(*sort);
    co_await loader.loadAllVideos();
    for (int page = 1; page < pages && loader.hasMore() && !loader.error(); ++page) {
        const qsizetype before = loader.videos().size();
        co_await loader.loadMorePublicVideos();
        if (loader.videos().size() == before) {
            break;
        }
    }
    while (loader.loadingDetails()) {
        co_await qCoro(&loader, &ChannelVideosLoader::detailsChanged);
    }
    for (const VideoItem& video : sortedVideos(loader.videos(), loader.sort())) {
        printJsonLine(video.toJson().dump());
    }
    printJsonLine(summaryJson(loader).dump());
    if (loader.error()) {
        std::cerr << loader.error()->toStdString() << '\n';
    }
    co_return loader.videos().isEmpty() ? exitNothingFound : exitFound;
}

} // namespace

QList<CliCommand> channelCommands() {
    CliCommand ranking = commandWithUsage(
        "channels", QStringLiteral("[--database BASE] [--endpoints FICHIER]"), channels);
    ranking.argumentCount = CliCommand::optionsOnly;
    return {
        ranking,
        commandWithUsage("channel-videos",
                         QStringLiteral("CHANNEL_ID [--sort newest|mostViewed|mostLiked|oldest] "
                                        "[--pages N] [--endpoints FICHIER]"),
                         channelVideos),
    };
}

} // namespace mirelo::cli
