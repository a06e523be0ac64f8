#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace mirelo {

class MediaCacheSettingsService;
class SnackMessageService;

// The media cache section of the settings page: where the cache lives, how large it may grow,
// how large it is, and the old cache a move left in the default folder. The view reloads it when
// first shown; every action reloads it, and so does a change of the cache settings made
// elsewhere. Folders are measured off the UI thread.
class WindowsMediaCacheSettingsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString effectivePath READ effectivePath NOTIFY changed)
    // "Calcul..." while busy, else the effective path.
    Q_PROPERTY(QString pathText READ pathText NOTIFY changed)
    Q_PROPERTY(bool hasCustomPath READ hasCustomPath NOTIFY changed)
    // What the folder dialog's field starts with.
    Q_PROPERTY(QString pathFieldText READ pathFieldText NOTIFY changed)
    Q_PROPERTY(int limit READ limit NOTIFY changed)
    // Each {"value", "label"}: 2 to 50 Go, then 0 ("Illimité").
    Q_PROPERTY(QVariantList limitChoices READ limitChoices CONSTANT)
    Q_PROPERTY(qint64 currentSizeBytes READ currentSizeBytes NOTIFY changed)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY changed)
    Q_PROPERTY(bool showsOldCache READ showsOldCache NOTIFY changed)
    Q_PROPERTY(QString oldCacheText READ oldCacheText NOTIFY changed)
    Q_PROPERTY(QString defaultPath READ defaultPath CONSTANT)
    Q_PROPERTY(QString oldCacheDeletionTitle READ oldCacheDeletionTitle CONSTANT)
    Q_PROPERTY(QString pathExample READ pathExample CONSTANT)

public:
    // The process's media cache settings and snack messages. Busy until the first reload ends.
    explicit WindowsMediaCacheSettingsState(QObject* parent = nullptr);
    WindowsMediaCacheSettingsState(MediaCacheSettingsService& cache, SnackMessageService& snacks,
                                   QObject* parent = nullptr);

    bool busy() const { return _busy; }
    QString effectivePath() const { return _effectivePath; }
    QString pathText() const;
    bool hasCustomPath() const;
    QString pathFieldText() const;
    int limit() const { return _limit; }
    static QVariantList limitChoices();
    qint64 currentSizeBytes() const { return _currentSizeBytes; }
    qint64 defaultSizeBytes() const { return _defaultSizeBytes; }
    QString sizeText() const;
    bool showsOldCache() const;
    QString oldCacheText() const;
    QString defaultPath() const;
    static QString oldCacheDeletionTitle();
    static QString pathExample();

    Q_INVOKABLE void reload();
    // The folder dialog's text: an empty one or the default folder goes back to the default.
    Q_INVOKABLE void changePath(const QString& path);
    Q_INVOKABLE void resetPath();
    Q_INVOKABLE void chooseLimit(int gigabytes);
    // Both after the person's confirmation.
    Q_INVOKABLE void clearCurrentCache();
    Q_INVOKABLE void clearDefaultCache();

signals:
    void changed();

private:
    QCoro::Task<> _reload();

    MediaCacheSettingsService& _cache;
    SnackMessageService& _snacks;
    // Numbers the reloads: only the last one's measures are shown.
    int _generation = 0;
    bool _busy = true;
    QString _effectivePath;
    qint64 _currentSizeBytes = 0;
    qint64 _defaultSizeBytes = 0;
    int _limit = 5;
};

} // namespace mirelo
