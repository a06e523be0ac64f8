#pragma once

#include "theme/app_theme.h"

#include <QDateTime>
#include <QObject>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQmlEngine;
class QJSEngine;

namespace mirelo {

class AppSettingsService;

// The root application: follows the appearance mode and publishes the theme in force, moving
// from one theme to the other over 200 ms. The mode is evaluated when it changes and at start,
// never on a timer, so an "auto" theme keeps its look across 19:00 until the next change.
class MireloApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(mirelo::ThemePalette theme READ theme NOTIFY themeChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)

public:
    using Clock = std::function<QDateTime()>;
    using SystemPreference = std::function<bool()>;

    static constexpr int themeChangeMilliseconds = 200;

    static MireloApp& instance();
    static MireloApp* create(QQmlEngine*, QJSEngine*);
    MireloApp(AppSettingsService& settings, Clock clock, SystemPreference systemPrefersDark,
              QObject* parent = nullptr);

    QString title() const { return QStringLiteral("Mirelo"); }
    const ThemePalette& theme() const { return _theme; }
    bool dark() const { return _target.dark; }

signals:
    void themeChanged();
    void darkChanged();

private:
    ThemePalette _resolveTarget() const;
    void _followAppearance();

    AppSettingsService& _settings;
    Clock _clock;
    SystemPreference _systemPrefersDark;
    ThemePalette _from;
    ThemePalette _target;
    ThemePalette _theme;
    QVariantAnimation _transition;
};

} // namespace mirelo
