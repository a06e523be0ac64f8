#include "core/failure.h"
#include "core/json.h"
#include "services/store/memory_backup_service.h"
#include "support/temp_store.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace mirelo;
using mirelo::test::TempStore;

namespace {

const QDateTime exportTime(QDate(2025, 3, 1), QTime(18, 4, 9, 123), Qt::UTC);

// What a person's store holds after a while: memory of every kind and the settings of one
// machine, the Google client among them.
void fillRichStore(PreferenceStore& store) {
    store.setText("mirelo.settings.appearance_mode.v1", "dark");
    store.setText("mirelo.history.v1", R"([{"id":"h1","title":"Vu"}])");
    store.setText("mirelo.google.desktop_client_id.v1", "1234.apps.googleusercontent.com");
    store.setText("mirelo.google.desktop_client_secret.v1", "GOCSPX-secret");
    store.setText("mirelo.favorites.v1", R"([{"id":"f1","title":"Aimé"}])");
    store.setText("mirelo.positions.v1", R"({"h1":125})");
    store.setText("mirelo.watch_counts.v1", R"({"h1":3})");
    store.setInt("mirelo.cache.max_gb.v1", 20);
    store.setText("mirelo.hidden_channels.v1", R"([{"channelId":"UC1","name":"Bruit"}])");
    store.setText("mirelo.settings.preferred_language.v1", "fr");
    store.setInt("mirelo.settings.young_audience_filter.v1", 2);
    store.setText("mirelo.interest_feedback.v1", R"([{"videoId":"h1","rating":5}])");
    store.setTextList("mirelo.interest_active_category.v1", {"Cuisine", "Science"});
    store.setText("mirelo.radar.dismissed.v1", R"({"x1":"2025-02-01T00:00:00Z"})");
    store.setReal("mirelo.radar.weight.v1", 0.75);
    store.setBool("mirelo.radar.enabled.v1", true);
    store.setText("mirelo.sync.device_id.v1", "linux-aaaaaaaaaaaaaaaaaaaaaaaa");
}

QList<QPair<QString, PreferenceValue>> memoryOf(PreferenceStore& store) {
    QList<QPair<QString, PreferenceValue>> memory;
    for (const auto& entry : store.entries()) {
        if (MemoryBackupService::_isMemoryKey(entry.first)) {
            memory.append(entry);
        }
    }
    std::sort(memory.begin(), memory.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return memory;
}

QByteArray backupWith(const OrderedJson& preferences) {
    OrderedJson file = {{"format", "mirelo-memory"},
                        {"schemaVersion", 1},
                        {"exportedAtUtc", "2025-03-01T18:04:09.123Z"},
                        {"sourcePlatform", "windows"},
                        {"sourceDeviceId", "windows-0123456789abcdef01234567"},
                        {"entryCount", preferences.size()},
                        {"preferences", preferences}};
    return QByteArray::fromStdString(file.dump(2));
}

OrderedJson textEntry(const char* value) {
    return {{"type", "string"}, {"value", value}};
}

QString failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Failure& failure) {
        return failure.message();
    }
    return QStringLiteral("(no failure)");
}

} // namespace

