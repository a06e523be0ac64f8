#pragma once

#include <QString>
#include <sqlite3.h>
#include <stdexcept>

namespace mirelo::test {

// Holds the write lock of a preference database from a second connection, so that every
// write of the store fails (after the store's own busy wait) while reads keep working.
class StoreWriteLock {
public:
    explicit StoreWriteLock(const QString& path) {
        if (sqlite3_open(path.toUtf8().constData(), &_db) != SQLITE_OK ||
            sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close(_db);
            throw std::runtime_error("cannot lock the preference database");
        }
    }
    ~StoreWriteLock() {
        sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(_db);
    }
    StoreWriteLock(const StoreWriteLock&) = delete;
    StoreWriteLock& operator=(const StoreWriteLock&) = delete;

private:
    sqlite3* _db = nullptr;
};

} // namespace mirelo::test
