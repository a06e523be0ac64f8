#include "support/radar_world.h"
#include "support/task_outcome.h"

#include <QCoro/QCoroProcess>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;

namespace {

struct CliRun {
    int exitCode = -1;
    QStringList lines;
    QString errors;
};

QCoro::Task<CliRun> runCli(QStringList arguments) {
    QProcess process;
    process.setProgram(QStringLiteral(MIRELO_CLI));
    process.setArguments(arguments);
    co_await qCoro(process).start();
    co_await qCoro(process).waitForFinished(30000);
    CliRun run;
    run.exitCode = process.exitCode();
    run.lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.errors = QString::fromUtf8(process.readAllStandardError());
    co_return run;
}

class RadarCli : public ::testing::Test {
protected:
    // mirelo-cli radar ARGUMENTS on the world's database, YouTube on its fake.
    CliRun radar(QStringList arguments) {
        const QString file = folder.filePath(QStringLiteral("endpoints.json"));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(R"({"youtubeWeb":")" + world.server.baseUrl().toString().toUtf8() + R"("})");
        out.close();
        arguments.prepend(QStringLiteral("radar"));
        arguments << QStringLiteral("--endpoints") << file << QStringLiteral("--database")
                  << world.store.path();
        return *runToEnd(runCli(arguments)).value;
    }

    QTemporaryDir folder;
    RadarWorld world;
};

} // namespace

TEST_F(RadarCli, PrintsEachProposedVideoWithItsLaneScoreReasonsAndParts) {
    world.seed();
    const CliRun run = radar({"--seed", "42"});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_FALSE(run.lines.isEmpty());

    const OrderedJson first = OrderedJson::parse(run.lines.first().toStdString());
    EXPECT_EQ(first["lane"], "forYou");
    EXPECT_EQ(first["rank"], 1);
    EXPECT_TRUE(first["score"].is_number_integer());
    EXPECT_FALSE(first["reasons"].empty());
    std::vector<std::string> parts;
    for (const auto& [label, value] : first["breakdown"].items()) {
        parts.push_back(label);
    }
    EXPECT_EQ(parts,
              (std::vector<std::string>{"Sujet", "Habitudes", "Favoris", "Découverte", "Session"}))
        << "the parts in their order";
    for (const QString& line : run.lines) {
        const Json json = Json::parse(line.toStdString());
        EXPECT_TRUE(QStringList({"forYou", "continueTopic", "discovery"})
                        .contains(qs(json["lane"].get<std::string>())));
        EXPECT_NE(json["video"]["id"], "h1") << "already watched";
        EXPECT_FALSE(json["category"].get<std::string>().empty());
    }

    EXPECT_EQ(radar({"--seed", "42"}).lines, run.lines) << "the same seed, the same feed";
    // The index knows none of these queries.
    const CliRun relax = radar({"--mode", "relax", "--interest", "Musique"});
    EXPECT_EQ(relax.exitCode, 1);
    EXPECT_TRUE(relax.errors.contains("Le Radar n’a rien trouvé à proposer."));
    EXPECT_TRUE(world.index.queries().contains("musique artistes concert nouveautés relaxing"));
}

TEST_F(RadarCli, ExplainsWhatTheYoungAudienceFilterKeptOut) {
    world.seed();
    world.store->setInt("mirelo.settings.young_audience_filter.v1", 1);
    const CliRun plain = radar({});
    ASSERT_EQ(plain.exitCode, 0) << plain.errors.toStdString();
    EXPECT_FALSE(plain.lines.join('\n').contains("hiddenBy"));

    const CliRun explained = radar({"--explain"});
    ASSERT_EQ(explained.exitCode, 0);
    const Json last = Json::parse(explained.lines.last().toStdString());
    EXPECT_EQ(last["hiddenBy"], "youngAudienceFilter");
    EXPECT_EQ(last["reason"], "titre : « comptines »");
    EXPECT_EQ(last["video"]["id"], "r3");
    for (const QString& line : explained.lines.first(explained.lines.size() - 1)) {
        EXPECT_NE(Json::parse(line.toStdString())["video"]["id"], "r3");
    }
}

TEST_F(RadarCli, AnEmptyLibraryFindsNothingAndWrongOptionsAreRefused) {
    world.store->setText("mirelo.history.v1", "[]");
    const CliRun empty = radar({});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_TRUE(empty.lines.isEmpty());
    EXPECT_TRUE(empty.errors.contains("Ton Radar est encore vide")) << empty.errors.toStdString();
    EXPECT_TRUE(world.index.queries().isEmpty());

    for (const QStringList& wrong :
         {QStringList{"--mode", "sieste"}, QStringList{"--interest", "Cuisine"},
          QStringList{"--seed", "-3"}, QStringList{"--seed"}, QStringList{"surplus"}}) {
        const CliRun run = radar(wrong);
        EXPECT_EQ(run.exitCode, 2) << wrong.join(' ').toStdString();
        EXPECT_TRUE(run.errors.contains("Utilisation : mirelo-cli radar"))
            << run.errors.toStdString();
    }
    QProcess missing;
    missing.start(QStringLiteral(MIRELO_CLI),
                  {"radar", "--database", folder.filePath("absente.sqlite")});
    ASSERT_TRUE(missing.waitForFinished(30000));
    EXPECT_EQ(missing.exitCode(), 2);
}
