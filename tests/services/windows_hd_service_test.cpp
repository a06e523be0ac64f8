#include "services/playback/windows_hd_service.h"

#include "core/failure.h"
#include "core/log.h"
#include "support/fake_tool_folder.h"
#include "support/task_outcome.h"

#include <QCoroTask>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace std::chrono_literals;
using mirelo::test::failureOf;
using mirelo::test::FakeToolFolder;

namespace {

const Json answer = Json::parse(R"({"id": "abc", "formats": [
    {"format_id": "137", "vcodec": "avc1", "acodec": "none", "height": 1080,
     "url": "https://rr.example/v?clen=10"},
    {"format_id": "251", "vcodec": "none", "acodec": "opus", "url": "https://rr.example/a"}]})");

class WindowsHdServiceTest : public ::testing::Test {
protected:
    WindowsHdServiceTest() { deno = tools.write("deno", "#!/bin/sh\n"); }

    std::optional<HdStream> extract(std::chrono::milliseconds limit = 20s) {
        WindowsHdService service(tools.locator(), Endpoints{}, {limit});
        return QCoro::waitFor(service.getEmbeddedHdStream("", "auto", 1080, "a b&c"));
    }

    FakeToolFolder tools;
    QString deno;
    Log::Capture log;
};

} // namespace

TEST_F(WindowsHdServiceTest, RunsYtDlpWithTheEmbeddedClientAndReadsItsAnswer) {
    tools.script(Json::array({{{"stdout", "\n  " + answer.dump() + "\n"}}}));

    const std::optional<HdStream> result = extract();

    ASSERT_TRUE(result);
    const QString watch = "https://www.youtube.com/watch?v=a%20b%26c";
    EXPECT_EQ(tools.arguments(0),
              (QStringList{"--ignore-config", "--no-playlist", "--no-warnings", "--encoding",
                           "utf-8", "--socket-timeout", "20", "--retries", "2", "--js-runtimes",
                           "deno:" + deno, "--extractor-args", "youtube:player_client=web_embedded",
                           "--skip-download", "--dump-single-json", watch}));
    EXPECT_EQ(qs(tools.calls()[0]["cwd"].get<std::string>()), tools.folder());
    EXPECT_EQ(result->watchUrl, watch);
    EXPECT_EQ(result->ytDlpPath, tools.ytDlp());
    EXPECT_EQ(result->videoLength, 10);
    EXPECT_EQ(log.lines().first(), "[HD-WINDOWS][17.14] extraction web_embedded cible=1080");
}

TEST_F(WindowsHdServiceTest, FailedOrUnreadableRunsGiveNothing) {
    struct Case {
        Json run;
        QString logged; // "" when only the start line is written
    };
    const Case cases[] = {
        {{{"stderr", "ERROR:  vidéo\n\tprivée  "}, {"exitCode", 1}},
         "[HD-WINDOWS][17.14] web_embedded indisponible: ERROR: vidéo privée"},
        {{{"exitCode", 3}}, "[HD-WINDOWS][17.14] web_embedded indisponible: code 3"},
        {{{"stderr", std::string(600, 'e')}, {"exitCode", 1}},
         "[HD-WINDOWS][17.14] web_embedded indisponible: " + QString(500, 'e') + "…"},
        {{{"stdout", "   \n"}}, ""},
        {{{"stdout", "{\"formats\": ["}}, "[HD-WINDOWS][17.14] JSON web_embedded invalide: "},
        {{{"stdout", "[1, 2]"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run.dump());
        tools.script(Json::array({c.run}));
        Log::Capture lines;
        EXPECT_FALSE(extract());
        ASSERT_EQ(lines.lines().size(), c.logged.isEmpty() ? 1 : 2);
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(lines.lines()[1].startsWith(c.logged)) << lines.lines()[1].toStdString();
        }
    }
}

TEST_F(WindowsHdServiceTest, MissingToolsAreNamed) {
    // The pair falls back to the working directory's folder, which has no deno.
    QFile::remove(deno);
    WindowsHdService withoutDeno(ToolLocator(tools.root() + "/absent", tools.folder()), Endpoints{},
                                 {});
    const auto noDeno = failureOf(withoutDeno.getEmbeddedHdStream("", "auto", 1080, "abc"));
    ASSERT_TRUE(noDeno);
    EXPECT_EQ(noDeno->message(), "deno absent. Lance scripts/prepare-hd-tools.sh.");

    FakeToolFolder empty;
    QFile::remove(empty.ytDlp());
    WindowsHdService withoutYtDlp(empty.locator(), Endpoints{}, {});
    const auto noYtDlp = failureOf(withoutYtDlp.getEmbeddedHdStream("", "auto", 1080, "abc"));
    ASSERT_TRUE(noYtDlp);
    EXPECT_EQ(noYtDlp->message(), "yt-dlp absent. Lance scripts/prepare-hd-tools.sh.");
    EXPECT_TRUE(tools.calls().empty());
}

TEST_F(WindowsHdServiceTest, AnExtractionPastItsLimitIsEndedAndTimesOut) {
    tools.script(Json::array({{{"hang", true}}}));
    WindowsHdService service(tools.locator(), Endpoints{}, {300ms});
    const auto failure = failureOf(service.getEmbeddedHdStream("", "auto", 1080, "abc"));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), FailureKind::timeout);
    EXPECT_TRUE(tools.childrenEnded());
}
