#include "core/preference_store.h"
#include "support/eventually.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace std::chrono_literals;
using mirelo::test::eventually;

namespace {

// Runs the real `mirelo` executable with its data folder in `home` until its first frame.
class MireloProcess {
public:
    explicit MireloProcess(const QString& home) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", home);
        environment.insert("XDG_CACHE_HOME", home + "/cache");
        _process.setProcessEnvironment(environment);
        _process.setProcessChannelMode(QProcess::MergedChannels);
        _process.start(MIRELO_EXECUTABLE, {"--premier", "argument"});
    }
    ~MireloProcess() {
        _process.terminate();
        if (!_process.waitForFinished(5000)) {
            _process.kill();
            _process.waitForFinished();
        }
    }

    bool waitForFirstFrame() {
        return eventually(
            [&] {
                _output += _process.readAll();
                return _output.contains("[STARTUP] first frame after");
            },
            20s);
    }
    const QByteArray& output() const { return _output; }

private:
    QProcess _process;
    QByteArray _output;
};

QString dataFolder(const QTemporaryDir& home) {
    return home.path() + "/Mirelo";
}

} // namespace

TEST(StartupProcess, ReachesItsFirstFrameAndLogsToItsDataFolder) {
    QTemporaryDir home;
    QDir().mkpath(dataFolder(home));
    {
        PreferenceStore seed(dataFolder(home) + "/preferences.sqlite");
        seed.setText("mirelo.history.v1",
                     R"([{"id":"v1","title":"T","author":"","thumbnailUrl":""}])");
    }
    MireloProcess mirelo(home.path());
    ASSERT_TRUE(mirelo.waitForFirstFrame()) << mirelo.output().toStdString();

    // Each line reaches the error output just before the log file.
    EXPECT_TRUE(eventually([&] {
        QFile log(dataFolder(home) + "/mirelo.log");
        return log.open(QIODevice::ReadOnly) &&
               log.readAll().contains("[STARTUP] first frame after");
    }));
    EXPECT_EQ(
        PreferenceStore(dataFolder(home) + "/preferences.sqlite").getText("mirelo.watch_counts.v1"),
        R"({"v1":1})")
        << "start-up loaded the history and counted its video once";
}

TEST(StartupProcess, StartsWithDefaultsWhenTheDatabaseIsDamaged) {
    QTemporaryDir home;
    QDir().mkpath(dataFolder(home));
    {
        QFile damaged(dataFolder(home) + "/preferences.sqlite");
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray("garbage").repeated(1000));
    }
    MireloProcess mirelo(home.path());
    ASSERT_TRUE(mirelo.waitForFirstFrame()) << mirelo.output().toStdString();
    EXPECT_TRUE(mirelo.output().contains("[STORE] damaged database moved aside"));

    const QStringList aside = QDir(dataFolder(home)).entryList({"preferences.sqlite.damaged-*"});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dataFolder(home) + "/" + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("garbage").repeated(1000)) << "kept, not deleted";
}
