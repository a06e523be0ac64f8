#include "memory_commands.h"

#include "core/failure.h"
#include "core/json.h"
#include "core/preference_store.h"
#include "core/running_instance.h"
#include "services/store/memory_backup_service.h"

#include <QFileInfo>
#include <iostream>
#include <memory>

namespace mirelo::cli {
namespace {

constexpr const char* usageText =
    "memory export FICHIER [--database BASE] | memory import FICHIER --merge|--replace "
    "[--database BASE]";

struct MemoryOptions {
    QString action;
    QString file;
    std::optional<MemoryImportMode> mode;
    QString database;
};

std::optional<MemoryOptions> readOptions(const QStringList& arguments) {
    MemoryOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        if (word == QStringLiteral("--database") && i + 1 < arguments.size()) {
            options.database = arguments[++i];
        } else if (word == QStringLiteral("--merge") && !options.mode) {
            options.mode = MemoryImportMode::merge;
        } else if (word == QStringLiteral("--replace") && !options.mode) {
            options.mode = MemoryImportMode::replace;
        } else if (word.startsWith(QLatin1Char('-'))) {
            return std::nullopt;
        } else if (options.action.isEmpty()) {
            options.action = word;
        } else if (options.file.isEmpty()) {
            options.file = word;
        } else {
            return std::nullopt;
        }
    }
    const bool exporting = options.action == QStringLiteral("export") && !options.mode;
    const bool importing = options.action == QStringLiteral("import") && options.mode;
    if ((!exporting && !importing) || options.file.isEmpty()) {
        return std::nullopt;
    }
    return options;
}

// The application's database, or the one named by --database, which must exist.
PreferenceStore* openStore(const MemoryOptions& options, std::unique_ptr<PreferenceStore>& owned) {
    if (options.database.isEmpty()) {
        // The window keeps the memory in its own services and would write over an import.
        if (options.mode && isMireloWindowRunning()) {
            throw Failure(FailureKind::other,
                          QStringLiteral("Mirelo est ouvert : ferme sa fenêtre avant d’importer "
                                         "une mémoire."));
        }
        return &PreferenceStore::instance();
    }
    if (!QFileInfo(options.database).isFile()) {
        std::cerr << "Base introuvable : " << options.database.toStdString() << '\n';
        return nullptr;
    }
    owned = std::make_unique<PreferenceStore>(options.database);
    return owned.get();
}

int run(const MemoryOptions& options) {
    std::unique_ptr<PreferenceStore> owned;
    PreferenceStore* store = openStore(options, owned);
    if (!store) {
        return exitUsage;
    }
    MemoryBackupService memory(*store);
    OrderedJson line;
    if (!options.mode) {
        const MemoryExportResult result = memory.exportToFile(options.file);
        line["exported"] = result.entryCount;
        line["file"] = stdString(options.file);
    } else {
        const MemoryImportCandidate candidate =
            MemoryBackupService::readMemoryBackupFile(options.file);
        const MemoryImportResult result = memory.importMemory(candidate, *options.mode);
        line["imported"] = result.entryCount;
        line["mode"] = *options.mode == MemoryImportMode::merge ? "merge" : "replace";
        line["sourcePlatform"] = stdString(candidate.sourcePlatform);
        line["exportedAtUtc"] =
            candidate.exportedAtUtc
                ? OrderedJson(stdString(MemoryBackupService::_isoUtc(*candidate.exportedAtUtc)))
                : OrderedJson(nullptr);
    }
    printJsonLine(line.dump());
    return exitFound;
}

} // namespace

QList<CliCommand> memoryCommands() {
    return {{QStringLiteral("memory"), QString::fromLatin1(usageText).section(' ', 1),
             CliCommand::argumentsAndOptions, [](QStringList arguments) -> QCoro::Task<int> {
                 const auto options = readOptions(arguments);
                 if (!options) {
                     std::cerr << "Arguments invalides. Utilisation : mirelo-cli " << usageText
                               << '\n';
                     co_return exitUsage;
                 }
                 co_return run(*options);
             }}};
}

} // namespace mirelo::cli
