#include "core/endpoints.h"
#include "core/failure.h"
#include "core/json.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mirelo;

TEST(EndpointsTest, DefaultsAreTheRealHosts) {
    const Endpoints endpoints;
    EXPECT_EQ(endpoints.youtubeWeb, "https://www.youtube.com");
    EXPECT_EQ(endpoints.youtubeApi, "https://youtubei.googleapis.com");
    EXPECT_EQ(endpoints.sponsorBlock, "https://sponsor.ajay.app");
    EXPECT_EQ(endpoints.googleOauth, "https://oauth2.googleapis.com");
    EXPECT_EQ(endpoints.googleAccounts, "https://accounts.google.com");
    EXPECT_EQ(endpoints.googleApis, "https://www.googleapis.com");
    EXPECT_EQ(endpoints.videoThumbnailUrl("abc"), "https://i.ytimg.com/vi/abc/hqdefault.jpg");
}

TEST(EndpointsTest, AMapOverridesSomeHostsAndKeepsABasePath) {
    const Endpoints endpoints = Endpoints::fromJson(Json::parse(
        R"({"youtubeThumbnails":"http://127.0.0.1:8080/images/","sponsorBlock":"http://127.0.0.1:9"})"));
    EXPECT_EQ(endpoints.videoThumbnailUrl("abc"),
              "http://127.0.0.1:8080/images/vi/abc/hqdefault.jpg");
    EXPECT_EQ(Endpoints::at(endpoints.sponsorBlock, "/api/x").toString(),
              "http://127.0.0.1:9/api/x");
    EXPECT_EQ(endpoints.youtubeWeb, Endpoints().youtubeWeb);
}

TEST(EndpointsTest, AnythingElseIsRefusedWithAFrenchMessage) {
    for (const char* text : {R"([1])", R"({"youtube":"http://x"})", R"({"youtubeWeb":"ftp://x"})",
                             R"({"youtubeWeb":"http://"})", R"({"youtubeWeb":12})",
                             R"({"youtubeWeb":"http://x/?q=1"})"}) {
        try {
            Endpoints::fromJson(Json::parse(text));
            ADD_FAILURE() << text;
        } catch (const Failure& failure) {
            EXPECT_TRUE(failure.message().startsWith("Fichier d’adresses invalide")) << text;
        }
    }
    EXPECT_THROW(Endpoints::fromJsonFile("/nonexistent/endpoints.json"), Failure);
}

TEST(EndpointsTest, AFileIsReadUpToItsBoundOnly) {
    QTemporaryDir folder;
    const auto fileOf = [&folder](const QString& name, const QByteArray& text) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    };
    const QByteArray map = R"({"youtubeWeb":"http://127.0.0.1:8080"})";
    const QString atBound =
        fileOf("at-bound.json", map + QByteArray(Endpoints::fileLimit - map.size(), ' '));
    const QString pastBound =
        fileOf("past-bound.json", map + QByteArray(Endpoints::fileLimit - map.size() + 1, ' '));

    EXPECT_EQ(Endpoints::fromJsonFile(atBound).youtubeWeb, "http://127.0.0.1:8080");
    for (const QString& path : {pastBound, QStringLiteral("/dev/zero")}) {
        try {
            Endpoints::fromJsonFile(path);
            ADD_FAILURE() << path.toStdString();
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.message(),
                      QStringLiteral("Fichier d’adresses invalide : %1 dépasse 64 Kio.").arg(path));
        }
    }
}

TEST(EndpointsTest, ChangedHostsNameOnlyTheHostsThatAreNotTheRealOnes) {
    EXPECT_TRUE(Endpoints().changedHosts().isEmpty());
    const Endpoints endpoints = Endpoints::fromJson(Json::parse(
        R"({"sponsorBlock":"http://127.0.0.1:9","youtubeWeb":"http://127.0.0.1:8080/base",)"
        R"("googleApis":"https://www.googleapis.com"})"));
    EXPECT_EQ(endpoints.changedHosts(), QStringList({"youtubeWeb http://127.0.0.1:8080/base",
                                                     "sponsorBlock http://127.0.0.1:9"}))
        << "in the order of the members; a host set to its real address is not a change";
}
