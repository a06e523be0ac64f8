#pragma once

#include "services/store/memory_backup_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace mirelo {

class SnackMessageService;

// The memory panel of the settings page: exports the memory to a file and imports one, asking
// its questions through the view's dialogs. One export or import at a time: each starts with a
// request that opens a file dialog, and each answer of a dialog moves it one step on. Files are
// read, parsed and written off the UI thread; the store is written on it, in one transaction.
class MemoryTransferSettingsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // Under the panel's title: the number of memory entries once counted.
    Q_PROPERTY(QString countText READ countText NOTIFY countChanged)
    // The file chosen for import, for the mode dialog.
    Q_PROPERTY(QString candidateSource READ candidateSource NOTIFY candidateChanged)
    Q_PROPERTY(QString candidateExportDate READ candidateExportDate NOTIFY candidateChanged)
    Q_PROPERTY(QString candidateCount READ candidateCount NOTIFY candidateChanged)
    // Where the file dialogs open: the person's documents folder, or home without one.
    Q_PROPERTY(QUrl startFolder READ startFolder CONSTANT)

public:
    // The process's memory service and snack messages.
    explicit MemoryTransferSettingsState(QObject* parent = nullptr);
    MemoryTransferSettingsState(MemoryBackupService& memory, SnackMessageService& snacks,
                                QObject* parent = nullptr);

    bool busy() const { return _step != Step::idle; }
    QString countText() const;
    QString candidateSource() const;
    QString candidateExportDate() const;
    QString candidateCount() const;
    std::optional<int> count() const { return _count; }
    static QUrl startFolder();

    // "Exporter la mémoire": asks for the file with saveFileRequested. Ignored while busy.
    Q_INVOKABLE void requestExport();
    // The save dialog's file; an empty one cancels. A name without extension gets ".json".
    Q_INVOKABLE void chooseExportFile(const QUrl& file);
    // "Importer une mémoire": asks for the file with openFileRequested. Ignored while busy.
    Q_INVOKABLE void requestImport();
    // The open dialog's file, read and checked; then the mode is asked with importModeRequested.
    Q_INVOKABLE void inspectImportFile(const QUrl& file);
    // "merge" imports at once, "replace" asks first with replaceConfirmationRequested; anything
    // else (the dialog dismissed, "Annuler") ends the import.
    Q_INVOKABLE void chooseImportMode(const QString& mode);
    Q_INVOKABLE void answerReplace(bool confirmed);
    // A file dialog closed without a file.
    Q_INVOKABLE void cancel();
    // Counts the memory entries again: the library and the settings add entries as they go.
    Q_INVOKABLE void refreshCount();

    // "Windows", "Android", "Linux", "macOS", or the name exactly as the file gave it.
    static QString _platformLabel(const QString& platform);
    // DD/MM/YYYY HH:mm in local time, or "Date inconnue".
    static QString _exportDateText(const std::optional<QDateTime>& exportedAtUtc);

signals:
    void busyChanged();
    void countChanged();
    void candidateChanged();
    // Open the save dialog offering `file` ("Mirelo_Memory_2025-03-01_18-04.json" in the start
    // folder); answer with chooseExportFile, or cancel.
    void saveFileRequested(const QUrl& file);
    // Open the open dialog; answer with inspectImportFile, or cancel.
    void openFileRequested();
    // Show the mode dialog for the candidate; answer with chooseImportMode.
    void importModeRequested();
    // Ask before the local memory is replaced; answer with answerReplace.
    void replaceConfirmationRequested();
    // The import has ended: show the result dialog with `text`.
    void importFinished(const QString& text);
    // Show the error dialog.
    void failed(const QString& title, const QString& message);

private:
    enum class Step {
        idle,
        choosingExportFile,
        exporting,
        choosingImportFile,
        reading,
        choosingMode,
        confirmingReplace,
        importing,
    };

    void _setStep(Step step);
    void _finish();
    QCoro::Task<> _export(QString path);
    QCoro::Task<> _read(QString path);
    void _import(MemoryImportMode mode);

    MemoryBackupService& _memory;
    SnackMessageService& _snacks;
    Step _step = Step::idle;
    std::optional<int> _count;
    std::optional<MemoryImportCandidate> _candidate;
};

} // namespace mirelo