TEST(MemoryBackupService, ExportCarriesTheMemoryOnlyInItsFormat) {
    TempStore store;
    fillRichStore(*store);
    MemoryBackupService memory(
        *store, [] { return exportTime; }, QStringLiteral("linux"));

    const QByteArray bytes = memory.exportBytes();
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.startsWith("{\n  \"format\": \"mirelo-memory\",\n  \"schemaVersion\": 1,"));
    const OrderedJson file = OrderedJson::parse(bytes.toStdString());
    std::vector<std::string> members;
    for (const auto& [name, value] : file.items()) {
        members.push_back(name);
    }
    EXPECT_EQ(members, (std::vector<std::string>{"format", "schemaVersion", "exportedAtUtc",
                                                 "sourcePlatform", "sourceDeviceId", "entryCount",
                                                 "preferences"}));
    EXPECT_EQ(file["exportedAtUtc"], "2025-03-01T18:04:09.123Z");
    EXPECT_EQ(file["sourcePlatform"], "linux");
    EXPECT_EQ(file["sourceDeviceId"], "linux-aaaaaaaaaaaaaaaaaaaaaaaa");
    EXPECT_EQ(file["entryCount"], 12);
    for (const char* secret : {"GOCSPX-secret", "googleusercontent", "mirelo.google.",
                               "mirelo.cache.", "appearance_mode", "mirelo.sync."}) {
        EXPECT_FALSE(bytes.contains(secret)) << secret;
    }
    // Store order, every type in its own form.
    const OrderedJson& preferences = file["preferences"];
    EXPECT_EQ(preferences.begin().key(), "mirelo.history.v1");
    EXPECT_EQ(preferences["mirelo.settings.young_audience_filter.v1"],
              OrderedJson({{"type", "int"}, {"value", 2}}));
    EXPECT_EQ(preferences["mirelo.radar.weight.v1"],
              OrderedJson({{"type", "double"}, {"value", 0.75}}));
    EXPECT_EQ(preferences["mirelo.radar.enabled.v1"],
              OrderedJson({{"type", "bool"}, {"value", true}}));
    EXPECT_EQ(preferences["mirelo.interest_active_category.v1"],
              OrderedJson({{"type", "stringList"}, {"value", {"Cuisine", "Science"}}}));
    EXPECT_EQ(memory.offeredFileName(), "Mirelo_Memory_2025-03-01_18-04");
}

TEST(MemoryBackupService, AFreshInstallationMakesItsDeviceIdentifierOnceAndKeepsIt) {
    TempStore store;
    MemoryBackupService memory(
        *store, [] { return exportTime; }, QStringLiteral("linux"));
    const OrderedJson first = OrderedJson::parse(memory.exportBytes().toStdString());
    const std::string id = first["sourceDeviceId"];
    EXPECT_TRUE(QRegularExpression("^linux-[0-9a-f]{24}$").match(qs(id)).hasMatch()) << id;
    EXPECT_EQ(store.reopen().getText("mirelo.sync.device_id.v1"), qs(id));
    MemoryBackupService again(
        *store, [] { return exportTime; }, QStringLiteral("linux"));
    EXPECT_EQ(OrderedJson::parse(again.exportBytes().toStdString())["sourceDeviceId"], id);
}

TEST(MemoryBackupService, RoundTripsIntoAnEmptyStoreInBothModes) {
    TempStore source;
    fillRichStore(*source);
    MemoryBackupService exporter(
        *source, [] { return exportTime; }, QStringLiteral("linux"));
    QTemporaryDir folder;
    const QString path = folder.filePath("Mirelo_Memory.json");
    EXPECT_EQ(exporter.exportToFile(path).entryCount, 12);

    for (const MemoryImportMode mode : {MemoryImportMode::merge, MemoryImportMode::replace}) {
        TempStore target;
        MemoryBackupService importer(*target, [] { return exportTime.addDays(1); });
        const MemoryImportCandidate candidate = MemoryBackupService::readMemoryBackupFile(path);
        EXPECT_EQ(candidate.sourcePlatform, "linux");
        EXPECT_EQ(candidate.exportedAtUtc, exportTime);
        EXPECT_EQ(importer.importMemory(candidate, mode).entryCount, 12);
        EXPECT_EQ(memoryOf(target.reopen()), memoryOf(*source));
        EXPECT_EQ(target->getText("mirelo.sync.last_import_utc.v1"), "2025-03-02T18:04:09.123Z");
        EXPECT_FALSE(target->getText("mirelo.google.desktop_client_id.v1"));
    }
}

