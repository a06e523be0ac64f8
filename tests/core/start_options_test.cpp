#include "core/failure.h"
#include "start_options.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mirelo;

namespace {

QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& text) {
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return file.fileName();
}

} // namespace

TEST(StartOptionsTest, TakesTheEndpointsFileAndKeepsEveryOtherArgumentAsIgnored) {
    QTemporaryDir folder;
    const QString file =
        writeFile(folder, "endpoints.json", R"({"youtubeWeb":"http://127.0.0.1:8080"})");

    const StartOptions none = StartOptions::fromArguments({});
    EXPECT_EQ(none.endpoints, Endpoints());
    EXPECT_TRUE(none.ignored.isEmpty());

    const StartOptions options =
        StartOptions::fromArguments({"--premier", "--endpoints", file, "dernier"});
    EXPECT_EQ(options.endpoints.youtubeWeb, "http://127.0.0.1:8080");
    EXPECT_EQ(options.endpoints.sponsorBlock, Endpoints().sponsorBlock);
    EXPECT_EQ(options.ignored, QStringList({"--premier", "dernier"}));
    EXPECT_EQ(options.videoToPlay, std::nullopt);
}

// The id is the player's to judge: anything after --play is taken as it is.
TEST(StartOptionsTest, TakesTheVideoToPlayAsGiven) {
    const struct {
        QStringList arguments;
        QString video;
    } cases[] = {
        {{"--play", "dQw4w9WgXcQ"}, "dQw4w9WgXcQ"},
        {{"--play", "pas un id", "--play", "res00000001"}, "res00000001"},
        {{"--play", ""}, ""},
        {{"--play", "--endpoints"}, "--endpoints"},
    };
    for (const auto& [arguments, video] : cases) {
        const StartOptions options = StartOptions::fromArguments(arguments);
        EXPECT_EQ(options.videoToPlay, std::optional<QString>(video))
            << arguments.join(' ').toStdString();
        EXPECT_TRUE(options.ignored.isEmpty());
    }
}

TEST(StartOptionsTest, AMissingOrWrongEndpointsFileIsAFailureSayingWhy) {
    QTemporaryDir folder;
    const struct {
        QStringList arguments;
        QString message;
    } cases[] = {
        {{"--endpoints"}, "Fichier d’adresses manquant après --endpoints."},
        {{"--play"}, "Identifiant de vidéo manquant après --play."},
        {{"--endpoints", folder.filePath("absent.json")},
         "Fichier d’adresses invalide : impossible de lire " + folder.filePath("absent.json") +
             "."},
        {{"--endpoints", writeFile(folder, "cut.json", R"({"youtubeWeb":"http://127.0)")},
         "Fichier d’adresses invalide : " + folder.filePath("cut.json") + " n’est pas du JSON."},
        {{"--endpoints", writeFile(folder, "host.json", R"({"youtube":"http://127.0.0.1"})")},
         "Fichier d’adresses invalide : nom d’hôte inconnu « youtube »."},
    };
    for (const auto& [arguments, message] : cases) {
        try {
            StartOptions::fromArguments(arguments);
            ADD_FAILURE() << arguments.join(' ').toStdString();
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.message(), message);
        }
    }
}
