#include "core/preference_store.h"

#include "core/failure.h"
#include "core/json.h"
#include "core/log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>

namespace mirelo {

// What SQLite reported, with the system's error behind it.
class SqliteError : public std::runtime_error {
public:
    explicit SqliteError(sqlite3* db)
        : std::runtime_error(db ? sqlite3_errmsg(db) : "out of memory"),
          code(db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM),
          systemError(db ? sqlite3_system_errno(db) : 0) {}
    SqliteError(int code, const char* message)
        : std::runtime_error(message), code(code), systemError(0) {}

    // SQLite's own verdict that the file is damaged or no database at all: the only case in
    // which the file is moved aside.
    bool isDamage() const {
        const int primary = code & 0xff;
        return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
    }
    QString describe() const {
        QString text = QString::fromUtf8(what());
        if (systemError != 0) {
            text += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(systemError)));
        }
        return text;
    }

    int code;
    int systemError;
};

namespace {

// Stored next to each value so that a boolean never reads back as an integer.
enum class ValueKind : int { boolean = 1, integer = 2, real = 3, text = 4, textList = 5 };

// Why changes cannot be written, in the person's words.
QString reasonFor(const SqliteError& error, const QString& folder) {
    const int primary = error.code & 0xff;
    const int system = error.systemError;
    bool diskFull = primary == SQLITE_FULL || system == ENOSPC;
#ifdef EDQUOT
    diskFull = diskFull || system == EDQUOT;
#endif
    if (diskFull) {
        return QStringLiteral("le disque est plein");
    }
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        return QStringLiteral("les données sont utilisées par un autre programme");
    }
    if (primary == SQLITE_READONLY || primary == SQLITE_PERM || system == EROFS ||
        system == EACCES || system == EPERM || !QFileInfo(folder).isWritable()) {
        return QStringLiteral("le dossier des données est en lecture seule");
    }
    if (primary == SQLITE_IOERR) {
        return QStringLiteral("le disque signale une erreur de lecture ou d’écriture");
    }
    return QStringLiteral("le fichier des données ne peut pas être ouvert");
}

