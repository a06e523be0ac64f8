#include "core/tool_locator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mirelo;

namespace {

// Four folders: the packaged tool folder, the working one and two on the PATH.
class ToolLocatorTest : public ::testing::Test {
protected:
    QString folder(const QString& name) const { return root.filePath(name); }

    void place(const QString& name, const QString& fileName) const {
        QDir().mkpath(folder(name));
        QFile file(QDir(folder(name)).filePath(fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.setPermissions(file.permissions() | QFile::ExeOwner);
    }

    ToolLocator locator() const {
        return ToolLocator(folder("packaged"), folder("working"),
                           {folder("path1"), folder("path2")});
    }

    QTemporaryDir root;
};

} // namespace

TEST_F(ToolLocatorTest, FindsYtDlpInThePackagedFolderThenTheWorkingOneThenThePath) {
    const QString absent = folder("working") + "/yt-dlp";
    EXPECT_EQ(locator().ytDlp(), absent);

    place("path2", "yt-dlp");
    EXPECT_EQ(locator().ytDlp(), folder("path2") + "/yt-dlp");
    place("working", "yt-dlp");
    EXPECT_EQ(locator().ytDlp(), absent);
    place("packaged", "yt-dlp");
    EXPECT_EQ(locator().ytDlp(), folder("packaged") + "/yt-dlp");

    EXPECT_EQ(ToolLocator(folder("empty"), folder("working")).ytDlp(), absent);
}

TEST_F(ToolLocatorTest, TakesThePairFromOneToolFolderOrFromThePath) {
    const auto pair = [this] {
        const ToolLocator::Pair found = locator().ytDlpAndDeno();
        return QStringList{found.ytDlp, found.deno};
    };
    const QStringList working = {folder("working") + "/yt-dlp", folder("working") + "/deno"};
    EXPECT_EQ(pair(), working);

    place("packaged", "yt-dlp");
    place("path1", "deno");
    EXPECT_EQ(pair(), working);
    place("path2", "yt-dlp");
    EXPECT_EQ(pair(), (QStringList{folder("path2") + "/yt-dlp", folder("path1") + "/deno"}));
    place("working", "yt-dlp");
    place("working", "deno");
    EXPECT_EQ(pair(), working);
    place("packaged", "deno");
    EXPECT_EQ(pair(), (QStringList{folder("packaged") + "/yt-dlp", folder("packaged") + "/deno"}));
}

TEST(ToolLocator, NamesThisPlatformsFilesAndScript) {
    EXPECT_EQ(ToolLocator::absentMessage(ToolLocator::ytDlpFileName()),
              "yt-dlp absent. Lance scripts/prepare-hd-tools.sh.");
    EXPECT_EQ(ToolLocator::notFoundMessage(ToolLocator::denoFileName(), "/opt/deno"),
              "deno introuvable : /opt/deno");
}

// Installed under /usr, Mirelo finds the tools its user placed in the data folder
// (scripts/prepare-hd-tools.sh puts them there outside a checkout).
TEST(ToolLocator, ThisProcessAlsoLooksInTheUsersDataFolder) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the Windows tools are packaged beside the executable";
#endif
    QTemporaryDir home;
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const QString folder =
        home.filePath(QCoreApplication::applicationName() + "/assets/windows_hd");
    QDir().mkpath(folder);
    for (const QString name : {"yt-dlp", "deno"}) {
        QFile tool(folder + "/" + name);
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
        tool.setPermissions(tool.permissions() | QFile::ExeOwner);
    }
    const ToolLocator::Pair found = ToolLocator::forThisProcess().ytDlpAndDeno();
    qputenv("XDG_DATA_HOME", previous);
    EXPECT_EQ(found.ytDlp, folder + "/yt-dlp");
    EXPECT_EQ(found.deno, folder + "/deno");
}