TEST(MemoryBackupService, MergeKeepsLocalKeysTheFileLacksReplaceRemovesThem) {
    OrderedJson preferences = OrderedJson::object();
    for (int i = 0; i < 10; ++i) {
        preferences["mirelo.radar.file" + std::to_string(i) + ".v1"] = textEntry("du fichier");
    }
    const MemoryImportCandidate candidate =
        MemoryBackupService::readMemoryBackup(backupWith(preferences));
    const auto storeWithTwelve = [](PreferenceStore& store) {
        for (int i = 0; i < 8; ++i) { // the file carries these eight too
            store.setText(QStringLiteral("mirelo.radar.file%1.v1").arg(i), "local");
        }
        for (int i = 0; i < 4; ++i) {
            store.setText(QStringLiteral("mirelo.interest_local%1.v1").arg(i), "local");
        }
        store.setText("mirelo.settings.appearance_mode.v1", "light");
    };
    struct Case {
        MemoryImportMode mode;
        int memoryKeys;
    };
    for (const Case& c : {Case{MemoryImportMode::merge, 14}, Case{MemoryImportMode::replace, 10}}) {
        TempStore store;
        storeWithTwelve(*store);
        MemoryBackupService(*store).importMemory(candidate, c.mode);
        store.reopen();
        EXPECT_EQ(memoryOf(*store).size(), c.memoryKeys);
        EXPECT_EQ(store->getText("mirelo.radar.file0.v1"), "du fichier");
        EXPECT_EQ(store->getText("mirelo.settings.appearance_mode.v1"), "light");
    }

    TempStore emptied;
    storeWithTwelve(*emptied);
    const MemoryImportCandidate nothing =
        MemoryBackupService::readMemoryBackup(backupWith(OrderedJson::object()));
    EXPECT_EQ(
        MemoryBackupService(*emptied).importMemory(nothing, MemoryImportMode::replace).entryCount,
        0);
    EXPECT_TRUE(memoryOf(emptied.reopen()).isEmpty());
}

TEST(MemoryBackupService, ReadingRefusesWhatIsNotABackupWithItsMessage) {
    std::string nested(5000, '[');
    nested += std::string(5000, ']');
    struct Case {
        const char* what;
        QByteArray bytes;
        QString message;
    };
    const auto withMember = [](const char* name, OrderedJson value) {
        OrderedJson file = OrderedJson::parse(backupWith(OrderedJson::object()).toStdString());
        file[name] = std::move(value);
        return QByteArray::fromStdString(file.dump());
    };
    const QList<Case> cases = {
        {"empty file", "", "Impossible de lire le fichier sélectionné."},
        {"array", "[1, 2]", "Sauvegarde mémoire invalide."},
        {"too deep", QByteArray::fromStdString(nested), "Sauvegarde mémoire invalide."},
        {"other format", withMember("format", "autre"),
         "Ce fichier n’est pas une sauvegarde Mirelo."},
        {"no format", "{}", "Ce fichier n’est pas une sauvegarde Mirelo."},
        {"version 2", withMember("schemaVersion", 2),
         "Version de sauvegarde non prise en charge : 2."},
        {"version as text", withMember("schemaVersion", "1"),
         "Version de sauvegarde non prise en charge : -1."},
        {"preferences as list", withMember("preferences", OrderedJson::array()),
         "La mémoire du fichier est absente."},
        {"bool given as 1", backupWith({{"mirelo.radar.a.v1", {{"type", "bool"}, {"value", 1}}}}),
         "Valeur mémoire invalide pour le type bool."},
        {"list with a number",
         backupWith({{"mirelo.radar.a.v1", {{"type", "stringList"}, {"value", {"a", 2}}}}}),
         "Valeur mémoire invalide pour le type stringList."},
        {"unknown type", backupWith({{"mirelo.radar.a.v1", {{"type", "date"}, {"value", "x"}}}}),
         "Valeur mémoire invalide pour le type date."},
        {"no type", backupWith({{"mirelo.radar.a.v1", {{"value", "x"}}}}),
         "Valeur mémoire invalide pour le type null."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failureOf([&] { MemoryBackupService::readMemoryBackup(c.bytes); }), c.message)
            << c.what;
    }
    EXPECT_TRUE(failureOf([] {
                    MemoryBackupService::readMemoryBackup("{\"format\": ");
                }).startsWith("Fichier JSON illisible"));
    EXPECT_TRUE(failureOf([] {
                    MemoryBackupService::readMemoryBackup("\"\xff\"");
                }).startsWith("Fichier JSON illisible"));
}

