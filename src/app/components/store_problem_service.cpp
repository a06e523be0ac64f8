#include "components/store_problem_service.h"

#include "core/preference_store.h"

#include <QQmlEngine>

namespace mirelo {

StoreProblemService& StoreProblemService::instance() {
    static StoreProblemService service(PreferenceStore::instance(), nullptr);
    return service;
}

StoreProblemService* StoreProblemService::create(QQmlEngine*, QJSEngine*) {
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

StoreProblemService::StoreProblemService(PreferenceStore& store, QObject* parent)
    : QObject(parent), _store(store), _storeProblem(store.problem()) {
    _store.setProblemListener([this](const QString& problem) { _show(problem); });
}

StoreProblemService::~StoreProblemService() {
    _store.setProblemListener({});
}

void StoreProblemService::dismiss() {
    _show(QString());
}

void StoreProblemService::_show(const QString& problem) {
    if (_storeProblem != problem) {
        _storeProblem = problem;
        emit storeProblemChanged();
    }
}

} // namespace mirelo
