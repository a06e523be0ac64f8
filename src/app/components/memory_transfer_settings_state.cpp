#include "components/memory_transfer_settings_state.h"

#include "app_services.h"
#include "components/snack_message_service.h"
#include "core/detached_task.h"
#include "core/worker_thread.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

using namespace std::chrono_literals;

namespace mirelo {
namespace {

const QString exportFailureTitle = QStringLiteral("Export impossible");
const QString importFailureTitle = QStringLiteral("Import impossible");

// Sets made by tests for other screens may leave these services out: the page is built in the
// background whichever screen a test drives.
MemoryBackupService& setMemory() {
    MemoryBackupService* memory = AppServices::instance().set().memoryBackup;
    return memory ? *memory : MemoryBackupService::instance();
}

SnackMessageService& setSnacks() {
    SnackMessageService* snacks = AppServices::instance().snacks();
    return snacks ? *snacks : SnackMessageService::instance();
}

} // namespace

MemoryTransferSettingsState::MemoryTransferSettingsState(QObject* parent)
    : MemoryTransferSettingsState(setMemory(), setSnacks(), parent) {}

MemoryTransferSettingsState::MemoryTransferSettingsState(MemoryBackupService& memory,
                                                         SnackMessageService& snacks,
                                                         QObject* parent)
    : QObject(parent), _memory(memory), _snacks(snacks) {
    refreshCount();
}

QString MemoryTransferSettingsState::countText() const {
    return _count ? QStringLiteral("%1 bloc(s) de mémoire transférable(s)").arg(*_count)
                  : QStringLiteral("Mémoire locale de ton profil utilisateur");
}

QString MemoryTransferSettingsState::candidateSource() const {
    return _candidate
               ? QStringLiteral("Source : %1").arg(_platformLabel(_candidate->sourcePlatform))
               : QString();
}

QString MemoryTransferSettingsState::candidateExportDate() const {
    return _candidate
               ? QStringLiteral("Export : %1").arg(_exportDateText(_candidate->exportedAtUtc))
               : QString();
}

QString MemoryTransferSettingsState::candidateCount() const {
    return _candidate ? QStringLiteral("%1 bloc(s) de mémoire").arg(_candidate->entryCount)
                      : QString();
}

QUrl MemoryTransferSettingsState::startFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QUrl::fromLocalFile(QFileInfo(documents).isDir() ? documents : QDir::homePath());
}

void MemoryTransferSettingsState::requestExport() {
    if (busy()) {
        return;
    }
    _setStep(Step::choosingExportFile);
    emit saveFileRequested(
        QUrl::fromLocalFile(QDir(startFolder().toLocalFile())
                                .filePath(_memory.offeredFileName() + QStringLiteral(".json"))));
}

void MemoryTransferSettingsState::chooseExportFile(const QUrl& file) {
    if (_step != Step::choosingExportFile) {
        return;
    }
    QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    if (path.trimmed().isEmpty()) {
        _finish();
        return;
    }
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".json");
    }
    _setStep(Step::exporting);
    detached(_export(path), this, QStringLiteral("Export de la mémoire"));
}

QCoro::Task<> MemoryTransferSettingsState::_export(QString path) {
    QPointer<MemoryTransferSettingsState> self(this);
    try {
        const MemoryExportSnapshot snapshot = _memory.exportSnapshot();
        // Named: GCC 12 may destroy twice a temporary with a destructor in a co_await.
        auto write = [snapshot, path] { return MemoryBackupService::writeExport(snapshot, path); };
        const MemoryExportResult result = co_await onWorkerThread(std::move(write));
        if (!self) {
            co_return;
        }
        _snacks.show(QStringLiteral("Mémoire exportée : %1 bloc(s).").arg(result.entryCount), 3s);
    } catch (const std::exception& error) {
        if (!self) {
            co_return;
        }
        emit failed(exportFailureTitle, describeError(error));
    }
    refreshCount();
    _finish();
}