// A file past the limit is refused before it is read: a sparse file, so the test writes nothing.
TEST(MemoryBackupService, AFileTooLargeIsRefusedUnread) {
    QTemporaryDir folder;
    QFile huge(folder.filePath("enorme.json"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(MemoryBackupService::maximumFileBytes + 1));
    huge.close();
    EXPECT_EQ(failureOf([&] { MemoryBackupService::readMemoryBackupFile(huge.fileName()); }),
              "Ce fichier est trop volumineux pour une sauvegarde Mirelo.");
}

TEST(MemoryBackupService, ReadingKeepsOnlyMemoryKeysAndTruncatesIntegers) {
    const MemoryImportCandidate candidate = MemoryBackupService::readMemoryBackup(backupWith({
        {"mirelo.cache.custom_path.v1", textEntry("/ailleurs")},
        {"mirelo.google.desktop_client_id.v1", textEntry("client")},
        {"mirelo.radar.notAnObject.v1", "texte"},
        {"mirelo.watch_counts.v1", textEntry("{}")},
        {"mirelo.settings.young_audience_filter.v1", {{"type", "int"}, {"value", 3.9}}},
    }));
    ASSERT_EQ(candidate.entryCount, 2);
    EXPECT_EQ(candidate.preferences[0].first, "mirelo.watch_counts.v1");
    EXPECT_EQ(candidate.preferences[1].second, PreferenceValue(qint64(3)));
    EXPECT_EQ(candidate.sourcePlatform, "windows");
}

TEST(MemoryBackupService, AnImportThatFailsHalfWayLeavesTheMemoryAsItWas) {
    OrderedJson preferences = OrderedJson::object();
    for (int i = 0; i < 6; ++i) {
        preferences["mirelo.radar.k" + std::to_string(i) + ".v1"] = textEntry("nouveau");
    }
    const MemoryImportCandidate candidate =
        MemoryBackupService::readMemoryBackup(backupWith(preferences));
    for (const MemoryImportMode mode : {MemoryImportMode::merge, MemoryImportMode::replace}) {
        TempStore store;
        store->setText("mirelo.history.v1", "[]");
        store->setText("mirelo.radar.k0.v1", "ancien");
        // The disk refuses the fourth entry.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(store.path().toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TRIGGER refuse BEFORE INSERT ON preferences "
                               "WHEN NEW.key = 'mirelo.radar.k3.v1' "
                               "BEGIN SELECT RAISE(ABORT, 'disk refused'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        const auto before = memoryOf(store.reopen());

        MemoryBackupService memory(*store);
        EXPECT_THROW(memory.importMemory(candidate, mode), Failure);
        EXPECT_EQ(memoryOf(*store), before);
        EXPECT_EQ(memoryOf(store.reopen()), before);
        EXPECT_FALSE(store->getText("mirelo.sync.last_import_utc.v1"));
    }
}

TEST(MemoryBackupService, AFailedExportLeavesNoFileUnderTheChosenName) {
    TempStore store;
    fillRichStore(*store);
    MemoryBackupService memory(*store);
    QTemporaryDir folder;
    const QString missingFolder = folder.filePath("absent/Mirelo_Memory.json");
    EXPECT_TRUE(failureOf([&] {
                    memory.exportToFile(missingFolder);
                }).startsWith("Impossible d’écrire le fichier"));
    EXPECT_FALSE(QFile::exists(missingFolder));
}
