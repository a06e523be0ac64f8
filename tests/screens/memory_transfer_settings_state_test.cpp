#include "components/memory_transfer_settings_state.h"
#include "components/snack_message_service.h"
#include "core/json.h"
#include "services/store/memory_backup_service.h"
#include "support/eventually.h"
#include "support/temp_store.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <ctime>
#include <gtest/gtest.h>
#include <memory>

using namespace mirelo;
using mirelo::test::eventually;
using mirelo::test::TempStore;

namespace {

const QDateTime exportTime(QDate(2025, 3, 1), QTime(18, 4, 9, 123), Qt::UTC);

OrderedJson textEntry(const char* value) {
    return {{"type", "string"}, {"value", value}};
}

class MemoryTransferPanel : public ::testing::Test {
protected:
    MemoryTransferPanel() {
        store->setText("mirelo.history.v1", R"([{"id":"local"}])");
        store->setText("mirelo.radar.dismissed.v1", "{}");
        store->setText("mirelo.google.desktop_client_id.v1", "client");
    }

    std::unique_ptr<MemoryTransferSettingsState> makePanel() {
        return std::make_unique<MemoryTransferSettingsState>(memory, snacks);
    }

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // A backup made on a Mac: a history and favourites of its own.
    QString macBackup() {
        const OrderedJson backup = {
            {"format", "mirelo-memory"},
            {"schemaVersion", 1},
            {"exportedAtUtc", "2025-03-01T18:04:09.123Z"},
            {"sourcePlatform", "macos"},
            {"preferences",
             {{"mirelo.history.v1", textEntry(R"([{"id":"mac"}])")},
              {"mirelo.favorites.v1", textEntry("[]")},
              {"mirelo.cache.custom_path.v1", textEntry("/Volumes/Cache")}}}};
        return write("mac.json", QByteArray::fromStdString(backup.dump(2)));
    }

    QStringList memoryKeys() {
        QStringList keys;
        for (const auto& [key, value] : store->entries()) {
            if (MemoryBackupService::_isMemoryKey(key)) {
                keys << key;
            }
        }
        keys.sort();
        return keys;
    }

    // Starts an import of `path` and waits until the panel asks for the mode or fails.
    void pick(MemoryTransferSettingsState& panel, const QString& path) {
        QSignalSpy asked(&panel, &MemoryTransferSettingsState::importModeRequested);
        QSignalSpy failed(&panel, &MemoryTransferSettingsState::failed);
        panel.requestImport();
        panel.inspectImportFile(QUrl::fromLocalFile(path));
        EXPECT_TRUE(eventually([&] { return asked.count() + failed.count() > 0; }));
    }

    TempStore store;
    MemoryBackupService memory{*store, [] { return exportTime; }, QStringLiteral("linux")};
    SnackMessageService snacks{nullptr};
    QTemporaryDir folder;
};

} // namespace

TEST_F(MemoryTransferPanel, ExportsToTheChosenFileOrSaysWhyNot) {
    auto panel = makePanel();
    EXPECT_EQ(panel->countText(), "2 bloc(s) de mémoire transférable(s)");
    QSignalSpy asked(panel.get(), &MemoryTransferSettingsState::saveFileRequested);
    QSignalSpy failed(panel.get(), &MemoryTransferSettingsState::failed);

    // The save dialog offers the export's minute as name; a second press opens nothing more.
    panel->requestExport();
    panel->requestExport();
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.first().first().toUrl().fileName(), "Mirelo_Memory_2025-03-01_18-04.json");
    EXPECT_TRUE(panel->busy());

    // A name typed without extension gets ".json".
    panel->chooseExportFile(QUrl::fromLocalFile(folder.filePath("sauvegarde")));
    EXPECT_TRUE(eventually([&] { return !panel->busy(); }));
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(snacks.text(), "Mémoire exportée : 2 bloc(s).");
    const MemoryImportCandidate written =
        MemoryBackupService::readMemoryBackupFile(folder.filePath("sauvegarde.json"));
    EXPECT_EQ(written.entryCount, 2);

    // A cancelled dialog says nothing and frees the buttons.
    snacks.hideCurrent();
    panel->requestExport();
    panel->cancel();
    EXPECT_FALSE(panel->busy());
    panel->requestExport();
    panel->chooseExportFile(QUrl());
    EXPECT_FALSE(panel->busy());
    EXPECT_FALSE(snacks.visible());
    EXPECT_EQ(failed.count(), 0);

    // A folder that cannot hold the file: the error dialog, and no file under that name.
    const QString notAFolder = write("fichier", "x");
    panel->requestExport();
    panel->chooseExportFile(QUrl::fromLocalFile(notAFolder + "/memoire.json"));
    EXPECT_TRUE(eventually([&] { return !panel->busy(); }));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.first().at(0).toString(), "Export impossible");
    EXPECT_TRUE(failed.first().at(1).toString().startsWith("Impossible d’écrire le fichier"))
        << failed.first().at(1).toString().toStdString();
    EXPECT_FALSE(snacks.visible());
}

