#include "core/failure.h"
#include "core/log.h"
#include "support/store_write_lock.h"
#include "support/temp_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

using namespace mirelo;
using mirelo::test::StoreWriteLock;
using mirelo::test::TempStore;

TEST(PreferenceStore, KeepsEachTypeAcrossReopening) {
    TempStore store;
    store->setBool("mirelo.flag.v1", true);
    store->setInt("mirelo.count.v1", -9007199254740993LL);
    store->setReal("mirelo.rate.v1", 1.25);
    store->setText("mirelo.text.v1", QStringLiteral("Éléphant « ' ; DROP TABLE preferences; -- »"));
    store->setTextList("mirelo.list.v1", {"a", "", "ü \"quoted\""});

    PreferenceStore& reopened = store.reopen();
    EXPECT_EQ(reopened.getBool("mirelo.flag.v1"), true);
    EXPECT_EQ(reopened.getInt("mirelo.count.v1"), -9007199254740993LL);
    EXPECT_EQ(reopened.getReal("mirelo.rate.v1"), 1.25);
    EXPECT_EQ(reopened.getText("mirelo.text.v1"),
              QStringLiteral("Éléphant « ' ; DROP TABLE preferences; -- »"));
    EXPECT_EQ(reopened.getTextList("mirelo.list.v1"), QStringList({"a", "", "ü \"quoted\""}));
}

TEST(PreferenceStore, ReadsAValueOnlyAsTheTypeItWasWrittenWith) {
    TempStore store;
    store->setBool("flag", true);
    store->setInt("number", 1);
    store->setText("text", "1");
    PreferenceStore& reopened = store.reopen();
    EXPECT_EQ(reopened.getInt("flag"), std::nullopt);
    EXPECT_EQ(reopened.getBool("number"), std::nullopt);
    EXPECT_EQ(reopened.getInt("text"), std::nullopt);
    EXPECT_EQ(reopened.getTextList("text"), std::nullopt);
    EXPECT_EQ(reopened.getText("missing"), std::nullopt);
}

TEST(PreferenceStore, ListsEntriesInFirstWriteOrderAndForgetsRemovedKeys) {
    TempStore store;
    store->setText("b", "1");
    store->setText("a", "2");
    store->setText("c", "3");
    store->setText("b", "updated");
    store->remove("a");
    store->remove("never-written");

    const auto entries = store.reopen().entries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].first, "b");
    EXPECT_EQ(std::get<QString>(entries[0].second), "updated");
    EXPECT_EQ(entries[1].first, "c");
    EXPECT_EQ(store->getText("a"), std::nullopt);
}

TEST(PreferenceStore, TransactionLandsWholeOrNotAtAll) {
    TempStore store;
    store->setText("kept", "before");
    EXPECT_THROW(store->runInTransaction([&] {
        store->setText("kept", "during");
        store->setText("added", "during");
        throw Failure(FailureKind::other, "arrêt");
    }),
                 Failure);
    EXPECT_EQ(store->getText("kept"), "before");
    EXPECT_EQ(store->getText("added"), std::nullopt);

    store->runInTransaction([&] {
        store->setText("kept", "after");
        store->setText("added", "after");
    });
    PreferenceStore& reopened = store.reopen();
    EXPECT_EQ(reopened.getText("kept"), "after");
    EXPECT_EQ(reopened.getText("added"), "after");
}

TEST(PreferenceStore, MovesADamagedFileAsideAndStartsEmpty) {
    struct Damage {
        const char* name;
        std::function<void(const QString&)> make;
    };
    const Damage damages[] = {
        {"not a database",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray("this is not SQLite at all ").repeated(100));
         }},
        {"truncated header",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("SQLite format 3");
         }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        QTemporaryDir folder;
        const QString path = folder.filePath("preferences.sqlite");
        damage.make(path);

        Log::Capture log;
        PreferenceStore store(path);
        EXPECT_TRUE(store.entries().isEmpty());
        store.setText("mirelo.history.v1", "[]");
        EXPECT_TRUE(log.contains("[STORE] damaged database moved aside"));

        const QStringList aside =
            QDir(folder.path())
                .entryList({"preferences.sqlite.damaged-*"}, QDir::Files | QDir::Dirs);
        EXPECT_EQ(aside.size(), 1);
        EXPECT_EQ(PreferenceStore(path).getText("mirelo.history.v1"), "[]");
    }
}

