#include "mirelo_app.h"

#include "app_services.h"
#include "components/qml_singleton.h"
#include "services/store/app_settings_service.h"
#include "theme/theme_mode.h"

namespace mirelo {

MireloApp& MireloApp::instance() {
    static MireloApp app(*AppServices::instance().settings(), &QDateTime::currentDateTime,
                         &systemPrefersDarkTheme);
    return app;
}

MireloApp* MireloApp::create(QQmlEngine*, QJSEngine*) {
    return qmlSingleton(instance());
}

MireloApp::MireloApp(AppSettingsService& settings, Clock clock, SystemPreference systemPrefersDark,
                     QObject* parent)
    : QObject(parent), _settings(settings), _clock(std::move(clock)),
      _systemPrefersDark(std::move(systemPrefersDark)) {
    _target = _resolveTarget();
    _theme = _target;
    _transition.setDuration(themeChangeMilliseconds);
    _transition.setStartValue(0.0);
    _transition.setEndValue(1.0);
    connect(&_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _theme = blendPalettes(_from, _target, value.toReal());
        emit themeChanged();
    });
    connect(&_settings, &AppSettingsService::appearanceModeChanged, this,
            &MireloApp::_followAppearance);
}

ThemePalette MireloApp::_resolveTarget() const {
    const bool dark =
        prefersDarkTheme(_settings.appearanceMode(), _clock().time(), _systemPrefersDark());
    return dark ? AppTheme::dark() : AppTheme::light();
}

void MireloApp::_followAppearance() {
    const ThemePalette target = _resolveTarget();
    if (target == _target) {
        return;
    }
    _transition.stop();
    _from = _theme;
    _target = target;
    emit darkChanged();
    _transition.start();
}

} // namespace mirelo