TEST_F(MemoryTransferPanel, ImportsInTheChosenModeAndReplacesOnlyOnceConfirmed) {
    qputenv("TZ", "Europe/Paris");
    tzset();
    auto panel = makePanel();
    QSignalSpy openAsked(panel.get(), &MemoryTransferSettingsState::openFileRequested);
    QSignalSpy confirmAsked(panel.get(),
                            &MemoryTransferSettingsState::replaceConfirmationRequested);
    QSignalSpy finished(panel.get(), &MemoryTransferSettingsState::importFinished);
    QSignalSpy failed(panel.get(), &MemoryTransferSettingsState::failed);
    const QStringList local = {"mirelo.history.v1", "mirelo.radar.dismissed.v1"};

    // Two quick presses open one file dialog.
    panel->requestImport();
    panel->requestImport();
    EXPECT_EQ(openAsked.count(), 1);
    panel->cancel();

    // The mode dialog shows the file's summary; dismissing it changes nothing.
    pick(*panel, macBackup());
    EXPECT_EQ(panel->candidateSource(), "Source : macOS");
    EXPECT_EQ(panel->candidateExportDate(), "Export : 01/03/2025 19:04");
    EXPECT_EQ(panel->candidateCount(), "2 bloc(s) de mémoire");
    panel->chooseImportMode("");
    EXPECT_FALSE(panel->busy());
    EXPECT_EQ(memoryKeys(), local);

    // "Remplacer", then "Annuler" in the confirmation: nothing changes.
    pick(*panel, macBackup());
    panel->chooseImportMode("replace");
    EXPECT_EQ(confirmAsked.count(), 1);
    EXPECT_TRUE(panel->busy());
    panel->answerReplace(false);
    EXPECT_FALSE(panel->busy());
    EXPECT_EQ(memoryKeys(), local);
    EXPECT_EQ(finished.count(), 0);

    // Merging keeps the local keys the file lacks; the file wins where both have one.
    pick(*panel, macBackup());
    panel->chooseImportMode("merge");
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.last().first().toString(),
              "2 bloc(s) de mémoire ont été importés.\n\nFerme complètement puis rouvre Mirelo "
              "pour que l’historique, les favoris et le Radar rechargent la nouvelle mémoire.");
    EXPECT_EQ(memoryKeys(), (QStringList{"mirelo.favorites.v1", "mirelo.history.v1",
                                         "mirelo.radar.dismissed.v1"}));
    EXPECT_EQ(store->getText("mirelo.history.v1"), R"([{"id":"mac"}])");
    EXPECT_EQ(panel->countText(), "3 bloc(s) de mémoire transférable(s)");

    // Replacing, confirmed, leaves exactly the file's memory.
    pick(*panel, macBackup());
    panel->chooseImportMode("replace");
    panel->answerReplace(true);
    EXPECT_EQ(finished.count(), 2);
    EXPECT_EQ(memoryKeys(), (QStringList{"mirelo.favorites.v1", "mirelo.history.v1"}));
    EXPECT_EQ(panel->countText(), "2 bloc(s) de mémoire transférable(s)");
    EXPECT_EQ(store->getText("mirelo.google.desktop_client_id.v1"), "client");
    EXPECT_FALSE(panel->busy());
    EXPECT_EQ(failed.count(), 0);
    EXPECT_TRUE(panel->candidateSource().isEmpty()) << "the candidate is let go";
}