// Only a file SQLite itself finds damaged is moved aside. One it cannot open for another reason
// (here a folder in its place) stays where it is; writes are refused and say why, and whoever
// listens learns it.
TEST(PreferenceStore, LeavesAFileItCannotOpenInPlaceAndRefusesWrites) {
    QTemporaryDir folder;
    const QString path = folder.filePath("preferences.sqlite");
    ASSERT_TRUE(QDir().mkpath(path));
    Log::Capture log;
    PreferenceStore store(path);
    const QString message = QStringLiteral("Impossible d’enregistrer : le fichier des données ne "
                                           "peut pas être ouvert. Tes changements ne seront pas "
                                           "conservés.");
    EXPECT_EQ(store.problem(), message);
    EXPECT_TRUE(store.entries().isEmpty());
    QStringList told;
    store.setProblemListener([&told](const QString& problem) { told.append(problem); });
    try {
        store.setText("mirelo.history.v1", "[]");
        ADD_FAILURE() << "the write passed for kept";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.message(), message);
    }
    EXPECT_THROW(store.remove("mirelo.history.v1"), Failure);
    EXPECT_THROW(store.runInTransaction([] {}), Failure);
    EXPECT_EQ(told, QStringList({message, message, message}));
    EXPECT_EQ(store.getText("mirelo.history.v1"), std::nullopt);
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_TRUE(QDir(folder.path()).entryList({"*damaged*"}, QDir::AllEntries).isEmpty());
    EXPECT_TRUE(log.contains("[STORE] cannot open " + path + " for writing"));
}

// A write that fails while the store runs (here another program holds the write lock) says why,
// every time, and leaves the memory copy as it was.
TEST(PreferenceStore, AFailedWriteSaysWhyEveryTime) {
    TempStore store;
    store->setText("kept", "before");
    QStringList told;
    store->setProblemListener([&told](const QString& problem) { told.append(problem); });
    {
        StoreWriteLock lock(store.path());
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                store->setText("kept", "after");
                ADD_FAILURE() << "the write passed for kept";
            } catch (const Failure& failure) {
                EXPECT_EQ(failure.message(), store->problem());
            }
        }
    }
    EXPECT_EQ(store->problem(),
              QStringLiteral("Impossible d’enregistrer : les données sont utilisées par un autre "
                             "programme. Tes changements ne seront pas conservés."));
    EXPECT_EQ(told, QStringList({store->problem(), store->problem()}));
    EXPECT_EQ(store->getText("kept"), "before");
    store->setText("kept", "after");
    EXPECT_EQ(store.reopen().getText("kept"), "after");
}

TEST(PreferenceStore, SurvivesAWriterKilledInTheMiddleOfItsWrites) {
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        QTemporaryDir folder;
        const QString path = folder.filePath("preferences.sqlite");
        QProcess writer;
        writer.start(PREFERENCE_STORE_WRITER, {path});
        ASSERT_TRUE(writer.waitForStarted());
        ASSERT_TRUE(writer.waitForReadyRead(10000));
        QThread::msleep(20 + round * 37);
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        writer.waitForFinished();

        PreferenceStore store(path);
        const std::optional<qint64> counter = store.getInt("counter");
        ASSERT_TRUE(counter.has_value());
        EXPECT_GE(*counter, 50);
        const QString payload = QStringLiteral("payload-%1-").arg(*counter).repeated(200);
        EXPECT_EQ(store.getText("payload"), payload);
        EXPECT_EQ(store.getTextList("list"), QStringList({QString::number(*counter), payload}));
        const QString single = store.getText("single").value_or(QString());
        const bool singleMatchesALastWrite =
            single == payload ||
            single == QStringLiteral("payload-%1-").arg(*counter - 1).repeated(200);
        EXPECT_TRUE(singleMatchesALastWrite);
    }
}
