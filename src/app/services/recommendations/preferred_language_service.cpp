#include "services/recommendations/preferred_language_service.h"

#include <QHash>
#include <QVariantMap>
#include <algorithm>

namespace mirelo {
namespace {

const QString automatic = QStringLiteral("auto");

constexpr int dubbingScore = 18;
constexpr int languageScore = 12;
constexpr int minimumMarkerWords = 2;
constexpr int minimumArabicLetters = 5;

bool isArabic(char16_t c) {
    return c >= 0x0600 && c <= 0x06FF;
}

bool keptInText(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || (c >= 0x00E0 && c <= 0x00FF) ||
           isArabic(c) || c == u'[' || c == u']' || c == u'(' || c == u')';
}

const QHash<QString, QStringList>& markerWords() {
    static const QHash<QString, QStringList> words{
        {QStringLiteral("fr"),
         {"le",      "la",       "les",      "un",       "une",   "des",  "du",      "de",
          "dans",    "avec",     "pour",     "sur",      "est",   "sont", "comment", "pourquoi",
          "nouveau", "nouvelle", "francais", "français", "voici", "tout", "tous"}},
        {QStringLiteral("en"),
         {"the", "and", "with", "for", "from", "this", "that", "how", "why", "what", "new", "best",
          "review", "explained", "english"}},
        {QStringLiteral("de"),
         {"der", "die", "das", "und", "mit", "für", "fur", "von", "ist", "wie", "warum", "neu",
          "neue", "deutsch", "erklart", "erklärt"}},
        {QStringLiteral("es"),
         {"el", "la", "los", "las", "un", "una", "con", "para", "por", "como", "cómo", "nuevo",
          "nueva", "espanol", "español", "explicado"}},
    };
    return words;
}

const QHash<QString, QStringList>& dubbingMarkers() {
    static const QHash<QString, QStringList> markers{
        {QStringLiteral("fr"),
         {" vf ", "[vf]", "(vf)", "version francaise", "version française", "double en francais",
          "doublé en français", "doublage francais", "doublage français", "french dub",
          "french dubbed", "audio francais", "audio français"}},
        {QStringLiteral("en"),
         {"english dub", "english dubbed", "dubbed in english", "english audio"}},
        {QStringLiteral("ar"), {"مدبلج عربي", "مدبلجة عربية", "دبلجة عربية", "باللغة العربية"}},
        {QStringLiteral("de"),
         {"deutsche synchronisation", "deutsch synchronisiert", "deutsche synchro", "german dub"}},
        {QStringLiteral("es"),
         {"doblaje espanol", "doblaje español", "version espanola", "versión española",
          "spanish dub", "audio espanol", "audio español"}},
    };
    return markers;
}

int popularityStep(const std::optional<qint64>& viewCount) {
    const qint64 views = viewCount.value_or(0);
    if (views >= 10'000'000) {
        return 8;
    }
    if (views >= 1'000'000) {
        return 6;
    }
    if (views >= 100'000) {
        return 4;
    }
    if (views >= 10'000) {
        return 2;
    }
    return views >= 1 ? 1 : 0;
}

} // namespace

PreferredLanguageService& PreferredLanguageService::instance() {
    static PreferredLanguageService service;
    return service;
}

const QList<PreferredLanguageOption>& PreferredLanguageService::options() {
    static const QList<PreferredLanguageOption> list{
        {automatic, QStringLiteral("Auto")},
        {QStringLiteral("fr"), QStringLiteral("Français (fr)")},
        {QStringLiteral("en"), QStringLiteral("English (en)")},
        {QStringLiteral("ar"), QStringLiteral("العربية (ar)")},
        {QStringLiteral("de"), QStringLiteral("Deutsch (de)")},
        {QStringLiteral("es"), QStringLiteral("Español (es)")},
    };
    return list;
}

QVariantList PreferredLanguageService::optionsForDisplay() {
    QVariantList list;
    for (const PreferredLanguageOption& option : options()) {
        list.append(QVariantMap{{QStringLiteral("code"), option.code},
                                {QStringLiteral("label"), option.label}});
    }
    return list;
}

bool PreferredLanguageService::isSupported(const QString& code) {
    return std::any_of(
        options().cbegin(), options().cend(),
        [&code](const PreferredLanguageOption& option) { return option.code == code; });
}

QString PreferredLanguageService::normalize(const QString& text) {
    const QString lower = (QLatin1Char(' ') + text).toLower();
    QString result;
    result.reserve(lower.size() + 1);
    bool inGap = false;
    for (const QChar c : lower) {
        if (keptInText(c.unicode())) {
            result.append(c);
            inGap = false;
        } else if (!inGap) {
            result.append(QLatin1Char(' '));
            inGap = true;
        }
    }
    while (result.endsWith(QLatin1Char(' '))) {
        result.chop(1);
    }
    return result + QLatin1Char(' ');
}

bool PreferredLanguageService::hasDubbingMarker(const QString& normalizedText,
                                                const QString& code) {
    const QStringList markers = dubbingMarkers().value(code);
    return std::any_of(markers.cbegin(), markers.cend(), [&normalizedText](const QString& marker) {
        return normalizedText.contains(marker);
    });
}

bool PreferredLanguageService::looksLikeLanguage(const QString& normalizedText,
                                                 const QString& code) {
    if (code == QLatin1String("ar")) {
        const auto letters = std::count_if(normalizedText.cbegin(), normalizedText.cend(),
                                           [](QChar c) { return isArabic(c.unicode()); });
        return letters >= minimumArabicLetters;
    }
    const auto words = markerWords().constFind(code);
    if (words == markerWords().cend()) {
        return false;
    }
    int count = 0;
    for (const QString& token : normalizedText.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (token.size() >= 2 && words->contains(token)) {
            ++count;
        }
    }
    return count >= minimumMarkerWords;
}

int PreferredLanguageService::scoreVideo(const VideoItem& video, const QString& code) {
    if (code == automatic) {
        return 0;
    }
    const QString text = normalize(video.title + QLatin1Char(' ') + video.description +
                                   QLatin1Char(' ') + video.author);
    int score = 0;
    if (hasDubbingMarker(text, code)) {
        score += dubbingScore + popularityStep(video.viewCount);
    }
    if (looksLikeLanguage(text, code)) {
        score += languageScore;
    }
    return std::min(score, maximumScore);
}

QList<VideoItem> PreferredLanguageService::rankVideos(const QList<VideoItem>& videos,
                                                      const QString& code) {
    if (code == automatic || videos.size() < 2) {
        return videos;
    }
    QList<QPair<int, qsizetype>> order;
    order.reserve(videos.size());
    for (qsizetype i = 0; i < videos.size(); ++i) {
        order.append({scoreVideo(videos[i], code), i});
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& left, const auto& right) { return left.first > right.first; });
    QList<VideoItem> ranked;
    ranked.reserve(videos.size());
    for (const auto& [score, index] : std::as_const(order)) {
        ranked.append(videos[index]);
    }
    return ranked;
}

} // namespace mirelo