void MemoryTransferSettingsState::requestImport() {
    if (busy()) {
        return;
    }
    _setStep(Step::choosingImportFile);
    emit openFileRequested();
}

void MemoryTransferSettingsState::inspectImportFile(const QUrl& file) {
    if (_step != Step::choosingImportFile) {
        return;
    }
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    if (path.trimmed().isEmpty()) {
        _finish();
        return;
    }
    _setStep(Step::reading);
    detached(_read(path), this, QStringLiteral("Lecture de la sauvegarde"));
}

QCoro::Task<> MemoryTransferSettingsState::_read(QString path) {
    QPointer<MemoryTransferSettingsState> self(this);
    try {
        // Named: GCC 12 may destroy twice a temporary with a destructor in a co_await.
        auto read = [path] { return MemoryBackupService::readMemoryBackupFile(path); };
        MemoryImportCandidate candidate = co_await onWorkerThread(std::move(read));
        if (!self) {
            co_return;
        }
        _candidate = std::move(candidate);
        emit candidateChanged();
        _setStep(Step::choosingMode);
        emit importModeRequested();
    } catch (const std::exception& error) {
        if (!self) {
            co_return;
        }
        emit failed(importFailureTitle, describeError(error));
        _finish();
    }
}

void MemoryTransferSettingsState::chooseImportMode(const QString& mode) {
    if (_step != Step::choosingMode) {
        return;
    }
    if (mode == QLatin1String("merge")) {
        _import(MemoryImportMode::merge);
    } else if (mode == QLatin1String("replace")) {
        _setStep(Step::confirmingReplace);
        emit replaceConfirmationRequested();
    } else {
        _finish();
    }
}

void MemoryTransferSettingsState::answerReplace(bool confirmed) {
    if (_step != Step::confirmingReplace) {
        return;
    }
    if (confirmed) {
        _import(MemoryImportMode::replace);
    } else {
        _finish();
    }
}

void MemoryTransferSettingsState::_import(MemoryImportMode mode) {
    _setStep(Step::importing);
    try {
        const MemoryImportResult result = _memory.importMemory(*_candidate, mode);
        refreshCount();
        emit importFinished(
            QStringLiteral("%1 bloc(s) de mémoire ont été importés.\n\nFerme complètement puis "
                           "rouvre Mirelo pour que l’historique, les favoris et le Radar "
                           "rechargent la nouvelle mémoire.")
                .arg(result.entryCount));
    } catch (const std::exception& error) {
        emit failed(importFailureTitle, describeError(error));
    }
    _finish();
}

void MemoryTransferSettingsState::cancel() {
    if (_step == Step::choosingExportFile || _step == Step::choosingImportFile) {
        _finish();
    }
}

void MemoryTransferSettingsState::_setStep(Step step) {
    const bool wasBusy = busy();
    _step = step;
    if (wasBusy != busy()) {
        emit busyChanged();
    }
}

void MemoryTransferSettingsState::_finish() {
    if (_candidate) {
        _candidate.reset();
        emit candidateChanged();
    }
    _setStep(Step::idle);
}

void MemoryTransferSettingsState::refreshCount() {
    const int count = _memory.memoryEntryCount();
    if (_count != count) {
        _count = count;
        emit countChanged();
    }
}

QString MemoryTransferSettingsState::_platformLabel(const QString& platform) {
    const QString lower = platform.toLower();
    if (lower == QLatin1String("windows")) {
        return QStringLiteral("Windows");
    }
    if (lower == QLatin1String("android")) {
        return QStringLiteral("Android");
    }
    if (lower == QLatin1String("linux")) {
        return QStringLiteral("Linux");
    }
    if (lower == QLatin1String("macos")) {
        return QStringLiteral("macOS");
    }
    return platform;
}

QString
MemoryTransferSettingsState::_exportDateText(const std::optional<QDateTime>& exportedAtUtc) {
    if (!exportedAtUtc) {
        return QStringLiteral("Date inconnue");
    }
    return exportedAtUtc->toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

} // namespace mirelo
