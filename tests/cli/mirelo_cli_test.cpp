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

TEST(MireloCli, FormatsPrintsTheHdResultAndProgressiveServesUntilInterrupted) {
    FakeToolFolder tools(QStringLiteral("assets/windows_hd"));
    tools.write("deno", "#!/bin/sh\n");
    const QString video = tools.write("source-video.bin", QByteArray(300000, 'v'));
    const QString audio = tools.write("source-audio.bin", QByteArray(1000, 'a'));
    const Json answer = Json::parse(R"({"formats": [
        {"format_id": "137", "vcodec": "avc1", "acodec": "none", "height": 1080,
         "url": "https://rr.example/v?clen=300000"},
        {"format_id": "251", "vcodec": "none", "acodec": "opus", "language": "fr",
         "url": "https://rr.example/a?clen=1000"}]})");
    tools.script(Json::array({
        {{"match", "--dump-single-json"}, {"stdout", answer.dump()}},
        {{"match", "video_"}, {"writeFile", stdString(video)}, {"chunkBytes", 50000}},
        {{"match", "audio_"}, {"writeFile", stdString(audio)}},
    }));

    const CliRun formats = runCli(tools, {"formats", "abc", "--height", "1080", "--audio", "fr"});
    EXPECT_EQ(formats.exitCode, 0) << formats.errors.toStdString();
    ASSERT_EQ(formats.outputLines.size(), 1);
    const Json result = Json::parse(formats.outputLines[0].toStdString());
    EXPECT_EQ(result["videoFormatId"], "137");
    EXPECT_TRUE(result["preferredAudioMatched"].get<bool>());
    EXPECT_EQ(runCli(tools, {"formats", "abc", "--height", "haut"}).exitCode, 2);

    QProcess cli;
    cli.setWorkingDirectory(tools.root());
    cli.start(QStringLiteral(MIRELO_CLI), {"progressive", "abc", "--height", "1080"});
    QStringList lines;
    while (cli.waitForReadyRead(20000)) {
        lines += QString::fromUtf8(cli.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        if (lines.size() > 1 && lines.last().contains("\"videoComplete\":true")) {
            break;
        }
    }
    ASSERT_GE(lines.size(), 2) << cli.readAllStandardError().toStdString();
    const Json addresses = Json::parse(lines[0].toStdString());
    EXPECT_TRUE(qs(addresses["videoUrl"]).startsWith("http://127.0.0.1:"));
    EXPECT_TRUE(qs(addresses["audioUrl"]).endsWith("/abc/audio_251.webm"));
    EXPECT_TRUE(lines.last().contains(R"("videoBytes":300000)")) << lines.last().toStdString();
    cli.terminate();
    ASSERT_TRUE(cli.waitForFinished(20000));
    EXPECT_EQ(cli.exitCode(), 0);
    EXPECT_TRUE(tools.childrenEnded());
}

TEST(MireloCli, RefusesAnswersNestedTooDeeplyWithoutCrashing) {
    FakeToolFolder tools(QStringLiteral("assets/windows_hd"));
    tools.write("deno", "#!/bin/sh\n");
    constexpr int depth = 100000;
    const QByteArray nested = QByteArray(depth, '[') + QByteArray(depth, ']');
    const QString deep =
        tools.write("deep.json", R"({"id":"x","title":"t","deep":)" + nested + "}\n");
    const QString deepFormat = tools.write(
        "deep-format.json", R"({"formats":[{"format_id":"137","deep":)" + nested + "}]}\n");
    tools.script(Json::array({
        {{"match", "player_client=web_embedded"}, {"stdoutFile", stdString(deepFormat)}},
        {{"stdoutFile", stdString(deep)}},
    }));

    const struct {
        QStringList arguments;
        QString usualMessage;
    } cases[] = {
        {{"catalogue", "UC1"}, "Aucune vidéo."},
        {{"search-fallback", "chats"}, "Aucune vidéo."},
        {{"channel-meta", "UC1"}, "Aucune information sur cette chaîne."},
        {{"formats", "abc"}, "Aucune paire vidéo et audio HD pour cette vidéo."},
    };
    for (const auto& c : cases) {
        const CliRun run = runCli(tools, c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.outputLines.isEmpty());
        EXPECT_TRUE(run.errors.contains(c.usualMessage)) << run.errors.toStdString();
    }
}