TEST_F(MemoryTransferPanel, AnUnusableFileEndsInTheErrorDialogAndImportsNothing) {
    const OrderedJson wrongVersion = {
        {"format", "mirelo-memory"}, {"schemaVersion", 2}, {"preferences", OrderedJson::object()}};
    const OrderedJson wrongValue = {
        {"format", "mirelo-memory"},
        {"schemaVersion", 1},
        {"preferences", {{"mirelo.radar.enabled.v1", {{"type", "bool"}, {"value", 1}}}}}};
    struct Case {
        const char* what;
        QString path;
        QString message;
    };
    const QList<Case> cases = {
        {"empty", write("vide.json", ""), "Impossible de lire le fichier sélectionné."},
        {"not JSON", write("texte.json", "pas du JSON"), "Fichier JSON illisible"},
        {"not an object", write("liste.json", "[1, 2]"), "Sauvegarde mémoire invalide."},
        {"another format", write("autre.json", R"({"format": "autre"})"),
         "Ce fichier n’est pas une sauvegarde Mirelo."},
        {"a later version", write("v2.json", QByteArray::fromStdString(wrongVersion.dump())),
         "Version de sauvegarde non prise en charge : 2."},
        {"a value of the wrong type",
         write("bool.json", QByteArray::fromStdString(wrongValue.dump())),
         "Valeur mémoire invalide pour le type bool."},
        {"gone since it was chosen", folder.filePath("parti.json"),
         "Impossible de lire le fichier sélectionné."},
    };
    auto panel = makePanel();
    QSignalSpy modeAsked(panel.get(), &MemoryTransferSettingsState::importModeRequested);
    QSignalSpy failed(panel.get(), &MemoryTransferSettingsState::failed);
    for (const Case& c : cases) {
        failed.clear();
        pick(*panel, c.path);
        ASSERT_EQ(failed.count(), 1) << c.what;
        EXPECT_EQ(failed.first().at(0).toString(), "Import impossible") << c.what;
        EXPECT_TRUE(failed.first().at(1).toString().startsWith(c.message))
            << c.what << ": " << failed.first().at(1).toString().toStdString();
        EXPECT_FALSE(panel->busy()) << c.what;
    }
    EXPECT_EQ(modeAsked.count(), 0);
    EXPECT_EQ(memoryKeys(), (QStringList{"mirelo.history.v1", "mirelo.radar.dismissed.v1"}));
}

TEST_F(MemoryTransferPanel, NamesThePlatformAndTheDateAsTheFileGivesThem) {
    const QList<QPair<QString, QString>> labels = {
        {"windows", "Windows"}, {"WINDOWS", "Windows"}, {"android", "Android"}, {"linux", "Linux"},
        {"macos", "macOS"},     {"FreeBSD", "FreeBSD"}, {"inconnu", "inconnu"},
    };
    for (const auto& [platform, label] : labels) {
        EXPECT_EQ(MemoryTransferSettingsState::_platformLabel(platform), label);
    }

    // A file that gives neither.
    const OrderedJson bare = {{"format", "mirelo-memory"},
                              {"schemaVersion", 1.0},
                              {"exportedAtUtc", "hier"},
                              {"preferences", OrderedJson::object()}};
    auto panel = makePanel();
    pick(*panel, write("nu.json", QByteArray::fromStdString(bare.dump())));
    EXPECT_EQ(panel->candidateSource(), "Source : inconnu");
    EXPECT_EQ(panel->candidateExportDate(), "Export : Date inconnue");
    EXPECT_EQ(panel->candidateCount(), "0 bloc(s) de mémoire");
}

// The file is read and parsed on another thread: the call returns at once, and a panel closed
// meanwhile is left alone when the reading ends.
TEST_F(MemoryTransferPanel, ReadsTheFileOffTheUiThreadAndOutlivesNothing) {
    OrderedJson preferences = OrderedJson::object();
    for (int i = 0; i < 20000; ++i) {
        preferences["mirelo.radar.k" + std::to_string(i) + ".v1"] = textEntry("valeur");
    }
    const OrderedJson large = {
        {"format", "mirelo-memory"}, {"schemaVersion", 1}, {"preferences", preferences}};
    const QString path = write("grande.json", QByteArray::fromStdString(large.dump()));

    auto panel = makePanel();
    QSignalSpy modeAsked(panel.get(), &MemoryTransferSettingsState::importModeRequested);
    panel->requestImport();
    panel->inspectImportFile(QUrl::fromLocalFile(path));
    EXPECT_EQ(modeAsked.count(), 0) << "the file was read before the call returned";
    EXPECT_TRUE(panel->busy());
    EXPECT_TRUE(eventually([&] { return modeAsked.count() == 1; }));
    EXPECT_EQ(panel->candidateCount(), "20000 bloc(s) de mémoire");
    panel->chooseImportMode("");

    panel->requestImport();
    panel->inspectImportFile(QUrl::fromLocalFile(path));
    panel.reset();
    // The reading ends and its answer reaches this thread: the closed panel is not touched.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
