#pragma once

#include "models/video_item.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace mirelo {

struct PreferredLanguageOption {
    QString code;
    QString label;
};

// Scores how likely a video is to be in the user's preferred language (from the words of its
// title, description and channel name, and from markers of dubbed versions) and moves likely
// matches first without removing anything. Every operation is a pure function.
class PreferredLanguageService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("reached through AppServices")
    // Each option as {code, label}, in display order.
    Q_PROPERTY(QVariantList options READ optionsForDisplay CONSTANT)

public:
    static PreferredLanguageService& instance();

    static constexpr int maximumScore = 32;

    static const QList<PreferredLanguageOption>& options();
    Q_INVOKABLE static bool isSupported(const QString& code);

    // 0..32: 18 plus a popularity step for a dubbing marker, 12 for the language's own words.
    static int scoreVideo(const VideoItem& video, const QString& code);
    // Highest score first, equal scores in their given order; "auto" and lists shorter than two
    // come back unchanged.
    static QList<VideoItem> rankVideos(const QList<VideoItem>& videos, const QString& code);

    // The matching form: " " + lower-cased words + " ", brackets and parentheses kept.
    static QString normalize(const QString& text);
    static bool hasDubbingMarker(const QString& normalizedText, const QString& code);
    static bool looksLikeLanguage(const QString& normalizedText, const QString& code);

private:
    PreferredLanguageService() = default;
    static QVariantList optionsForDisplay();
};

} // namespace mirelo
