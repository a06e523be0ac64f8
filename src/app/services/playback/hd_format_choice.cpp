#include "services/playback/hd_format_choice.h"

#include "core/json.h"
#include "core/log.h"

#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>
#include <limits>

namespace mirelo::hd {
namespace {

bool present(const std::optional<QString>& codec) {
    return codec && *codec != QStringLiteral("none");
}

QString lowerText(const Json& format, const char* key) {
    return textField(format, key).value_or(QString()).toLower();
}

bool containsAny(const QString& text, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&text](const char* word) {
        return text.contains(QString::fromUtf8(word));
    });
}

QString descriptiveText(const Json& format) {
    return QStringList{textField(format, "format").value_or(QString()),
                       textField(format, "format_note").value_or(QString()),
                       textField(format, "audio_track").value_or(QString()),
                       textField(format, "audio_track_name").value_or(QString())}
        .join(QLatin1Char(' '))
        .toLower();
}

bool descriptionMentions(const Json& format, const QString& code) {
    const QString text = descriptiveText(format);
    if (code == QStringLiteral("ar")) {
        return containsAny(text, {"[ar]", "arabic", "arabe", "العربية", "عربي"});
    }
    if (code == QStringLiteral("en")) {
        return containsAny(text, {"[en]", "english", "anglais"});
    }
    if (code == QStringLiteral("fr")) {
        return containsAny(text, {"[fr]", "français", "francais", "french"});
    }
    if (code == QStringLiteral("de")) {
        return containsAny(text, {"[de]", "deutsch", "german"});
    }
    if (code == QStringLiteral("es")) {
        return containsAny(text, {"[es]", "español", "espanol", "spanish"});
    }
    return false;
}

QList<const Json*> audioCandidates(const Json& formats) {
    QList<const Json*> candidates;
    for (const Json& format : formats) {
        if (isAudioOnly(format) && hasHttpUrl(format)) {
            candidates.append(&format);
        }
    }
    return candidates;
}

template <typename Keep> QList<const Json*> keepOnly(const QList<const Json*>& all, Keep keep) {
    QList<const Json*> kept;
    std::copy_if(all.begin(), all.end(), std::back_inserter(kept),
                 [&keep](const Json* format) { return keep(*format); });
    return kept;
}

} // namespace

std::optional<QString> textField(const Json& format, const char* key) {
    return readTrimmedText(member(format, key));
}

