#pragma once

#include "core/preference_store.h"
#include "services/google/credential_store.h"
#include "support/task_outcome.h"

#include <QFile>
#include <QUuid>
#include <optional>

namespace mirelo::test {

// Entries of the test session's real Secret Service under a service name of their own, so that
// tests running at the same time never see each other's; removed when the test ends.
class ScratchCredentials {
public:
    ScratchCredentials()
        : _store(QStringLiteral("Mirelo-test-") + QUuid::createUuid().toString(QUuid::Id128)) {}
    ~ScratchCredentials() {
        for (const QString& key : _touched) {
            failureOf(_store.remove(key));
        }
    }

    CredentialStore& operator*() { return _store; }
    CredentialStore* operator->() { return &_store; }

    std::optional<QString> read(const QString& key) {
        _touched.append(key);
        auto outcome = runToEnd(_store.read(key));
        if (outcome.failure) {
            throw *outcome.failure;
        }
        return *outcome.value;
    }
    void write(const QString& key, const QString& value) {
        _touched.append(key);
        const auto failure = failureOf(_store.write(key, value));
        if (failure) {
            throw *failure;
        }
    }
    void willUse(const QString& key) { _touched.append(key); }

private:
    CredentialStore _store;
    QStringList _touched;
};

// Every byte of the database files (the main file and its write-ahead log).
inline QByteArray databaseBytes(const QString& path) {
    QByteArray bytes;
    for (const QString& file : {path, path + QStringLiteral("-wal")}) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            bytes += f.readAll();
        }
    }
    return bytes;
}

} // namespace mirelo::test
