// What a person installs: the tree `cmake --install` places and the .deb CPack makes of it, each
// checked with the desktop's own validators and started to its first frame away from the build.
#include "support/mirelo_process.h"
#include "support/screenshots.h"
#include "support/x_display.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mirelo::test;

namespace {

// The private libraries' folder under the prefix (Debian's multiarch one here).
const QString libraryFolder = QStringLiteral(MIRELO_LIBRARY_FOLDER);

struct ToolRun {
    bool succeeded = false;
    QString output;
};

ToolRun run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(180000);
    return {finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
            QString::fromUtf8(process.readAll())};
}

QStringList filesUnder(const QString& root) {
    QStringList files;
    QDirIterator found(root, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext()) {
        files.append(QDir(root).relativeFilePath(found.next()));
    }
    files.sort();
    return files;
}

QStringList expectedFiles() {
    QStringList files = {"bin/mirelo",
                         "bin/mirelo-cli",
                         libraryFolder + "/libmirelo_app.so",
                         libraryFolder + "/libmirelo_core.so",
                         libraryFolder + "/libmirelo_keychain.so",
                         "share/applications/mirelo.desktop",
                         "share/doc/mirelo/changelog.gz",
                         "share/doc/mirelo/copyright",
                         "share/icons/hicolor/scalable/apps/mirelo.svg",
                         "share/metainfo/mirelo.metainfo.xml",
                         "share/mirelo/prepare-hd-tools.sh"};
    for (const int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        files.append(QStringLiteral("share/icons/hicolor/%1x%1/apps/mirelo.png").arg(size));
    }
    files.sort();
    return files;
}

// The program under `prefix` reaches its first frame with its own libraries, not the build's;
// a screenshot of its window is kept as `name`.
void startsToItsFirstFrame(const QString& prefix, const QString& name) {
    const PrivateDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb, xdotool and ffmpeg are needed (scripts/deps.sh)";
    QTemporaryDir home;
    MireloProcessSetting setting;
    setting.environment = display.environment();
    setting.executable = prefix + "/bin/mirelo";
    setting.workingFolder = home.path();
    MireloProcess mirelo(home.path(), {}, setting);
    ASSERT_TRUE(mirelo.waitForFirstFrame()) << mirelo.output().toStdString();

    QFile maps(QStringLiteral("/proc/%1/maps").arg(mirelo.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_TRUE(mapped.contains((prefix + "/" + libraryFolder + "/libmirelo_app.so").toUtf8()));
    EXPECT_FALSE(mapped.contains(MIRELO_BUILD_DIR "/src/app/")) << "a library of the build";

    // The rail's red play mark is drawn at the top left of the main screen.
    EXPECT_TRUE(eventually([&] {
        return shareOfPixels(display.grab(QRect(10, 10, 88, 88)), [](const QColor& pixel) {
                   return pixel.red() > 200 && pixel.green() < 120 && pixel.blue() < 120;
               }) > 0.08;
    })) << "the main screen is drawn";
    saveScreenshot(display.grab(QRect(10, 10, 1280, 720)), name);
}

} // namespace

TEST(InstalledTree, HoldsTheProgramsLibrariesMenuEntryIconsAndMetadata) {
    QTemporaryDir prefix;
    const ToolRun install =
        run(CMAKE_COMMAND, {"--install", MIRELO_BUILD_DIR, "--prefix", prefix.path()});
    ASSERT_TRUE(install.succeeded) << install.output.toStdString();
    EXPECT_EQ(filesUnder(prefix.path()), expectedFiles());

    const ToolRun desktopEntry =
        run("desktop-file-validate", {prefix.filePath("share/applications/mirelo.desktop")});
    EXPECT_TRUE(desktopEntry.succeeded && desktopEntry.output.isEmpty())
        << desktopEntry.output.toStdString();
    // The component keeps the application id `mirelo` rather than a reverse domain name.
    const ToolRun metadata =
        run("appstreamcli",
            {"validate", "--no-net", "--pedantic", "--override=cid-desktopapp-is-not-rdns=info",
             prefix.filePath("share/metainfo/mirelo.metainfo.xml")});
    EXPECT_TRUE(metadata.succeeded) << metadata.output.toStdString();

    for (const int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const QImage icon(
            prefix.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/mirelo.png").arg(size)));
        EXPECT_EQ(icon.size(), QSize(size, size));
    }
}

TEST(InstalledTree, ItsProgramStartsToItsFirstFrameOnItsOwnLibraries) {
    QTemporaryDir prefix;
    const ToolRun install =
        run(CMAKE_COMMAND, {"--install", MIRELO_BUILD_DIR, "--prefix", prefix.path()});
    ASSERT_TRUE(install.succeeded) << install.output.toStdString();
    startsToItsFirstFrame(prefix.path(), "installed_first_frame");
}

TEST(DebianPackage, DeclaresWhatItNeedsPassesLintianAndItsProgramStarts) {
    QTemporaryDir work;
    const ToolRun package =
        run(CPACK_COMMAND, {"--config", MIRELO_BUILD_DIR "/CPackConfig.cmake", "-B", work.path()});
    ASSERT_TRUE(package.succeeded) << package.output.toStdString();
    const QStringList made = QDir(work.path()).entryList({"mirelo_*.deb"});
    ASSERT_EQ(made.size(), 1);
    const QString deb = work.filePath(made.first());

    const ToolRun depends = run("dpkg-deb", {"--field", deb, "Depends"});
    ASSERT_TRUE(depends.succeeded) << depends.output.toStdString();
    for (const char* needed :
         {"libqt6quick6", "libqt6quickcontrols2-6", "libqt6keychain1", "libqcoro6core0",
          "libsqlite3-0", "libcurl4", "ca-certificates", "libmpv2", "libsecret-1-0",
          "qml6-module-qtquick-controls", "qml6-module-qtquick-layouts", "qt6-qpa-plugins"}) {
        EXPECT_TRUE(depends.output.contains(needed))
            << needed << " in " << depends.output.toStdString();
    }
    const ToolRun contents = run("dpkg-deb", {"--contents", deb});
    for (const QString& file : expectedFiles()) {
        EXPECT_TRUE(contents.output.contains(" ./usr/" + file + "\n")) << file.toStdString();
    }
    if (!QStandardPaths::findExecutable("lintian").isEmpty()) {
        const ToolRun lintian = run("lintian", {"--fail-on", "error", deb});
        EXPECT_TRUE(lintian.succeeded) << lintian.output.toStdString();
    }

    // Unpacked into a fresh root, where nothing of the build is.
    const ToolRun unpack = run("dpkg-deb", {"--extract", deb, work.filePath("root")});
    ASSERT_TRUE(unpack.succeeded) << unpack.output.toStdString();
    startsToItsFirstFrame(work.filePath("root/usr"), "deb_first_frame");
}