TEST(MireloCli, EndsAYtDlpWhoseOutputPassesTheBoundsKept) {
    FakeToolFolder tools(QStringLiteral("assets/windows_hd"));
    tools.write("deno", "#!/bin/sh\n");
    const QByteArray endlessLines = "exec yes '{\"id\":\"x\"}'";
    const QByteArray endlessLine = "exec tr '\\0' x </dev/zero";
    const QString tooMuch = "Sortie de yt-dlp trop volumineuse : plus de 64 Mio";
    const QString lineTooLong = "Sortie de yt-dlp trop volumineuse : une ligne dépasse 16 Mio";
    const struct {
        QByteArray program;
        QStringList arguments;
        QString logLine;
        QString usualMessage;
    } cases[] = {
        {endlessLines,
         {"search-fallback", "chats"},
         "[SEARCH-YTDLP] secours indisponible: " + tooMuch,
         "Aucune vidéo."},
        {endlessLines,
         {"channel-meta", "UC1"},
         "[CHANNEL-YTDLP][18.5.2] /videos échoué: " + tooMuch,
         "Aucune information sur cette chaîne."},
        {endlessLines,
         {"formats", "abc"},
         "[HD-WINDOWS][17.14] web_embedded indisponible: " + tooMuch,
         "Aucune paire vidéo et audio HD pour cette vidéo."},
        {endlessLine,
         {"catalogue", "UC1"},
         "[CHANNEL-CATALOG][18.7.6] bulk fallback: " + lineTooLong,
         "Aucune vidéo."},
        {endlessLine,
         {"search-fallback", "chats"},
         "[SEARCH-YTDLP] secours indisponible: " + lineTooLong,
         "Aucune vidéo."},
    };
    for (const auto& c : cases) {
        tools.write("yt-dlp", "#!/bin/sh\n" + c.program + "\n");
        const CliRun run = runCli(tools, c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.errors.contains(c.logLine)) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(c.usualMessage)) << run.errors.toStdString();
    }
}

