#include "core/preference_store.h"

#include "core/failure.h"
#include "core/json.h"
#include "core/log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <sqlite3.h>

namespace mirelo {
namespace {

// Stored next to each value so that a boolean never reads back as an integer.
enum class ValueKind : int { boolean = 1, integer = 2, real = 3, text = 4, textList = 5 };

const QString writeFailedMessage =
    QStringLiteral("Impossible d'enregistrer vos données sur ce poste.");

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : _db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &_statement, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db));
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
        throw std::runtime_error(sqlite3_errmsg(_db));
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
    if (_open(path)) {
        return;
    }
    _moveDamagedFileAside();
    if (_open(path)) {
        return;
    }
    Log::line(QStringLiteral("[STORE] database unusable, keeping preferences in memory: ") + path);
    _open(QStringLiteral(":memory:"));
}

PreferenceStore::~PreferenceStore() {
    _close();
}

bool PreferenceStore::_open(const QString& path) {
    _close();
    _cache.clear();
    if (sqlite3_open_v2(path.toUtf8().constData(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        Log::line(QStringLiteral("[STORE] cannot open %1: %2").arg(path, sqlite3_errmsg(_db)));
        _close();
        return false;
    }
    try {
        sqlite3_busy_timeout(_db, 2000);
        _exec("PRAGMA journal_mode=WAL");
        _exec("PRAGMA synchronous=NORMAL");
        _exec("CREATE TABLE IF NOT EXISTS preferences ("
              "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)");
        _load();
        return true;
    } catch (const std::exception& error) {
        Log::line(QStringLiteral("[STORE] cannot read %1: %2").arg(path, error.what()));
        _close();
        return false;
    }
}

void PreferenceStore::_close() {
    if (_db) {
        sqlite3_close(_db);
        _db = nullptr;
    }
}

void PreferenceStore::_exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(message);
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
    } catch (const std::exception& error) {
        Log::line(QStringLiteral("[STORE] write of %1 failed: %2").arg(key, error.what()));
        throw Failure(FailureKind::other, writeFailedMessage);
    }
    _cache.insert(key, value);
}

void PreferenceStore::remove(const QString& key) {
    try {
        Statement erase(_db, "DELETE FROM preferences WHERE key = ?1");
        erase.bindText(1, key);
        erase.step();
    } catch (const std::exception& error) {
        Log::line(QStringLiteral("[STORE] removal of %1 failed: %2").arg(key, error.what()));
        throw Failure(FailureKind::other, writeFailedMessage);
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
    const QHash<QString, PreferenceValue> before = _cache;
    try {
        _exec("BEGIN IMMEDIATE");
    } catch (const std::exception& error) {
        Log::line(QStringLiteral("[STORE] cannot start a transaction: ") + error.what());
        throw Failure(FailureKind::other, writeFailedMessage);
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
    } catch (const std::exception& error) {
        rollBack();
        Log::line(QStringLiteral("[STORE] commit failed: ") + error.what());
        throw Failure(FailureKind::other, writeFailedMessage);
    }
    _inTransaction = false;
}

} // namespace mirelo
