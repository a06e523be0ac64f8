// The preference store on a disk that fills up or turns read-only. Each case runs the probe
// (preference_store_probe.cpp) on a small tmpfs mounted in a mount namespace of its own, so
// nothing of the machine is touched and no privilege is needed where user namespaces are on.
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString fullDiskMessage = QStringLiteral(
    "Impossible d’enregistrer : le disque est plein. Tes changements ne seront pas conservés.");
const QString readOnlyMessage =
    QStringLiteral("Impossible d’enregistrer : le dossier des données est en lecture seule. Tes "
                   "changements ne seront pas conservés.");
const QString seededHistory = QStringLiteral(
    R"(entry: mirelo.history.v1=[{"id":"v1","title":"T","author":"A","thumbnailUrl":""}])");

// Runs `script` with sh as root of a new user namespace with a mount namespace of its own;
// $PROBE is the probe, $DIR an empty folder to mount on. Nothing when namespaces are refused.
std::optional<QString> inPrivateMount(const QString& script) {
    QTemporaryDir folder;
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PROBE", PREFERENCE_STORE_PROBE);
    environment.insert("DIR", folder.path());
    shell.setProcessEnvironment(environment);
    shell.setProcessChannelMode(QProcess::MergedChannels);
    shell.start("unshare", {"--user", "--map-root-user", "--mount", "sh", "-euc", script});
    if (!shell.waitForFinished(60000) || shell.exitStatus() != QProcess::NormalExit) {
        return std::nullopt;
    }
    const QString output = QString::fromUtf8(shell.readAll());
    if (shell.exitCode() != 0) {
        ADD_FAILURE() << output.toStdString();
        return std::nullopt;
    }
    return output;
}

bool privateMountsWork() {
    QProcess shell;
    shell.start("unshare", {"--user", "--map-root-user", "--mount", "true"});
    return shell.waitForFinished(10000) && shell.exitStatus() == QProcess::NormalExit &&
           shell.exitCode() == 0;
}

// The lines of `output` between "--- name" and the next such marker.
QStringList section(const QString& output, const QString& name) {
    QStringList lines;
    bool inside = false;
    for (const QString& line : output.split('\n')) {
        if (line.startsWith("--- ")) {
            inside = line == "--- " + name;
        } else if (inside) {
            lines.append(line);
        }
    }
    return lines;
}

struct Seed {
    const char* name;
    const char* command;
    bool toldAtOpening; // the store cannot even be opened for writing
};

} // namespace

// A full disk must not pass for a damaged file: the library stays where it is, is read, and
// every change that cannot be kept says so.
TEST(PreferenceStoreDisk, AFullDiskKeepsTheLibraryAndSaysChangesAreNotKept) {
    if (!privateMountsWork()) {
        GTEST_SKIP() << "this machine refuses user and mount namespaces";
    }
    const Seed seeds[] = {{"closed database", "seed", true},
                          {"write-ahead log left by a killed writer", "seed-killed", false}};
    for (const Seed& seed : seeds) {
        SCOPED_TRACE(seed.name);
        const std::optional<QString> output = inPrivateMount(QStringLiteral(R"(
mount -t tmpfs -o size=2m tmpfs "$DIR"
"$PROBE" %1 "$DIR/preferences.sqlite"
head -c 4194304 /dev/zero > "$DIR/filler" 2>/dev/null || true
echo "--- full"
"$PROBE" open "$DIR/preferences.sqlite" mirelo.favorites.v1 '[]'
echo "--- files"
ls "$DIR"
rm "$DIR/filler"
echo "--- freed"
"$PROBE" open "$DIR/preferences.sqlite" mirelo.favorites.v1 '[]'
)")
                                                                 .arg(seed.command));
        ASSERT_TRUE(output);
        const QStringList full = section(*output, "full");
        EXPECT_TRUE(full.contains(seededHistory)) << output->toStdString();
        EXPECT_TRUE(full.contains("write: failed: " + fullDiskMessage)) << output->toStdString();
        if (seed.toldAtOpening) {
            EXPECT_TRUE(full.contains("problem: " + fullDiskMessage)) << output->toStdString();
        }
        EXPECT_TRUE(section(*output, "files").filter("damaged").isEmpty()) << output->toStdString();

        const QStringList freed = section(*output, "freed");
        EXPECT_TRUE(freed.contains("problem: ")) << output->toStdString();
        EXPECT_TRUE(freed.contains(seededHistory)) << output->toStdString();
        EXPECT_TRUE(freed.contains("write: ok")) << output->toStdString();
    }
}

TEST(PreferenceStoreDisk, AReadOnlyFolderShowsTheLibraryAndRefusesEveryWrite) {
    if (!privateMountsWork()) {
        GTEST_SKIP() << "this machine refuses user and mount namespaces";
    }
    const Seed seeds[] = {{"closed database", "seed", true},
                          {"write-ahead log left by a killed writer", "seed-killed", true}};
    for (const Seed& seed : seeds) {
        SCOPED_TRACE(seed.name);
        const std::optional<QString> output = inPrivateMount(QStringLiteral(R"(
mount -t tmpfs -o size=8m tmpfs "$DIR"
"$PROBE" %1 "$DIR/preferences.sqlite"
mount -o remount,ro "$DIR"
echo "--- read-only"
"$PROBE" open "$DIR/preferences.sqlite" mirelo.favorites.v1 '[]'
echo "--- files"
ls "$DIR"
)")
                                                                 .arg(seed.command));
        ASSERT_TRUE(output);
        const QStringList readOnly = section(*output, "read-only");
        EXPECT_TRUE(readOnly.contains(seededHistory)) << output->toStdString();
        EXPECT_TRUE(readOnly.contains("problem: " + readOnlyMessage)) << output->toStdString();
        EXPECT_TRUE(readOnly.contains("write: failed: " + readOnlyMessage))
            << output->toStdString();
        EXPECT_TRUE(section(*output, "files").filter("damaged").isEmpty()) << output->toStdString();
    }
}
