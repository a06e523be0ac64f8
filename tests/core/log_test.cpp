#include "core/log.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace mirelo;

TEST(Log, ReplacesRegisteredSecretsEverywhere) {
    QTemporaryDir folder;
    const QString path = folder.filePath("mirelo.log");
    Log::openFile(path);
    Log::registerSecret("ya29.secret-token");
    {
        Log::Capture capture;
        Log::line("[YT-ACCOUNT][API-ERROR] Bearer ya29.secret-token refused");
        ASSERT_EQ(capture.lines().size(), 1);
        EXPECT_EQ(capture.lines().first(), "[YT-ACCOUNT][API-ERROR] Bearer [secret] refused");
    }
    Log::forgetSecret("ya29.secret-token");
    Log::closeFile();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_FALSE(written.contains("ya29"));
    EXPECT_TRUE(written.contains("Bearer [secret] refused"));
}

TEST(Log, KeepsTheFileUnderItsCap) {
    QTemporaryDir folder;
    const QString path = folder.filePath("mirelo.log");
    Log::openFile(path, 4096);
    for (int i = 0; i < 500; ++i) {
        Log::line(QStringLiteral("[TEST] line %1 with some padding to fill the file").arg(i));
    }
    Log::closeFile();
    EXPECT_LE(QFile(path).size(), 4096 + 100);
    EXPECT_TRUE(QFile::exists(path + ".1"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("line 499"));
}

// The render thread and the start-up threads log beside the GUI thread.
TEST(Log, TakesLinesFromSeveralThreadsAtOnce) {
    QTemporaryDir folder;
    const QString path = folder.filePath("mirelo.log");
    Log::openFile(path);
    Log::Capture capture;
    std::vector<std::thread> writers;
    for (int writer = 0; writer < 4; ++writer) {
        writers.emplace_back([writer] {
            for (int i = 0; i < 100; ++i) {
                Log::line(QStringLiteral("[TEST] writer %1 line %2").arg(writer).arg(i));
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    Log::closeFile();

    EXPECT_EQ(capture.lines().size(), 400);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QList<QByteArray> written = file.readAll().split('\n');
    EXPECT_EQ(written.size(), 401) << "400 whole lines and the empty end";
    for (const QByteArray& line : written.first(400)) {
        EXPECT_TRUE(line.startsWith("[TEST] writer ")) << line.constData();
    }
}
