#include "services/google/credential_store.h"

#include "core/failure.h"
#include "core/first_event_wait.h"
#include "core/log.h"

#include "services/google/keychain_job.h"

namespace mirelo {
namespace {

struct JobOutcome {
    bool answered = false;
    KeychainAnswer answer;
};

// Runs one job of the store to its end, or until the store has taken too long to answer.
QCoro::Task<JobOutcome> run(KeychainJob job) {
    PendingWait wait(CredentialStore::answerLimit);
    JobOutcome outcome;
    startKeychainJob(job, &wait, [&wait, &outcome](const KeychainAnswer& answer) {
        outcome.answer = answer;
        wait.finish(true);
    });
    outcome.answered = co_await wait;
    co_return outcome;
}

QString reasonOf(const JobOutcome& outcome) {
    if (!outcome.answered) {
        return QStringLiteral("le trousseau n’a pas répondu");
    }
    switch (outcome.answer.error) {
    case KeychainAnswer::Error::noBackend:
        return QStringLiteral("aucun trousseau sécurisé n’est disponible sur ce système");
    case KeychainAnswer::Error::accessDenied:
        return QStringLiteral("l’accès au trousseau a été refusé");
    default:
        return QStringLiteral("le trousseau sécurisé du système est indisponible");
    }
}

Failure failureOf(const QString& action, const JobOutcome& outcome) {
    // The store's own words (English, never the secret) help diagnose; the user reads French.
    Log::line(
        QStringLiteral("[CREDENTIAL-STORE] %1: error %2 %3")
            .arg(action)
            .arg(static_cast<int>(outcome.answer.error))
            .arg(outcome.answered ? outcome.answer.errorText : QStringLiteral("(no answer)")));
    return Failure(FailureKind::other, QStringLiteral("%1 : %2.").arg(action, reasonOf(outcome)));
}

bool succeeded(const JobOutcome& outcome) {
    return outcome.answered && outcome.answer.error == KeychainAnswer::Error::none;
}

bool notFound(const JobOutcome& outcome) {
    return outcome.answered && outcome.answer.error == KeychainAnswer::Error::entryNotFound;
}

} // namespace

CredentialStore::CredentialStore(QString service) : _service(std::move(service)) {}

QCoro::Task<std::optional<QString>> CredentialStore::read(QString key) {
    // Named: a braced temporary in a co_await expression is destroyed twice by GCC 12.
    const KeychainJob job{KeychainJob::Kind::read, _service, key, {}};
    const JobOutcome outcome = co_await run(job);
    if (succeeded(outcome)) {
        Log::registerSecret(outcome.answer.value);
        co_return outcome.answer.value;
    }
    if (notFound(outcome)) {
        co_return std::nullopt;
    }
    throw failureOf(QStringLiteral("Impossible de lire le secret dans le trousseau du système"),
                    outcome);
}

QCoro::Task<> CredentialStore::write(QString key, QString value) {
    Log::registerSecret(value);
    const KeychainJob job{KeychainJob::Kind::write, _service, key, value};
    const JobOutcome outcome = co_await run(job);
    if (!succeeded(outcome)) {
        throw failureOf(
            QStringLiteral("Impossible d’enregistrer le secret dans le trousseau du système"),
            outcome);
    }
}

QCoro::Task<> CredentialStore::remove(QString key) {
    const KeychainJob job{KeychainJob::Kind::remove, _service, key, {}};
    const JobOutcome outcome = co_await run(job);
    if (succeeded(outcome) || notFound(outcome)) {
        co_return;
    }
    throw failureOf(QStringLiteral("Impossible de supprimer le secret du trousseau du système"),
                    outcome);
}

} // namespace mirelo