// The printed result is a format of its own: every entry, its order, its spelling and the
// order of the headers stay exactly as they are.
TEST(MireloCli, FormatsPrintsTheWholeResultExactly) {
    FakeToolFolder tools(QStringLiteral("assets/windows_hd"));
    tools.write("deno", "#!/bin/sh\n");
    const Json answer = Json::parse(R"x({
        "http_headers": {"User-Agent": "globale", "Accept": "*/*", " Accept-Language ": "fr"},
        "formats": [
        {"format_id": "134", "vcodec": "avc1", "acodec": "none", "height": 360,
         "url": "https://rr.example/v134"},
        {"format_id": "18", "vcodec": "avc1", "acodec": "mp4a", "height": 360,
         "url": "https://rr.example/v18"},
        {"format_id": "136", "vcodec": "avc1.4d401f", "acodec": "none", "height": 720,
         "width": 1280, "fps": 30, "protocol": "https", "ext": "mp4",
         "url": "https://rr.example/v136?c=WEB_EMBEDDED_PLAYER&clen=2000"},
        {"format_id": "137", "vcodec": "avc1.640028", "acodec": "none", "height": 1079.6,
         "width": "1920", "fps": 59.94, "protocol": "https", "ext": "mp4", "filesize": 300000,
         "mime_type": "video/mp4; codecs=\"avc1.640028\"",
         "url": "https://rr.example/v137?c=%20WEB_EMBEDDED%20&pot=xyz",
         "http_headers": {"User-Agent": "agent-vidéo", "Referer": " ", "X-Num": 5}},
        {"format_id": "299", "vcodec": "avc1", "acodec": "none", "height": 1080,
         "url": "ftp://rr.example/v299"},
        {"format_id": "251-1", "vcodec": "none", "acodec": "opus", "language": "fr-FR",
         "format_note": "French (dubbed)", "abr": 130.2, "ext": "webm",
         "url": "https://rr.example/a251?clen=1000",
         "http_headers": {"Cookie": "c=1", "User-Agent": "agent-audio", "Zeta": "z",
                          " Zulu": "u"}},
        {"format_id": "251-0", "vcodec": "none", "acodec": "opus", "abr": 128,
         "format_note": "English original (default)", "url": "https://rr.example/a2?c=ANDROID"},
        {"format_id": "140", "vcodec": "none", "acodec": "mp4a.40.2", "language": "ar",
         "audio_track_name": "العربية", "filesize_approx": 900.6,
         "url": "http://rr.example/a140"},
        {"format_id": "139", "vcodec": "none", "acodec": "mp4a.40.5", "language": "und",
         "url": "https://rr.example/a139"},
        "pas un format"]})x");
    tools.script(Json::array({{{"match", "--dump-single-json"}, {"stdout", answer.dump()}}}));

    const CliRun formats = runCli(tools, {"formats", "a&b", "--height", "1080", "--audio", "fr"});

    EXPECT_EQ(formats.exitCode, 0) << formats.errors.toStdString();
    QString expected = QString::fromUtf8(
        R"x({"videoUrl":"https://rr.example/v137?c=%20WEB_EMBEDDED%20&pot=xyz",)x"
        R"x("audioUrl":"https://rr.example/a251?clen=1000","width":1920,"height":1080,"fps":60,)x"
        R"x("videoCodec":"avc1.640028","audioCodec":"opus","videoFormatId":"137",)x"
        R"x("audioFormatId":"251-1","audioLanguage":"fr","audioTrackName":"French (dubbed)",)x"
        R"x("preferredAudioMatched":true,"originalAudioSelected":false,)x"
        R"x("availableAudioTracks":[)x"
        R"x({"key":"fr","language":"fr","label":"French (dubbed)","original":false},)x"
        R"x({"key":"original","language":"en","label":"English original (default)",)x"
        R"x("original":true},)x"
        R"x({"key":"ar","language":"ar","label":"العربية","original":false}],)x"
        R"x("videoHeaders":{"Accept-Language":"fr","Accept":"*/*","User-Agent":"agent-vidéo",)x"
        R"x("X-Num":"5"},)x"
        R"x("audioHeaders":{"Accept-Language":"fr","Accept":"*/*","User-Agent":"agent-audio",)x"
        R"x("Zulu":"u","Cookie":"c=1","Zeta":"z"},)x"
        R"x("httpHeaders":{"Accept-Language":"fr","Accept":"*/*","User-Agent":"agent-vidéo",)x"
        R"x("X-Num":"5","Cookie":"c=1","Zeta":"z","Zulu":"u"},)x"
        R"x("youtubeClient":"WEB_EMBEDDED","audioYoutubeClient":null,)x"
        R"x("videoLength":300000,"audioLength":1000,"videoExt":"mp4","audioExt":"webm",)x"
        R"x("videoMimeType":"video/mp4; codecs=\"avc1.640028\"","audioMimeType":"audio/webm",)x"
        R"x("availableHeights":[360,720,1080],"maxAvailableHeight":1080,)x"
        R"x("ytDlpPath":"TOOLS/yt-dlp","denoPath":"TOOLS/deno",)x"
        R"x("watchUrl":"https://www.youtube.com/watch?v=a%26b",)x"
        R"x("source":"web_embedded qualités strictes 17.21"})x");
    expected.replace(QStringLiteral("TOOLS"), tools.folder());
    EXPECT_EQ(formats.outputLines, QStringList{expected});
}
