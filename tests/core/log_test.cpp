#include "core/log.h"
#include "core/qt_message_log.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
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
        EXPECT_TRUE(line.startsWith("INFO  [TEST] writer ")) << line.constData();
    }
}

namespace {

QByteArray fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Signed stream addresses carry the viewer's address and a signature in their query, whoever
// writes them: libmpv, yt-dlp or our own lines.
TEST(Log, WritesAddressesWithoutTheirQuery) {
    const std::pair<const char*, const char*> cases[] = {
        {"[MPV] stream: Failed to open https://rr3---sn-4g5e.googlevideo.com/videoplayback"
         "?expire=1700000000&ip=203.0.113.7&sig=AOq0QJ8wRQIhAK",
         "[MPV] stream: Failed to open https://rr3---sn-4g5e.googlevideo.com/videoplayback"},
        {R"([HD-WINDOWS][17.14] JSON web_embedded invalide: {"url": "https://h.example/v?sig=1&ip=2"})",
         R"([HD-WINDOWS][17.14] JSON web_embedded invalide: {"url": "https://h.example/v"})"},
        {R"(yt-dlp: {"url":"https:\/\/h.example\/v?sig=1"})",
         R"(yt-dlp: {"url":"https:\/\/h.example\/v"})"},
        {"[HD-PROGRESSIVE][17.19] open http://127.0.0.1:8080/video?t=1#frag failed, retrying",
         "[HD-PROGRESSIVE][17.19] open http://127.0.0.1:8080/video failed, retrying"},
        {"[MPV] opening failed: https://user:password@h.example/p/a.mp4?x=1",
         "[MPV] opening failed: https://h.example/p/a.mp4"},
        {"[YT-PLAYER] https://www.youtube.com/watch and file:///home/u/a.webm stay whole",
         "[YT-PLAYER] https://www.youtube.com/watch and file:///home/u/a.webm stay whole"},
        {"[CHANNEL] a question? yes, and ?x=1 alone is no address",
         "[CHANNEL] a question? yes, and ?x=1 alone is no address"},
    };
    QTemporaryDir folder;
    const QString path = folder.filePath("mirelo.log");
    Log::openFile(path);
    Log::Capture capture;
    for (const auto& [written, kept] : cases) {
        Log::line(QString::fromUtf8(written));
    }
    Log::closeFile();
    ASSERT_EQ(capture.lines().size(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        EXPECT_EQ(capture.lines()[i], QString::fromUtf8(cases[i].second));
    }
    const QByteArray written = fileText(path);
    for (const char* leak : {"sig=", "203.0.113.7", "password", "t=1", "frag"}) {
        EXPECT_FALSE(written.contains(leak)) << leak;
    }
}

TEST(Log, ReplacesSecretsInTheirPercentEncodedAndJsonEscapedForms) {
    const QString secret = QStringLiteral("1//0gK+x\"y");
    Log::registerSecret(secret);
    Log::Capture capture;
    Log::line(QStringLiteral("[YT-ACCOUNT] plain 1//0gK+x\"y"));
    Log::line(QStringLiteral("[YT-ACCOUNT] form refresh_token=1%2F%2F0gK%2Bx%22y&grant"));
    Log::line(QStringLiteral(R"([YT-ACCOUNT] json {"refresh_token":"1\/\/0gK+x\"y"})"));
    Log::line(QStringLiteral(R"([YT-ACCOUNT] json {"refresh_token":"1//0gK+x\"y"})"));
    Log::forgetSecret(secret);
    ASSERT_EQ(capture.lines().size(), 4);
    EXPECT_EQ(capture.lines()[0], "[YT-ACCOUNT] plain [secret]");
    EXPECT_EQ(capture.lines()[1], "[YT-ACCOUNT] form refresh_token=[secret]&grant");
    EXPECT_EQ(capture.lines()[2], R"([YT-ACCOUNT] json {"refresh_token":"[secret]"})");
    EXPECT_EQ(capture.lines()[3], R"([YT-ACCOUNT] json {"refresh_token":"[secret]"})");
}

TEST(Log, WritesOneEventOnOneLine) {
    QTemporaryDir folder;
    const QString path = folder.filePath("mirelo.log");
    Log::openFile(path);
    Log::Capture capture;
    Log::line(QStringLiteral("[YT-PLAYER] Recherche YouTube échouée: boom\nat frame 1\r\nend"));
    Log::line(QStringLiteral("[TEST] next"));
    Log::closeFile();
    ASSERT_EQ(capture.lines().size(), 2);
    EXPECT_EQ(capture.lines()[0],
              QStringLiteral("[YT-PLAYER] Recherche YouTube échouée: boom\\nat frame 1\\r\\nend"));
    const QList<QByteArray> lines = fileText(path).split('\n');
    ASSERT_EQ(lines.size(), 3) << "two lines and the empty end";
    EXPECT_TRUE(lines[0].endsWith("boom\\nat frame 1\\r\\nend"));
    EXPECT_TRUE(lines[1].endsWith("[TEST] next"));
}

TEST(Log, TakesQtAndQmlMessagesWithTheirSeverity) {
    sendQtMessagesToLog();
    QTemporaryDir folder;
    const QString path = folder.filePath("mirelo.log");
    Log::openFile(path);
    Log::registerSecret("ya29.qt-secret");
    {
        Log::Capture capture;
        qDebug("plain debug");
        qWarning("bearer ya29.qt-secret for https://h.example/p?sig=1");
        qCritical("broken\npart");
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\nQtObject {\n"
            "  Component.onCompleted: { console.info('from qml'); missingName.run() }\n}",
            QUrl("file:///views/Broken.qml"));
        std::unique_ptr<QObject> object(component.create());
        EXPECT_TRUE(object) << component.errorString().toStdString();
        EXPECT_TRUE(capture.contains("[QT] bearer [secret] for https://h.example/p"));
    }
    Log::forgetSecret("ya29.qt-secret");
    Log::closeFile();

    const QByteArray written = fileText(path);
    EXPECT_TRUE(written.contains("DEBUG [QT] plain debug\n")) << written.constData();
    EXPECT_TRUE(written.contains("WARN  [QT] bearer [secret] for https://h.example/p\n"));
    EXPECT_TRUE(written.contains("ERROR [QT] broken\\npart\n"));
    EXPECT_TRUE(written.contains("INFO  [QML] from qml\n"));
    EXPECT_TRUE(written.contains(
        "WARN  [QML] file:///views/Broken.qml:3: ReferenceError: missingName is not defined\n"));
    EXPECT_FALSE(written.contains("ya29"));
}
