#pragma once

#include <QString>
#include <functional>

class QObject;

namespace mirelo {

// One request to the system's credential store, and its answer, in the terms of the library
// that reaches it (QtKeychain). That library and the D-Bus and cryptography libraries it brings
// are loaded only when the store is first used (keychain_module.cpp), so that a program that
// never reads a secret, as most mirelo-cli commands, does not pay for loading them.
struct KeychainJob {
    enum class Kind { read, write, remove };
    Kind kind = Kind::read;
    QString service;
    QString key;
    QString value;
};

struct KeychainAnswer {
    enum class Error { none, entryNotFound, noBackend, accessDenied, other };
    Error error = Error::other;
    QString errorText;
    QString value;
};

using KeychainAnswerHandler = std::function<void(const KeychainAnswer& answer)>;

// Starts `job`; `done` is called once with its answer, from the event loop or at once, unless
// `context` is destroyed first. Never falls back to an insecure store. When the store's library
// cannot be loaded, answers at once that there is no store.
void startKeychainJob(const KeychainJob& job, QObject* context, KeychainAnswerHandler done);

} // namespace mirelo
