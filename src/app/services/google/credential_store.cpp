#include "services/google/credential_store.h"

#include "core/failure.h"
#include "core/first_event_wait.h"
#include "core/log.h"

#include <qt6keychain/keychain.h>

namespace mirelo {
namespace {

struct JobOutcome {
    bool answered = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorText;
    QString value;
};

// Runs one QtKeychain job to its end; the job deletes itself once finished. A job may finish
// inside start() (no backend at all) or later from the event loop: PendingWait covers both.
template <typename JobType> QCoro::Task<JobOutcome> run(JobType* job) {
    job->setInsecureFallback(false);
    PendingWait wait(CredentialStore::answerLimit);
    JobOutcome outcome;
    QObject::connect(job, &QKeychain::Job::finished, &wait, [&wait, &outcome, job] {
        outcome.error = job->error();
        outcome.errorText = job->errorString();
        if constexpr (std::is_same_v<JobType, QKeychain::ReadPasswordJob>) {
            outcome.value = job->textData();
        }
        wait.finish(true);
    });
    job->start();
    outcome.answered = co_await wait;
    co_return outcome;
}

QString reasonOf(const JobOutcome& outcome) {
    if (!outcome.answered) {
        return QStringLiteral("le trousseau n’a pas répondu");
    }
    switch (outcome.error) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return QStringLiteral("aucun trousseau sécurisé n’est disponible sur ce système");
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return QStringLiteral("l’accès au trousseau a été refusé");
    default:
        return QStringLiteral("le trousseau sécurisé du système est indisponible");
    }
}

Failure failureOf(const QString& action, const JobOutcome& outcome) {
    // The store's own words (English, never the secret) help diagnose; the user reads French.
    Log::line(QStringLiteral("[CREDENTIAL-STORE] %1: error %2 %3")
                  .arg(action)
                  .arg(static_cast<int>(outcome.error))
                  .arg(outcome.answered ? outcome.errorText : QStringLiteral("(no answer)")));
    return Failure(FailureKind::other, QStringLiteral("%1 : %2.").arg(action, reasonOf(outcome)));
}

} // namespace

CredentialStore::CredentialStore(QString service) : _service(std::move(service)) {}

QCoro::Task<std::optional<QString>> CredentialStore::read(QString key) {
    auto* job = new QKeychain::ReadPasswordJob(_service);
    job->setKey(key);
    const JobOutcome outcome = co_await run(job);
    if (outcome.answered && outcome.error == QKeychain::NoError) {
        Log::registerSecret(outcome.value);
        co_return outcome.value;
    }
    if (outcome.answered && outcome.error == QKeychain::EntryNotFound) {
        co_return std::nullopt;
    }
    throw failureOf(QStringLiteral("Impossible de lire le secret dans le trousseau du système"),
                    outcome);
}

QCoro::Task<> CredentialStore::write(QString key, QString value) {
    Log::registerSecret(value);
    auto* job = new QKeychain::WritePasswordJob(_service);
    job->setKey(key);
    job->setTextData(value);
    const JobOutcome outcome = co_await run(job);
    if (!outcome.answered || outcome.error != QKeychain::NoError) {
        throw failureOf(
            QStringLiteral("Impossible d’enregistrer le secret dans le trousseau du système"),
            outcome);
    }
}

QCoro::Task<> CredentialStore::remove(QString key) {
    auto* job = new QKeychain::DeletePasswordJob(_service);
    job->setKey(key);
    const JobOutcome outcome = co_await run(job);
    if (outcome.answered &&
        (outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound)) {
        co_return;
    }
    throw failureOf(QStringLiteral("Impossible de supprimer le secret du trousseau du système"),
                    outcome);
}

} // namespace mirelo
