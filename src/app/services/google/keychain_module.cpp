// The part of the credential store that talks to QtKeychain: a module of its own, loaded by
// keychain_job.cpp on first use (linked in directly where modules are not used).
#include "services/google/keychain_job.h"

#include <QObject>
#include <qt6keychain/keychain.h>

namespace {

mirelo::KeychainAnswer::Error errorOf(QKeychain::Error error) {
    using Error = mirelo::KeychainAnswer::Error;
    switch (error) {
    case QKeychain::NoError:
        return Error::none;
    case QKeychain::EntryNotFound:
        return Error::entryNotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return Error::noBackend;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return Error::accessDenied;
    default:
        return Error::other;
    }
}

QKeychain::Job* makeJob(const mirelo::KeychainJob& job) {
    switch (job.kind) {
    case mirelo::KeychainJob::Kind::read: {
        auto* read = new QKeychain::ReadPasswordJob(job.service);
        read->setKey(job.key);
        return read;
    }
    case mirelo::KeychainJob::Kind::write: {
        auto* write = new QKeychain::WritePasswordJob(job.service);
        write->setKey(job.key);
        write->setTextData(job.value);
        return write;
    }
    case mirelo::KeychainJob::Kind::remove: {
        auto* remove = new QKeychain::DeletePasswordJob(job.service);
        remove->setKey(job.key);
        return remove;
    }
    }
    return nullptr;
}

} // namespace

// The job deletes itself once finished. It may finish inside start() (no backend at all) or
// later from the event loop.
extern "C" Q_DECL_EXPORT void mireloStartKeychainJob(const mirelo::KeychainJob& request,
                                                     QObject* context,
                                                     const mirelo::KeychainAnswerHandler& done) {
    QKeychain::Job* job = makeJob(request);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, context, [done, job] {
        mirelo::KeychainAnswer answer;
        answer.error = errorOf(job->error());
        answer.errorText = job->errorString();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(job)) {
            answer.value = read->textData();
        }
        done(answer);
    });
    job->start();
}
