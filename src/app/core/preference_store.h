#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <variant>

struct sqlite3;

namespace mirelo {

class SqliteError;

using PreferenceValue = std::variant<bool, qint64, double, QString, QStringList>;

// The one key-value store of personal data and settings: an SQLite table read once into memory,
// written through on every change. Reads never touch the disk. A write that fails throws a
// Failure carrying problem() after the memory copy is left as it was.
class PreferenceStore {
public:
    // The process-wide store in the user's application-data folder.
    static PreferenceStore& instance();

    // Opens (or creates) the database at `path`. Only a file SQLite finds damaged or not to be
    // a database at all is moved aside (never deleted) and a fresh one started. Any other
    // failure (full disk, read-only folder, lock, input/output error) leaves the file where it
    // is: it is read without the shared-memory file, or read-only, or, failing all, the store
    // starts empty in memory; writes then fail and problem() says why.
    explicit PreferenceStore(const QString& path);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    std::optional<PreferenceValue> value(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getReal(const QString& key) const;
    std::optional<QString> getText(const QString& key) const;
    std::optional<QStringList> getTextList(const QString& key) const;

    void set(const QString& key, const PreferenceValue& value);
    void setBool(const QString& key, bool value) { set(key, value); }
    void setInt(const QString& key, qint64 value) { set(key, value); }
    void setReal(const QString& key, double value) { set(key, value); }
    void setText(const QString& key, const QString& value) { set(key, value); }
    void setTextList(const QString& key, const QStringList& value) { set(key, value); }
    void remove(const QString& key);

    // Every entry, in the order the keys were first written.
    QList<QPair<QString, PreferenceValue>> entries() const;

    // Runs `writes` as one transaction: all of them land, or none (and the memory copy is
    // restored) when `writes` throws or the commit fails.
    void runInTransaction(const std::function<void()>& writes);

    // For the person: "Impossible d’enregistrer : {reason}. Tes changements ne seront pas
    // conservés." once the store could not be opened for writing or a write has failed; empty
    // while every change is kept.
    const QString& problem() const { return _problem; }
    // Called with problem() each time a change could not be written.
    void setProblemListener(std::function<void(const QString&)> listener);

private:
    enum class OpenMode { normal, withoutSharedMemory, readOnly, immutable };

    void _open(const QString& path, OpenMode mode);
    void _openFirstUsable();
    void _close();
    void _exec(const char* sql);
    void _load();
    void _moveDamagedFileAside();
    void _refuseWhenReadOnly(const QString& what);
    [[noreturn]] void _writeFailed(const QString& what, const SqliteError& error);
    void _setProblem(const QString& reason);

    QString _path;
    sqlite3* _db = nullptr;
    QHash<QString, PreferenceValue> _cache;
    bool _inTransaction = false;
    // Set when the file could only be opened for reading (or not at all): why writes fail.
    QString _readOnlyReason;
    QString _problem;
    std::function<void(const QString&)> _problemListener;
};

// Settings read back from the store: `target` takes `stored` only when it is one of `allowed`,
// and keeps its default otherwise.
template <typename Stored, typename Allowed, typename Target>
void loadAllowed(const std::optional<Stored>& stored, const Allowed& allowed, Target& target) {
    if (stored && allowed.contains(*stored)) {
        target = static_cast<Target>(*stored);
    }
}

} // namespace mirelo
