// The audio track choice of the player page: the tracks the embedded player offers, the sheet
// that lists them and the reload with the chosen language.
#include "video_player_page_state.h"

#include "components/snack_message_service.h"
#include "core/failure.h"
#include "core/log.h"
#include "core/time_limit.h"
#include "services/playback/windows_hd_service.h"
#include "services/store/app_settings_service.h"

#include <QRegularExpression>
#include <algorithm>

namespace mirelo {

using namespace std::chrono_literals;

namespace {

const QString settingsKey = QStringLiteral("settings");
const QString originalKey = QStringLiteral("original");

QVariantMap trackOption(const QString& key, const QString& label, bool original) {
    return {{QStringLiteral("key"), key},
            {QStringLiteral("label"), label},
            {QStringLiteral("original"), original}};
}

} // namespace

QString VideoPlayerPageState::_audioLanguageLabel(const QString& code) {
    static const QHash<QString, QString> labels = {
        {QStringLiteral("ar"), QStringLiteral("Arabe")},
        {QStringLiteral("en"), QStringLiteral("Anglais")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
        {QStringLiteral("de"), QStringLiteral("Allemand")},
        {QStringLiteral("es"), QStringLiteral("Espagnol")},
        {QStringLiteral("it"), QStringLiteral("Italien")},
        {QStringLiteral("pt"), QStringLiteral("Portugais")},
        {QStringLiteral("tr"), QStringLiteral("Turc")},
        {QStringLiteral("ru"), QStringLiteral("Russe")},
        {QStringLiteral("ja"), QStringLiteral("Japonais")},
        {QStringLiteral("ko"), QStringLiteral("Coréen")},
        {QStringLiteral("hi"), QStringLiteral("Hindi")},
    };
    const QString base = code.section(QRegularExpression(QStringLiteral("[-_]")), 0, 0).toLower();
    const auto label = labels.constFind(base);
    if (label != labels.cend()) {
        return *label;
    }
    const QString trimmed = code.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Piste audio") : trimmed;
}

QString VideoPlayerPageState::_audioTrackDisplayLabel() const {
    if (!_audioLanguageChoice) {
        return QStringLiteral("Auto");
    }
    if (*_audioLanguageChoice == originalKey) {
        return QStringLiteral("Originale");
    }
    return _audioLanguageLabel(*_audioLanguageChoice);
}

QString VideoPlayerPageState::_effectiveAudioLanguagePreference() const {
    return _audioLanguageChoice.value_or(_services.settings->preferredLanguage());
}

QString VideoPlayerPageState::_inferOriginalAudioLanguageHint() const {
    const QString text = _video.title + QLatin1Char(' ') + _video.author;
    const bool arabic = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF;
    });
    return arabic ? QStringLiteral("ar") : QStringLiteral("auto");
}

QCoro::Task<std::optional<HdStream>> VideoPlayerPageState::_discoverAudioTrackInfo() {
    return _services.hd->getEmbeddedHdStream(
        _inferOriginalAudioLanguageHint(), QStringLiteral("auto"),
        _targetHeight > 360 ? _targetHeight : 720, _video.id, this);
}

QVariantList
VideoPlayerPageState::_parseAvailableAudioTracks(const std::optional<HdStream>& result) {
    QVariantList options;
    if (!result) {
        return options;
    }
    QSet<QString> seen;
    for (const HdAudioTrack& track : result->availableAudioTracks) {
        QString key = track.key.trimmed().toLower();
        if (key.isEmpty() || key == QStringLiteral("und") || key == QStringLiteral("auto")) {
            continue;
        }
        const bool original = track.original || key == originalKey;
        if (original) {
            key = originalKey;
        }
        const QString label = track.label.trimmed();
        QString shown;
        if (original) {
            shown = label.isEmpty() ? QStringLiteral("Originale")
                                    : QStringLiteral("Originale • %1").arg(label);
        } else {
            shown = label.isEmpty() ? _audioLanguageLabel(key) : label;
        }
        if (seen.contains(key)) {
            continue;
        }
        seen.insert(key);
        options.append(trackOption(key, shown, original));
    }
    std::stable_sort(options.begin(), options.end(), [](const QVariant& a, const QVariant& b) {
        const QVariantMap left = a.toMap();
        const QVariantMap right = b.toMap();
        const bool leftOriginal = left.value(QStringLiteral("original")).toBool();
        const bool rightOriginal = right.value(QStringLiteral("original")).toBool();
        if (leftOriginal != rightOriginal) {
            return leftOriginal;
        }
        return left.value(QStringLiteral("label")).toString() <
               right.value(QStringLiteral("label")).toString();
    });
    return options;
}

QCoro::Task<> VideoPlayerPageState::_showAudioTrackPicker() {
    if (_isDiscoveringAudioTracks || _isLoading) {
        co_return;
    }
    QPointer<VideoPlayerPageState> self(this);
    _isDiscoveringAudioTracks = true;
    emit isDiscoveringAudioTracksChanged();
    std::optional<HdStream> result;
    try {
        result = co_await withinTimeLimit(
            _discoverAudioTrackInfo(), _services.playerPageTiming.audioDiscoveryLimit,
            QStringLiteral("délai de %1 ms dépassé")
                .arg(_services.playerPageTiming.audioDiscoveryLimit.count()));
    } catch (const std::exception& error) {
        Log::line(QStringLiteral("[AUDIO-TRACK][18.7.26] découverte impossible: %1")
                      .arg(describeError(error)));
    }
    if (!self) {
        co_return;
    }
    _isDiscoveringAudioTracks = false;
    emit isDiscoveringAudioTracksChanged();

    const QString setting = _services.settings->preferredLanguage();
    QVariantMap automatic =
        trackOption(settingsKey, QStringLiteral("Auto (selon les réglages)"), false);
    automatic.insert(QStringLiteral("subtitle"),
                     QStringLiteral("Réglage global : %1")
                         .arg(setting == QStringLiteral("auto")
                                  ? QStringLiteral("originale prioritaire")
                                  : _audioLanguageLabel(setting)));
    QVariantList options{automatic};
    const QVariantList tracks = _parseAvailableAudioTracks(result);
    options.append(tracks);
    const bool hasOriginal =
        std::any_of(tracks.cbegin(), tracks.cend(), [](const QVariant& option) {
            return option.toMap().value(QStringLiteral("key")).toString() == originalKey;
        });
    if (!hasOriginal) {
        options.insert(1, trackOption(originalKey, QStringLiteral("Originale"), true));
    }
    emit audioTrackPickerReady(options, _audioLanguageChoice.value_or(settingsKey));
}

QCoro::Task<> VideoPlayerPageState::_applyAudioTrackChoice(QString key) {
    const std::optional<QString> choice =
        key == settingsKey ? std::nullopt : std::optional<QString>(key);
    if (choice == _audioLanguageChoice) {
        co_return;
    }
    _audioLanguageChoice = choice;
    emit audioLanguageChoiceChanged();
    int height = _targetHeight;
    if (_targetHeight == 360) {
        height = 720;
        _showSnack(QStringLiteral("Le changement de piste audio nécessite un flux HD séparé."), 2s);
    }
    Log::line(QStringLiteral("[AUDIO-TRACK][18.7.26] choix=%1 préférence=%2 cible=%3p")
                  .arg(choice.value_or(settingsKey), _effectiveAudioLanguagePreference())
                  .arg(height));
    co_await _changeQuality(height, true);
}

} // namespace mirelo
