#include "support/fake_tool_folder.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace mirelo;
using mirelo::test::FakeToolFolder;

namespace {

struct CliRun {
    int exitCode = -1;
    QStringList outputLines;
    QString errors;
};

// Runs mirelo-cli from the folder that holds "assets/windows_hd" with the fake in it.
CliRun runCli(const FakeToolFolder& tools, const QStringList& arguments) {
    QProcess cli;
    cli.setWorkingDirectory(tools.root());
    cli.start(QStringLiteral(MIRELO_CLI), arguments);
    EXPECT_TRUE(cli.waitForFinished(60000));
    const QString output = QString::fromUtf8(cli.readAllStandardOutput());
    return {cli.exitCode(), output.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            QString::fromUtf8(cli.readAllStandardError())};
}

} // namespace

TEST(MireloCli, PrintsWhatYtDlpGivesAsJsonLines) {
    FakeToolFolder tools(QStringLiteral("assets/windows_hd"));
    tools.script(Json::array({
        {{"match", "ytsearch20:"}, {"stdout", R"({"id": "s1", "title": "Chats"})"}},
        {{"match", "--dump-single-json"},
         {"stdout", R"({"channel": "Chaîne", "view_count": 5, "description": "D"})"}},
        {{"stdout", "{\"id\": \"new\", \"duration\": 61}\n{\"id\": \"old\"}\n"}},
    }));

    const CliRun catalogue = runCli(tools, {"catalogue", "UC1"});
    EXPECT_EQ(catalogue.exitCode, 0);
    EXPECT_EQ(
        catalogue.outputLines,
        (QStringList{
            R"({"id":"new","title":"Vidéo YouTube","author":"","thumbnailUrl":"https://i.ytimg.com/vi/new/hqdefault.jpg","durationSeconds":61})",
            R"({"id":"old","title":"Vidéo YouTube","author":"","thumbnailUrl":"https://i.ytimg.com/vi/old/hqdefault.jpg","durationSeconds":null})"}));
    EXPECT_TRUE(catalogue.errors.contains("bulk ready channel=UC1 videos=2"));

    const CliRun search = runCli(tools, {"search-fallback", "chats", "mignons"});
    EXPECT_EQ(search.exitCode, 0);
    ASSERT_EQ(search.outputLines.size(), 1);
    EXPECT_TRUE(search.outputLines[0].startsWith(R"({"id":"s1","title":"Chats")"));
    EXPECT_EQ(tools.arguments(1).last(), "ytsearch20:chats mignons");

    const CliRun channel = runCli(tools, {"channel-meta", "UC1"});
    EXPECT_EQ(channel.exitCode, 0);
    EXPECT_EQ(
        channel.outputLines,
        QStringList{
            R"({"id":"UC1","title":"Chaîne","description":"D","thumbnailUrl":"","subscriberCount":null,"hiddenSubscriberCount":true,"viewCount":5,"videoCount":null})"});
    EXPECT_TRUE(tools.childrenEnded());
}

TEST(MireloCli, ExplainsUsageAndEmptyResultsInFrench) {
    FakeToolFolder tools(QStringLiteral("assets/windows_hd"));
    tools.script(Json::array({{{"exitCode", 1}, {"stderr", "ERROR: hors ligne"}}}));

    for (const QStringList& arguments :
         {QStringList{}, QStringList{"inconnue"}, QStringList{"catalogue"},
          QStringList{"catalogue", "UC1", "UC2"}}) {
        const CliRun run = runCli(tools, arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.errors.contains("Utilisation : mirelo-cli COMMANDE ARGUMENTS"));
    }
    const CliRun empty = runCli(tools, {"catalogue", "UC1"});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_TRUE(empty.outputLines.isEmpty());
    EXPECT_TRUE(empty.errors.contains("bulk code=1 ERROR: hors ligne"));
    EXPECT_TRUE(empty.errors.contains("Aucune vidéo."));
}