qint64 integerField(const Json& format, const char* key) {
    const Json& value = member(format, key);
    if (value.is_number_float()) {
        const double rounded = std::round(value.get<double>());
        return std::isfinite(rounded) && std::abs(rounded) < 9.2e18 ? qint64(rounded) : 0;
    }
    if (value.is_number()) {
        return readLenientInt(value).value_or(0);
    }
    if (value.is_string()) {
        bool ok = false;
        const qint64 parsed = qs(value.get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? parsed : 0;
    }
    return 0;
}

double realField(const Json& format, const char* key) {
    const Json& value = member(format, key);
    if (value.is_number()) {
        return value.get<double>();
    }
    if (value.is_string()) {
        bool ok = false;
        const double parsed = qs(value.get<std::string>()).trimmed().toDouble(&ok);
        return ok && std::isfinite(parsed) ? parsed : 0.0;
    }
    return 0.0;
}

bool isVideoOnly(const Json& format) {
    return present(textField(format, "vcodec")) && !present(textField(format, "acodec"));
}

bool isAudioOnly(const Json& format) {
    return present(textField(format, "acodec")) && !present(textField(format, "vcodec"));
}

bool hasHttpUrl(const Json& format) {
    const std::optional<QString> url = textField(format, "url");
    if (!url) {
        return false;
    }
    const QUrl parsed(*url);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() &&
           (scheme == QStringLiteral("https") || scheme == QStringLiteral("http"));
}

QString queryValue(const QString& url, const QString& key) {
    // Query values are form-encoded: "+" stands for a space.
    const QString query =
        QUrl(url).query(QUrl::FullyEncoded).replace(QLatin1Char('+'), QStringLiteral("%20"));
    return QUrlQuery(query).queryItemValue(key, QUrl::FullyDecoded).trimmed();
}

QList<int> availableHeights(const Json& formats) {
    QList<int> heights;
    for (const Json& format : formats) {
        if (!isVideoOnly(format) || !hasHttpUrl(format)) {
            continue;
        }
        const qint64 height = integerField(format, "height");
        if (height >= 360 && height <= std::numeric_limits<int>::max() &&
            !heights.contains(int(height))) {
            heights.append(int(height));
        }
    }
    std::sort(heights.begin(), heights.end());
    return heights;
}

int videoCodecScore(const Json& format, int targetHeight) {
    const QString codec = lowerText(format, "vcodec");
    const bool h264 = containsAny(codec, {"avc", "h264", "h.264"});
    const bool vp9 = containsAny(codec, {"vp9", "vp09"});
    const bool av1 = containsAny(codec, {"av01", "av1"});
    const bool ordered[3] = {targetHeight <= 1080 ? h264 : vp9, targetHeight <= 1080 ? vp9 : av1,
                             targetHeight <= 1080 ? av1 : h264};
    if (ordered[0]) {
        return 40;
    }
    if (ordered[1]) {
        return 30;
    }
    return ordered[2] ? 20 : 10;
}

int protocolScore(const Json& format) {
    const QString protocol = lowerText(format, "protocol");
    if (protocol == QStringLiteral("https") || protocol == QStringLiteral("http")) {
        return 40;
    }
    if (protocol.contains(QStringLiteral("dash"))) {
        return 30;
    }
    return protocol.contains(QStringLiteral("m3u8")) ? 20 : 10;
}

const Json* chooseVideo(const Json& formats, int targetHeight) {
    const Json* best = nullptr;
    const auto keyOf = [targetHeight](const Json& format) {
        return std::make_tuple(integerField(format, "height"),
                               videoCodecScore(format, targetHeight), integerField(format, "fps"),
                               protocolScore(format), realField(format, "tbr"));
    };
    for (const Json& format : formats) {
        const qint64 height = integerField(format, "height");
        if (!isVideoOnly(format) || !hasHttpUrl(format) || height < 720 || height > targetHeight) {
            continue;
        }
        if (!best || keyOf(format) > keyOf(*best)) {
            best = &format;
        }
    }
    return best;
}

QString normalizeLanguageCode(const QString& code) {
    QString text = code.trimmed().toLower();
    if (text.isEmpty() || text == QStringLiteral("auto") || text == QStringLiteral("und")) {
        return QStringLiteral("auto");
    }
    text.replace(QLatin1Char('_'), QLatin1Char('-'));
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    return dash > 0 ? text.left(dash) : text;
}

bool matchesLanguage(const Json& format, const QString& code) {
    const QString wanted = normalizeLanguageCode(code);
    if (wanted == QStringLiteral("auto")) {
        return false;
    }
    if (normalizeLanguageCode(textField(format, "language").value_or(QString())) == wanted) {
        return true;
    }
    return descriptionMentions(format, wanted);
}

bool isOriginalTrack(const Json& format) {
    return containsAny(descriptiveText(format), {"original", "الأصلية", "اصلي", "أصلي"});
}

QString languageCode(const Json& format) {
    const QString own = normalizeLanguageCode(textField(format, "language").value_or(QString()));
    if (own != QStringLiteral("auto")) {
        return own;
    }
    for (const char* code : {"ar", "en", "fr", "de", "es"}) {
        if (matchesLanguage(format, QString::fromLatin1(code))) {
            return QString::fromLatin1(code);
        }
    }
    return QStringLiteral("und");
}

QString trackLabel(const Json& format) {
    for (const char* key : {"audio_track_name", "audio_track", "format_note"}) {
        if (const std::optional<QString> text = textField(format, key)) {
            return *text;
        }
    }
    const QString code = languageCode(format);
    return code == QStringLiteral("und") ? QStringLiteral("Piste audio") : code.toUpper();
}

int embeddedAudioScore(const Json& format) {
    const QString id = textField(format, "format_id").value_or(QString());
    if (id == QStringLiteral("251") || id.startsWith(QStringLiteral("251-"))) {
        return 100;
    }
    if (id == QStringLiteral("140") || id.startsWith(QStringLiteral("140-"))) {
        return 90;
    }
    const QString codec = lowerText(format, "acodec");
    if (codec.contains(QStringLiteral("opus"))) {
        return 80;
    }
    return containsAny(codec, {"mp4a", "aac"}) ? 70 : 10;
}

QList<HdAudioTrack> audioTrackList(const Json& formats) {
    QList<HdAudioTrack> tracks;
    QStringList seen;
    for (const Json* format : audioCandidates(formats)) {
        const bool original = isOriginalTrack(*format);
        const QString language = languageCode(*format);
        const QString key = original ? QStringLiteral("original") : language;
        if (key == QStringLiteral("und") || seen.contains(key)) {
            continue;
        }
        seen.append(key);
        tracks.append({key, language, trackLabel(*format), original});
    }
    return tracks;
}

const Json* chooseAudio(const Json& formats, const QString& originalLanguageHint,
                        const QString& preferredLanguage) {
    const QList<const Json*> all = audioCandidates(formats);
    QList<const Json*> chosen;
    const QString preferred = normalizeLanguageCode(preferredLanguage);
    if (preferred != QStringLiteral("auto") && preferred != QStringLiteral("original")) {
        chosen = keepOnly(all, [&](const Json& f) { return matchesLanguage(f, preferred); });
        if (!chosen.isEmpty()) {
            Log::line(QStringLiteral("[HD-WINDOWS][18.7.25] audio langue préférée=%1 candidats=%2")
                          .arg(preferred)
                          .arg(chosen.size()));
        }
    }
    if (chosen.isEmpty()) {
        chosen = keepOnly(all, isOriginalTrack);
        if (!chosen.isEmpty()) {
            Log::line(
                QStringLiteral("[HD-WINDOWS][18.7.25] piste audio originale détectée candidats=%1")
                    .arg(chosen.size()));
        }
    }
    if (chosen.isEmpty()) {
        const QString hint = normalizeLanguageCode(originalLanguageHint);
        if (hint != QStringLiteral("auto")) {
            chosen = keepOnly(all, [&](const Json& f) { return matchesLanguage(f, hint); });
            if (!chosen.isEmpty()) {
                Log::line(
                    QStringLiteral("[HD-WINDOWS][18.7.25] audio original estimé=%1 candidats=%2")
                        .arg(hint)
                        .arg(chosen.size()));
            }
        }
    }
    if (chosen.isEmpty()) {
        chosen = all;
    }
    const Json* best = nullptr;
    for (const Json* format : std::as_const(chosen)) {
        if (!best || std::make_pair(embeddedAudioScore(*format), realField(*format, "abr")) >
                         std::make_pair(embeddedAudioScore(*best), realField(*best, "abr"))) {
            best = format;
        }
    }
    return best;
}

void mergeHeaders(HttpHeaderFields& target, const Json& source, bool overwrite) {
    if (!source.is_object()) {
        return;
    }
    for (const auto& [rawName, rawValue] : source.items()) {
        const QString name = qs(rawName).trimmed();
        const std::optional<QString> value = readTrimmedText(rawValue);
        if (name.isEmpty() || !value) {
            continue;
        }
        if (overwrite || !target.contains(name)) {
            target[name] = *value;
        }
    }
}

HttpHeaderFields combinedHeaders(const HttpHeaderFields& video, const HttpHeaderFields& audio) {
    HttpHeaderFields combined = video;
    // In the byte order of their UTF-8 names: the printed result has always listed them so.
    QList<QString> names = audio.keys();
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    for (const QString& name : std::as_const(names)) {
        if (!combined.contains(name)) {
            combined.insert(name, *audio.find(name));
        }
    }
    return combined;
}

qint64 byteLength(const Json& format) {
    for (const char* key : {"filesize", "filesize_approx"}) {
        if (const qint64 length = integerField(format, key); length > 0) {
            return length;
        }
    }
    bool ok = false;
    const qint64 clen =
        queryValue(textField(format, "url").value_or(QString()), QStringLiteral("clen"))
            .toLongLong(&ok);
    return ok && clen > 0 ? clen : 0;
}

QString mediaType(const Json& format, bool video) {
    const std::optional<QString> declared = textField(format, "mime_type");
    if (declared && declared->contains(QLatin1Char('/'))) {
        return *declared;
    }
    const bool webm = lowerText(format, "ext") == QStringLiteral("webm");
    return QStringLiteral("%1/%2").arg(video ? QStringLiteral("video") : QStringLiteral("audio"),
                                       webm ? QStringLiteral("webm") : QStringLiteral("mp4"));
}

} // namespace mirelo::hd
