#include "channel_info_state.h"

#include "core/text_forms.h"

#include <QVariantMap>

namespace mirelo {
namespace {

QVariantMap chip(const char* kind, const QString& label, const QString& value,
                 const QString& secondLine = QString(), bool infoMark = false) {
    return {{QStringLiteral("kind"), QString::fromLatin1(kind)},
            {QStringLiteral("label"), label},
            {QStringLiteral("value"), value},
            {QStringLiteral("secondLine"), secondLine},
            {QStringLiteral("infoMark"), infoMark}};
}

QVariantMap metric(const char* kind, const QString& label, const QString& value) {
    return {{QStringLiteral("kind"), QString::fromLatin1(kind)},
            {QStringLiteral("label"), label},
            {QStringLiteral("value"), value}};
}

// "1 vidéo mesurée", "2 vidéos mesurées".
QString measured(qint64 videos) {
    const QString s = pluralMark(videos);
    return QStringLiteral("%1 vidéo%2 mesurée%2").arg(videos).arg(s);
}

} // namespace

ChannelInfoState::ChannelInfoState(QObject* parent) : QObject(parent) {}

void ChannelInfoState::show(const Inputs& inputs) {
    Card card = _cardOf(inputs);
    if (!(card == _card)) {
        _card = std::move(card);
        emit cardChanged();
    }
    Chips chips = _chipsOf(inputs);
    if (!(chips == _chips)) {
        _chips = std::move(chips);
        emit chipsChanged();
    }
    Summary summary = _summaryOf(inputs);
    if (!(summary == _summary)) {
        _summary = std::move(summary);
        emit metricsChanged();
    }
}

ChannelInfoState::Card ChannelInfoState::_cardOf(const Inputs& inputs) {
    const std::optional<ChannelDetails>& details = inputs.details;
    Card card;
    card.avatarUrl = details && !details->thumbnailUrl.isEmpty() ? details->thumbnailUrl
                                                                 : inputs.channel.thumbnailUrl;
    card.title = details && !details->title.isEmpty() ? details->title : inputs.channel.title;
    if (details && details->country) {
        card.countryLine = QStringLiteral("Pays : ") + *details->country;
    }
    card.description = details ? details->description.trimmed() : QString();
    if (card.description.isEmpty()) {
        card.description = inputs.channel.description.trimmed();
    }
    card.loadingDetails = inputs.loadingDetails;
    return card;
}

ChannelInfoState::Chips ChannelInfoState::_chipsOf(const Inputs& inputs) {
    QVariantList chips;
    const std::optional<ChannelDetails>& details = inputs.details;
    const ChannelCatalogueFigures& figures = inputs.figures;
    if (details && details->publishedAt) {
        chips.append(
            chip("created", QStringLiteral("Créée le"), shortDateText(*details->publishedAt)));
    } else if (inputs.complete && figures.oldestLoadedVideoDate) {
        chips.append(chip("oldestVideo", QStringLiteral("Plus ancienne vidéo"),
                          shortDateText(*figures.oldestLoadedVideoDate)));
    }
    if (details && details->subscriberCount) {
        chips.append(chip("subscribers", QStringLiteral("Abonnés"),
                          compactCount(*details->subscriberCount)));
    } else if (details && details->hiddenSubscriberCount) {
        chips.append(chip("subscribers", QStringLiteral("Abonnés"), QStringLiteral("masqués")));
    }
    if (details && details->viewCount) {
        chips.append(
            chip("views", QStringLiteral("Vues chaîne"), compactCount(*details->viewCount)));
    }
    if (details && details->videoCount) {
        chips.append(
            chip("videos", QStringLiteral("Vidéos publiques"), compactCount(*details->videoCount)));
    }
    if (figures.likesMeasuredVideos > 0) {
        chips.append(chip(
            "likes",
            inputs.complete ? QStringLiteral("Likes cumulés") : QStringLiteral("Likes chargés"),
            compactCount(figures.loadedLikeCount), measured(figures.likesMeasuredVideos), true));
    }
    if (figures.commentsMeasuredVideos > 0) {
        chips.append(chip("comments",
                          inputs.complete ? QStringLiteral("Commentaires cumulés")
                                          : QStringLiteral("Commentaires chargés"),
                          compactCount(figures.loadedCommentCount),
                          measured(figures.commentsMeasuredVideos)));
    }
    return {chips, figures.likesMeasuredVideos > 0};
}

ChannelInfoState::Summary ChannelInfoState::_summaryOf(const Inputs& inputs) {
    const ChannelCatalogueFigures& figures = inputs.figures;
    QVariantList metrics{
        metric("loaded", QStringLiteral("Chargées"), QString::number(inputs.videoCount))};
    if (figures.viewsMeasuredVideos > 0) {
        metrics.append(metric("views", QStringLiteral("Vues cumulées"),
                              compactCount(figures.loadedViewCount)));
    }
    if (figures.averageViewCount > 0) {
        metrics.append(metric("average", QStringLiteral("Moyenne / vidéo"),
                              compactCount(figures.averageViewCount)));
    }
    if (figures.loadedLikeCount > 0) {
        metrics.append(metric("likes", QStringLiteral("Likes cumulés"),
                              compactCount(figures.loadedLikeCount)));
    }
    if (figures.loadedDuration.count() > 0) {
        metrics.append(metric("duration", QStringLiteral("Durée chargée"),
                              totalDurationText(figures.loadedDuration)));
    }
    if (figures.oldestLoadedVideoDate && figures.newestLoadedVideoDate) {
        metrics.append(metric("period", QStringLiteral("Période"),
                              QStringLiteral("%1 → %2")
                                  .arg(figures.oldestLoadedVideoDate->date().year())
                                  .arg(figures.newestLoadedVideoDate->date().year())));
    }
    return {!(inputs.loadingVideos && inputs.videoCount == 0), metrics};
}

} // namespace mirelo
