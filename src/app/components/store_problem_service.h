#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace mirelo {

class PreferenceStore;

// Tells the person, until they dismiss it, that their changes cannot be kept: the store could
// only be opened for reading (full disk, read-only folder...) or a write has failed. A failure
// after a dismissal shows the message again.
class StoreProblemService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // "Impossible d’enregistrer : {reason}. Tes changements ne seront pas conservés.", or empty
    // while there is nothing to tell.
    Q_PROPERTY(QString storeProblem READ storeProblem NOTIFY storeProblemChanged)

public:
    static StoreProblemService& instance();
    static StoreProblemService* create(QQmlEngine*, QJSEngine*);
    // Takes the problem `store` already has, and each one it reports afterwards.
    StoreProblemService(PreferenceStore& store, QObject* parent);
    ~StoreProblemService() override;

    QString storeProblem() const { return _storeProblem; }

    Q_INVOKABLE void dismiss();

signals:
    void storeProblemChanged();

private:
    void _show(const QString& problem);

    PreferenceStore& _store;
    QString _storeProblem;
};

} // namespace mirelo
