#include "services/google/keychain_job.h"

#include "core/log.h"

#ifdef MIRELO_KEYCHAIN_MODULE
#include <QFileInfo>
#include <QLibrary>
#include <dlfcn.h>
#endif

extern "C" void mireloStartKeychainJob(const mirelo::KeychainJob& request, QObject* context,
                                       const mirelo::KeychainAnswerHandler& done);

namespace mirelo {
namespace {

using Starter = decltype(&mireloStartKeychainJob);

#ifdef MIRELO_KEYCHAIN_MODULE
// The module sits beside this library, in the build as once installed.
Starter loadStarter() {
    Dl_info self{};
    dladdr(reinterpret_cast<void*>(&startKeychainJob), &self);
    QLibrary module(QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath() +
                    QStringLiteral("/" MIRELO_KEYCHAIN_MODULE));
    const auto starter = reinterpret_cast<Starter>(module.resolve("mireloStartKeychainJob"));
    if (!starter) {
        Log::line(QStringLiteral("[CREDENTIAL-STORE] cannot load %1: %2")
                      .arg(module.fileName(), module.errorString()));
    }
    return starter;
}
#else
Starter loadStarter() {
    return &mireloStartKeychainJob;
}
#endif

} // namespace

void startKeychainJob(const KeychainJob& job, QObject* context, KeychainAnswerHandler done) {
    static const Starter starter = loadStarter();
    if (!starter) {
        KeychainAnswer answer;
        answer.error = KeychainAnswer::Error::noBackend;
        answer.errorText = QStringLiteral("the credential store's module could not be loaded");
        done(answer);
        return;
    }
    starter(job, context, done);
}

} // namespace mirelo
