#include "services/recommendations/young_audience_filter.h"

#include "core/substring_set.h"
#include "core/text_forms.h"

#include <QSet>

namespace mirelo {
namespace {

// The word lists, compared as whole words in their matching form (lower case, accents kept,
// punctuation as spaces). Single words that also belong to adult talk ("enfant", "kids",
// "jouet") appear only inside phrases that frame the video for children.

// Moderate: explicitly for babies, toddlers and small children.
const QStringList moderateWords = {
    // French
    QStringLiteral("comptine"),
    QStringLiteral("comptines"),
    QStringLiteral("berceuse"),
    QStringLiteral("berceuses"),
    QStringLiteral("bébé"),
    QStringLiteral("bébés"),
    QStringLiteral("jouets"),
    QStringLiteral("déballage de jouets"),
    QStringLiteral("dessin animé pour enfants"),
    QStringLiteral("dessins animés pour enfants"),
    QStringLiteral("chanson pour enfants"),
    QStringLiteral("chansons pour enfants"),
    QStringLiteral("tout petits"),
    QStringLiteral("pour les petits"),
    // English
    QStringLiteral("nursery rhyme"),
    QStringLiteral("nursery rhymes"),
    QStringLiteral("lullaby"),
    QStringLiteral("lullabies"),
    QStringLiteral("kids songs"),
    QStringLiteral("kids song"),
    QStringLiteral("songs for kids"),
    QStringLiteral("toddler"),
    QStringLiteral("toddlers"),
    QStringLiteral("toys unboxing"),
    QStringLiteral("toy unboxing"),
    QStringLiteral("unboxing toys"),
    QStringLiteral("baby songs"),
    QStringLiteral("baby shark"),
    QStringLiteral("cocomelon"),
};

// Strict adds what is framed for children in general.
const QStringList strictWords = {
    // French
    QStringLiteral("pour enfants"),
    QStringLiteral("pour les enfants"),
    QStringLiteral("spécial enfants"),
    QStringLiteral("maternelle"),
    QStringLiteral("dessin animé"),
    QStringLiteral("dessins animés"),
    QStringLiteral("histoire pour enfants"),
    QStringLiteral("jeux pour enfants"),
    // English
    QStringLiteral("for kids"),
    QStringLiteral("for children"),
    QStringLiteral("kids tv"),
    QStringLiteral("kids channel"),
    QStringLiteral("kids cartoon"),
    QStringLiteral("kids cartoons"),
    QStringLiteral("cartoon for kids"),
    QStringLiteral("cartoons for kids"),
    QStringLiteral("preschool"),
    QStringLiteral("kindergarten"),
};

QString padded(const QString& normalizedText) {
    return QLatin1Char(' ') + normalizedText.simplified() + QLatin1Char(' ');
}

// The phrases of a level as written, and a search for their matching forms between spaces
// (whole words), made once: videos are judged by the hundred.
struct Phrases {
    QStringList written;
    SubstringSet matching;

    explicit Phrases(const QStringList& words) : written(words), matching(matchingForms(words)) {}

    static QStringList matchingForms(const QStringList& words) {
        QStringList forms;
        for (const QString& word : words) {
            forms.append(padded(normalizeForMatching(word)));
        }
        return forms;
    }
};

const Phrases& phrasesOf(YoungAudienceLevel level) {
    static const Phrases moderate(moderateWords);
    static const Phrases strict(moderateWords + strictWords);
    return level == YoungAudienceLevel::strict ? strict : moderate;
}

// The first phrase of the lists found in `text` as whole words.
std::optional<QString> firstMatch(const QString& text, const Phrases& phrases) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const std::vector<bool> found = phrases.matching.occurring(padded(normalizeForMatching(text)));
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (found[i]) {
            return phrases.written[static_cast<qsizetype>(i)];
        }
    }
    return std::nullopt;
}

} // namespace

YoungAudienceFilter::YoungAudienceFilter(YoungAudienceLevel level,
                                         const QList<VideoItem>& knownVideos)
    : _level(level) {
    if (_level != YoungAudienceLevel::strict) {
        return;
    }
    QSet<QString> counted;
    for (const VideoItem& video : knownVideos) {
        const QString channel = _channelKey(video);
        if (channel.isEmpty() || counted.contains(video.id)) {
            continue;
        }
        counted.insert(video.id);
        auto& [known, hidden] = _channels[channel];
        ++known;
        hidden += _wordReason(video) ? 1 : 0;
    }
}

YoungAudienceLevel YoungAudienceFilter::levelFromSetting(int stored) {
    switch (stored) {
    case 1:
        return YoungAudienceLevel::moderate;
    case 2:
        return YoungAudienceLevel::strict;
    default:
        return YoungAudienceLevel::off;
    }
}

QString YoungAudienceFilter::_channelKey(const VideoItem& video) {
    if (video.channelId && !video.channelId->isEmpty()) {
        return *video.channelId;
    }
    return normalizeChannelName(video.author);
}

std::optional<QString> YoungAudienceFilter::_wordReason(const VideoItem& video) const {
    const Phrases& phrases = phrasesOf(_level);
    const QList<QPair<QString, QString>> fields = {
        {QStringLiteral("titre"), video.title},
        {QStringLiteral("chaîne"), video.author},
        {QStringLiteral("description"), video.description}};
    for (const auto& [field, text] : fields) {
        if (const auto word = firstMatch(text, phrases)) {
            return QStringLiteral("%1 : « %2 »").arg(field, *word);
        }
    }
    return std::nullopt;
}

std::optional<QString> YoungAudienceFilter::hiddenReason(const VideoItem& video) const {
    if (_level == YoungAudienceLevel::off) {
        return std::nullopt;
    }
    if (auto reason = _wordReason(video)) {
        return reason;
    }
    if (_level == YoungAudienceLevel::strict) {
        const auto channel = _channels.constFind(_channelKey(video));
        if (channel != _channels.constEnd()) {
            const auto [known, hidden] = *channel;
            if (known >= channelMinimumVideos && hidden > known * channelShare) {
                return QStringLiteral("chaîne orientée jeune public : %1 vidéos sur %2")
                    .arg(hidden)
                    .arg(known);
            }
        }
    }
    return std::nullopt;
}

QList<VideoItem> YoungAudienceFilter::shown(const QList<VideoItem>& videos) const {
    QList<VideoItem> kept;
    for (const VideoItem& video : videos) {
        if (!hides(video)) {
            kept.append(video);
        }
    }
    return kept;
}

} // namespace mirelo