QString problemMessage(const QString& reason) {
    return QStringLiteral("Impossible d’enregistrer : %1. Tes changements ne seront pas conservés.")
        .arg(reason);
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : _db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &_statement, nullptr) != SQLITE_OK) {
            throw SqliteError(db);
        }
    }
    ~Statement() { sqlite3_finalize(_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bindText(int index, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(_statement, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
    }
    void bindInt(int index, qint64 value) { sqlite3_bind_int64(_statement, index, value); }
    void bindReal(int index, double value) { sqlite3_bind_double(_statement, index, value); }

    // True while rows come; throws on an error.
    bool step() {
        const int result = sqlite3_step(_statement);
        if (result == SQLITE_ROW) {
            return true;
        }
        if (result == SQLITE_DONE) {
            return false;
        }
        throw SqliteError(_db);
    }
    QString columnText(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_statement, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(_statement, column));
    }
    qint64 columnInt(int column) const { return sqlite3_column_int64(_statement, column); }
    double columnReal(int column) const { return sqlite3_column_double(_statement, column); }
    int columnType(int column) const { return sqlite3_column_type(_statement, column); }

private:
    sqlite3* _db;
    sqlite3_stmt* _statement = nullptr;
};

QString encodeTextList(const QStringList& list) {
    Json array = Json::array();
    for (const QString& item : list) {
        array.push_back(stdString(item));
    }
    return qs(array.dump());
}

std::optional<QStringList> decodeTextList(const QString& text) {
    const std::optional<Json> parsed = parseJson(text);
    if (!parsed || !parsed->is_array()) {
        return std::nullopt;
    }
    QStringList list;
    for (const Json& item : *parsed) {
        if (!item.is_string()) {
            return std::nullopt;
        }
        list.append(qs(item.get<std::string>()));
    }
    return list;
}

std::optional<PreferenceValue> readRow(const Statement& row) {
    switch (static_cast<ValueKind>(row.columnInt(1))) {
    case ValueKind::boolean:
        return PreferenceValue(row.columnInt(2) != 0);
    case ValueKind::integer:
        return row.columnType(2) == SQLITE_INTEGER
                   ? std::optional<PreferenceValue>(row.columnInt(2))
                   : std::nullopt;
    case ValueKind::real:
        return PreferenceValue(row.columnReal(2));
    case ValueKind::text:
        return PreferenceValue(row.columnText(2));
    case ValueKind::textList:
        if (auto list = decodeTextList(row.columnText(2))) {
            return PreferenceValue(*list);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

template <typename T> std::optional<T> alternative(const std::optional<PreferenceValue>& value) {
    if (value && std::holds_alternative<T>(*value)) {
        return std::get<T>(*value);
    }
    return std::nullopt;
}

} // namespace

PreferenceStore& PreferenceStore::instance() {
    static PreferenceStore store(
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
        QStringLiteral("/preferences.sqlite"));
    return store;
}

PreferenceStore::PreferenceStore(const QString& path) : _path(path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    _openFirstUsable();
}

PreferenceStore::~PreferenceStore() {
    _close();
}

void PreferenceStore::_openFirstUsable() {
    std::optional<SqliteError> failure;
    try {
        _open(_path, OpenMode::normal);
    } catch (const SqliteError& error) {
        failure = error;
    }
    if (failure && failure->isDamage()) {
        Log::line(QStringLiteral("[STORE] %1 is damaged: %2").arg(_path, failure->describe()));
        _moveDamagedFileAside();
        try {
            _open(_path, OpenMode::normal);
            failure.reset();
        } catch (const SqliteError& error) {
            failure = error;
        }
    }
    const QString folder = QFileInfo(_path).absolutePath();
    if (!failure) {
        if (sqlite3_db_readonly(_db, "main") == 1) {
            Log::line(QStringLiteral("[STORE] %1 can only be read").arg(_path));
            _readOnlyReason = reasonFor(SqliteError(SQLITE_READONLY, "read-only"), folder);
            _setProblem(_readOnlyReason);
        }
        return;
    }

    // Anything but damage leaves the file where it is: it is read as well as it can be.
    const QString reason = reasonFor(*failure, folder);
    Log::line(
        QStringLiteral("[STORE] cannot open %1 for writing: %2").arg(_path, failure->describe()));
    const QFileInfo log(_path + QStringLiteral("-wal"));
    const bool everythingInTheFile = !log.exists() || log.size() == 0;
    const std::pair<OpenMode, const char*> fallbacks[] = {
        {OpenMode::withoutSharedMemory, "without its shared-memory file"},
        {OpenMode::readOnly, "read-only"},
        {OpenMode::immutable, "as an unchanging file"},
    };
    for (const auto& [mode, description] : fallbacks) {
        // An unchanging file is read without its write-ahead log, which must then be empty.
        if (mode == OpenMode::immutable && !everythingInTheFile) {
            continue;
        }
        try {
            _open(_path, mode);
            Log::line(QStringLiteral("[STORE] %1 opened %2").arg(_path, description));
            if (mode != OpenMode::withoutSharedMemory) {
                _readOnlyReason = reason;
            }
            _setProblem(reason);
            return;
        } catch (const SqliteError&) {
        }
    }
    Log::line(
        QStringLiteral("[STORE] %1 left as it is; preferences start empty in memory").arg(_path));
    _open(QStringLiteral(":memory:"), OpenMode::normal);
    _readOnlyReason = reason;
    _setProblem(reason);
}

void PreferenceStore::_open(const QString& path, OpenMode mode) {
    _close();
    _cache.clear();
    QByteArray name = path.toUtf8();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (mode == OpenMode::readOnly) {
        flags = SQLITE_OPEN_READONLY;
    } else if (mode == OpenMode::immutable) {
        flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        name = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
    }
    const int opened = sqlite3_open_v2(name.constData(), &_db, flags, nullptr);
    try {
        if (opened != SQLITE_OK) {
            throw SqliteError(_db);
        }
        sqlite3_busy_timeout(_db, 2000);
        if (mode == OpenMode::withoutSharedMemory) {
            // Set before the first read, the write-ahead log's index is kept in this process's
            // memory instead of a shared file that a full disk cannot make room for.
            _exec("PRAGMA locking_mode=EXCLUSIVE");
        }
        if (mode == OpenMode::normal || mode == OpenMode::withoutSharedMemory) {
            _exec("PRAGMA journal_mode=WAL");
            _exec("PRAGMA synchronous=NORMAL");
            _exec("CREATE TABLE IF NOT EXISTS preferences ("
                  "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)");
        }
        _load();
    } catch (const SqliteError&) {
        _close();
        _cache.clear();
        throw;
    }
}

void PreferenceStore::_close() {
    if (_db) {
        sqlite3_close(_db);
        _db = nullptr;
    }
}

void PreferenceStore::_exec(const char* sql) {
    if (sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw SqliteError(_db);
    }
}

void PreferenceStore::_load() {
    Statement rows(_db, "SELECT key, kind, value FROM preferences ORDER BY rowid");
    while (rows.step()) {
        if (auto value = readRow(rows)) {
            _cache.insert(rows.columnText(0), *value);
        }
    }
}

void PreferenceStore::_moveDamagedFileAside() {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString aside = _path + QStringLiteral(".damaged-") + stamp;
    const bool moved = QFile::rename(_path, aside);
    for (const char* suffix : {"-wal", "-shm"}) {
        QFile::rename(_path + QLatin1String(suffix), aside + QLatin1String(suffix));
    }
    Log::line(moved ? QStringLiteral("[STORE] damaged database moved aside to ") + aside
                    : QStringLiteral("[STORE] damaged database could not be moved: ") + _path);
}

std::optional<PreferenceValue> PreferenceStore::value(const QString& key) const {
    const auto found = _cache.constFind(key);
    if (found == _cache.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

std::optional<bool> PreferenceStore::getBool(const QString& key) const {
    return alternative<bool>(value(key));
}
std::optional<qint64> PreferenceStore::getInt(const QString& key) const {
    return alternative<qint64>(value(key));
}
std::optional<double> PreferenceStore::getReal(const QString& key) const {
    return alternative<double>(value(key));
}
std::optional<QString> PreferenceStore::getText(const QString& key) const {
    return alternative<QString>(value(key));
}
std::optional<QStringList> PreferenceStore::getTextList(const QString& key) const {
    return alternative<QStringList>(value(key));
}

void PreferenceStore::set(const QString& key, const PreferenceValue& value) {
    _refuseWhenReadOnly(QStringLiteral("write of ") + key);
    try {
        Statement upsert(_db, "INSERT INTO preferences (key, kind, value) VALUES (?1, ?2, ?3) "
                              "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, "
                              "value = excluded.value");
        upsert.bindText(1, key);
        std::visit(
            [&upsert](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, bool>) {
                    upsert.bindInt(2, int(ValueKind::boolean));
                    upsert.bindInt(3, v ? 1 : 0);
                } else if constexpr (std::is_same_v<T, qint64>) {
                    upsert.bindInt(2, int(ValueKind::integer));
                    upsert.bindInt(3, v);
                } else if constexpr (std::is_same_v<T, double>) {
                    upsert.bindInt(2, int(ValueKind::real));
                    upsert.bindReal(3, v);
                } else if constexpr (std::is_same_v<T, QString>) {
                    upsert.bindInt(2, int(ValueKind::text));
                    upsert.bindText(3, v);
                } else {
                    upsert.bindInt(2, int(ValueKind::textList));
                    upsert.bindText(3, encodeTextList(v));
                }
            },
            value);
        upsert.step();
    } catch (const SqliteError& error) {
        _writeFailed(QStringLiteral("write of ") + key, error);
    }
    _cache.insert(key, value);
}

void PreferenceStore::remove(const QString& key) {
    _refuseWhenReadOnly(QStringLiteral("removal of ") + key);
    try {
        Statement erase(_db, "DELETE FROM preferences WHERE key = ?1");
        erase.bindText(1, key);
        erase.step();
    } catch (const SqliteError& error) {
        _writeFailed(QStringLiteral("removal of ") + key, error);
    }
    _cache.remove(key);
}

QList<QPair<QString, PreferenceValue>> PreferenceStore::entries() const {
    QList<QPair<QString, PreferenceValue>> result;
    Statement keys(_db, "SELECT key FROM preferences ORDER BY rowid");
    while (keys.step()) {
        const QString key = keys.columnText(0);
        if (const auto found = value(key)) {
            result.append({key, *found});
        }
    }
    return result;
}

void PreferenceStore::runInTransaction(const std::function<void()>& writes) {
    if (_inTransaction) {
        writes();
        return;
    }
    _refuseWhenReadOnly(QStringLiteral("transaction"));
    const QHash<QString, PreferenceValue> before = _cache;
    try {
        _exec("BEGIN IMMEDIATE");
    } catch (const SqliteError& error) {
        _writeFailed(QStringLiteral("start of a transaction"), error);
    }
    _inTransaction = true;
    const auto rollBack = [this, &before] {
        _inTransaction = false;
        sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        _cache = before;
    };
    try {
        writes();
    } catch (...) {
        rollBack();
        throw;
    }
    try {
        _exec("COMMIT");
    } catch (const SqliteError& error) {
        rollBack();
        _writeFailed(QStringLiteral("commit"), error);
    }
    _inTransaction = false;
}

void PreferenceStore::setProblemListener(std::function<void(const QString&)> listener) {
    _problemListener = std::move(listener);
}

void PreferenceStore::_refuseWhenReadOnly(const QString& what) {
    if (_readOnlyReason.isEmpty()) {
        return;
    }
    Log::line(QStringLiteral("[STORE] %1 refused: the database cannot be written").arg(what));
    _setProblem(_readOnlyReason);
    throw Failure(FailureKind::other, _problem);
}

void PreferenceStore::_writeFailed(const QString& what, const SqliteError& error) {
    Log::line(QStringLiteral("[STORE] %1 failed: %2").arg(what, error.describe()));
    _setProblem(reasonFor(error, QFileInfo(_path).absolutePath()));
    throw Failure(FailureKind::other, _problem);
}

void PreferenceStore::_setProblem(const QString& reason) {
    _problem = problemMessage(reason);
    if (_problemListener) {
        _problemListener(_problem);
    }
}

} // namespace mirelo
