#pragma once

#include "core/preference_store.h"

#include <QTemporaryDir>
#include <memory>

namespace mirelo::test {

// A preference store in a fresh folder on disk that can be closed and opened again, to prove
// that what was written really persists.
class TempStore {
public:
    TempStore() { reopen(); }

    PreferenceStore& operator*() { return *_store; }
    PreferenceStore* operator->() { return _store.get(); }

    PreferenceStore& reopen() {
        _store.reset();
        _store = std::make_unique<PreferenceStore>(path());
        return *_store;
    }

    QString path() const { return _folder.filePath(QStringLiteral("preferences.sqlite")); }
    QString folder() const { return _folder.path(); }

private:
    QTemporaryDir _folder;
    std::unique_ptr<PreferenceStore> _store;
};

} // namespace mirelo::test
