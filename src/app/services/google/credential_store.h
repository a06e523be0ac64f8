#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

namespace mirelo {

// The operating system's store of per-user secrets (the Secret Service on Linux, the Credential
// Manager on Windows), reached through QtKeychain. There is never a fallback to a plain file:
// when no such store answers, every operation fails with a French message.
class CredentialStore {
public:
    // Entries are filed under `service` (the application's name in the product).
    explicit CredentialStore(QString service);

    // Nothing when the store holds no entry under `key`.
    QCoro::Task<std::optional<QString>> read(QString key);
    QCoro::Task<> write(QString key, QString value);
    // Removing an entry that does not exist succeeds.
    QCoro::Task<> remove(QString key);

    const QString& service() const { return _service; }

    // A store that is waiting for the user (to unlock it, to allow access) gets this long.
    static constexpr std::chrono::seconds answerLimit{120};

private:
    QString _service;
};

} // namespace mirelo
