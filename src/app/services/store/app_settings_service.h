#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace mirelo {

class PreferenceStore;

// The five user settings, each validated against its allowed values and written only when it
// really changes (after the new value was published).
class AppSettingsService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("reached through AppServices")
    Q_PROPERTY(int defaultResolution READ defaultResolution NOTIFY defaultResolutionChanged)
    Q_PROPERTY(QString preferredLanguage READ preferredLanguage NOTIFY preferredLanguageChanged)
    Q_PROPERTY(int youngAudienceFilterLevel READ youngAudienceFilterLevel NOTIFY
                   youngAudienceFilterLevelChanged)
    Q_PROPERTY(int pauseScreenSleepMinutes READ pauseScreenSleepMinutes CONSTANT)
    Q_PROPERTY(QString appearanceMode READ appearanceMode NOTIFY appearanceModeChanged)

public:
    static AppSettingsService& instance();
    explicit AppSettingsService(PreferenceStore& store, QObject* parent = nullptr);

    void initialize();

    int defaultResolution() const { return _defaultResolution; }
    QString preferredLanguage() const { return _preferredLanguage; }
    int youngAudienceFilterLevel() const { return _youngAudienceFilterLevel; }
    int pauseScreenSleepMinutes() const { return _pauseScreenSleepMinutes; }
    QString appearanceMode() const { return _appearanceMode; }

    Q_INVOKABLE void setDefaultResolution(int height);
    Q_INVOKABLE void setPreferredLanguage(const QString& code);
    Q_INVOKABLE void setYoungAudienceFilterLevel(int level);
    Q_INVOKABLE void setAppearanceMode(const QString& mode);

    Q_INVOKABLE static QString resolutionLabel(int height);

signals:
    void defaultResolutionChanged();
    void preferredLanguageChanged();
    void youngAudienceFilterLevelChanged();
    void appearanceModeChanged();

private:
    PreferenceStore& _store;
    int _defaultResolution = 1080;
    QString _preferredLanguage = QStringLiteral("auto");
    int _youngAudienceFilterLevel = 0;
    int _pauseScreenSleepMinutes = 5;
    QString _appearanceMode = QStringLiteral("system");
};

} // namespace mirelo
