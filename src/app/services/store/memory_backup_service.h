#pragma once

#include "core/preference_store.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

namespace mirelo {

enum class MemoryImportMode { merge, replace };

struct MemoryExportResult {
    int entryCount = 0;
};

// A backup file read and checked, not yet imported.
struct MemoryImportCandidate {
    QString sourcePlatform;
    std::optional<QDateTime> exportedAtUtc;
    // In file order.
    QList<QPair<QString, PreferenceValue>> preferences;
    int entryCount = 0;
};

struct MemoryImportResult {
    int entryCount = 0;
};

// What one export writes, taken from the store: encoding and writing it may then run on
// another thread.
struct MemoryExportSnapshot {
    // In the store's order.
    QList<QPair<QString, PreferenceValue>> preferences;
    QString deviceId;
    QDateTime exportedAtUtc;
    QString platform;
};

// Moves what Mirelo learned about its user (history, favourites, positions, counts, hidden
// channels, interests, recommendations' memory and two behavioural settings) between
// installations as a versioned JSON file. Settings of one machine and anything about the Google
// account never enter the file.
class MemoryBackupService {
public:
    using Clock = std::function<QDateTime()>;

    static constexpr const char* format = "mirelo-memory";
    static constexpr int schemaVersion = 1;
    // Far above any real memory; a larger file is refused before it is read.
    static constexpr qint64 maximumFileBytes = 256LL * 1024 * 1024;

    static MemoryBackupService& instance();
    explicit MemoryBackupService(PreferenceStore& store,
                                 Clock clock = &QDateTime::currentDateTimeUtc,
                                 QString platform = currentPlatform());

    // "windows", "linux", "macos": the platform this build runs on, in lower case.
    static QString currentPlatform();

    int memoryEntryCount() const;

    // The memory entries now, the device identifier created on the first export.
    MemoryExportSnapshot exportSnapshot();
    static QByteArray encodeExport(const MemoryExportSnapshot& snapshot);
    // Writes the backup to `path` through a temporary file renamed into place, so a failed
    // export never leaves a truncated file under that name. Throws a Failure. Touches no
    // service: runs on any thread.
    static MemoryExportResult writeExport(const MemoryExportSnapshot& snapshot,
                                          const QString& path);

    QByteArray exportBytes() { return encodeExport(exportSnapshot()); }
    MemoryExportResult exportToFile(const QString& path) {
        return writeExport(exportSnapshot(), path);
    }
    // "Mirelo_Memory_2025-03-01_18-04": the name the save dialog offers, without extension.
    QString offeredFileName() const;

    // Reads and checks a backup; throws a Failure with the message the person reads. Nothing
    // is written.
    static MemoryImportCandidate readMemoryBackup(const QByteArray& bytes);
    static MemoryImportCandidate readMemoryBackupFile(const QString& path);

    // All or nothing: the whole import, the removal of replace mode included, is one store
    // transaction.
    MemoryImportResult importMemory(const MemoryImportCandidate& candidate, MemoryImportMode mode);

    static bool _isMemoryKey(const QString& key);
    static QString _fileTimestamp(const QDateTime& utcTime);
    static QString _isoUtc(const QDateTime& utcTime);
    QString _getOrCreateDeviceId();

private:
    PreferenceStore& _store;
    Clock _clock;
    QString _platform;
};

} // namespace mirelo
