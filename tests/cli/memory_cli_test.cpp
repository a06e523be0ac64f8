#include "core/json.h"
#include "core/preference_store.h"
#include "services/store/memory_backup_service.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace mirelo;

namespace {

struct CliRun {
    int exitCode = -1;
    QString output;
    QString errors;
};

CliRun runCli(const QStringList& arguments) {
    QProcess cli;
    cli.start(QStringLiteral(MIRELO_CLI), arguments);
    EXPECT_TRUE(cli.waitForFinished(60000));
    return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
            QString::fromUtf8(cli.readAllStandardError())};
}

QStringList memoryKeysOf(const QString& database) {
    PreferenceStore store(database);
    QStringList keys;
    for (const auto& [key, value] : store.entries()) {
        if (MemoryBackupService::_isMemoryKey(key)) {
            keys << key;
        }
    }
    keys.sort();
    return keys;
}

} // namespace

TEST(MemoryCli, ExportsAndImportsADatabaseAndPrintsTheCounts) {
    QTemporaryDir folder;
    const QString source = folder.filePath("source.sqlite");
    const QString target = folder.filePath("target.sqlite");
    {
        PreferenceStore store(source);
        store.setText("mirelo.history.v1", "[]");
        store.setText("mirelo.radar.dismissed.v1", "{}");
        store.setText("mirelo.google.desktop_client_id.v1", "client");
        PreferenceStore other(target);
        other.setText("mirelo.favorites.v1", "[]");
    }
    const QString file = folder.filePath("memoire.json");

    const CliRun exported = runCli({"memory", "export", file, "--database", source});
    EXPECT_EQ(exported.exitCode, 0) << exported.errors.toStdString();
    EXPECT_EQ(exported.output.trimmed(), QStringLiteral(R"({"exported":2,"file":"%1"})").arg(file));

    const CliRun merged = runCli({"memory", "import", file, "--merge", "--database", target});
    EXPECT_EQ(merged.exitCode, 0) << merged.errors.toStdString();
    EXPECT_TRUE(
        merged.output.startsWith(R"({"imported":2,"mode":"merge","sourcePlatform":"linux")"))
        << merged.output.toStdString();
    EXPECT_EQ(memoryKeysOf(target), (QStringList{"mirelo.favorites.v1", "mirelo.history.v1",
                                                 "mirelo.radar.dismissed.v1"}));

    EXPECT_EQ(runCli({"memory", "import", file, "--replace", "--database", target}).exitCode, 0);
    EXPECT_EQ(memoryKeysOf(target),
              (QStringList{"mirelo.history.v1", "mirelo.radar.dismissed.v1"}));
}

TEST(MemoryCli, WrongCommandLinesAndUnusableFilesAreRefused) {
    QTemporaryDir folder;
    const QString database = folder.filePath("store.sqlite");
    { PreferenceStore store(database); }
    QFile notABackup(folder.filePath("autre.json"));
    ASSERT_TRUE(notABackup.open(QIODevice::WriteOnly));
    notABackup.write(R"({"format": "autre"})");
    notABackup.close();

    struct Case {
        QStringList arguments;
        int exitCode;
        QString message;
    };
    const QList<Case> cases = {
        {{"memory", "import", notABackup.fileName(), "--database", database},
         2,
         "Arguments invalides"},
        {{"memory", "export", "x.json", "--merge", "--database", database},
         2,
         "Arguments invalides"},
        {{"memory", "copy", "x.json"}, 2, "Arguments invalides"},
        {{"memory", "export", "x.json", "--database", folder.filePath("absente.sqlite")},
         2,
         "Base introuvable"},
        {{"memory", "import", notABackup.fileName(), "--merge", "--database", database},
         1,
         "Ce fichier n’est pas une sauvegarde Mirelo."},
        {{"memory", "import", folder.filePath("absent.json"), "--merge", "--database", database},
         1,
         "Impossible de lire le fichier sélectionné."},
    };
    for (const Case& c : cases) {
        const CliRun run = runCli(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.errors.contains(c.message)) << run.errors.toStdString();
    }
}

// Whenever the importing process dies, the memory is the old one or the new one, never a mix.
TEST(MemoryCli, AnImportKilledMidWayLeavesTheOldMemoryOrTheNewOne) {
    QTemporaryDir folder;
    OrderedJson preferences = OrderedJson::object();
    const std::string longText(400, 'x');
    for (int i = 0; i < 20000; ++i) {
        preferences["mirelo.radar.k" + std::to_string(i) + ".v1"] = {{"type", "string"},
                                                                     {"value", longText}};
    }
    const OrderedJson backup = {{"format", "mirelo-memory"},
                                {"schemaVersion", 1},
                                {"sourcePlatform", "linux"},
                                {"preferences", preferences}};
    const QString file = folder.filePath("grande.json");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::fromStdString(backup.dump()));
    out.close();

    for (const int killAfterMs : {30, 120, 300, 600}) {
        const QString database = folder.filePath(QStringLiteral("store%1.sqlite").arg(killAfterMs));
        {
            PreferenceStore store(database);
            store.setText("mirelo.history.v1", "[]");
            store.setText("mirelo.favorites.v1", "[]");
        }
        QProcess cli;
        cli.start(QStringLiteral(MIRELO_CLI),
                  {"memory", "import", file, "--replace", "--database", database});
        ASSERT_TRUE(cli.waitForStarted());
        cli.waitForFinished(killAfterMs);
        cli.kill();
        cli.waitForFinished();

        const QStringList keys = memoryKeysOf(database);
        const bool old = keys == QStringList{"mirelo.favorites.v1", "mirelo.history.v1"};
        EXPECT_TRUE(old || keys.size() == 20000)
            << "killed after " << killAfterMs << " ms with " << keys.size() << " memory keys";
    }
}
