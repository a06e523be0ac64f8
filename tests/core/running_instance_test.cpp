#include "core/running_instance.h"

#include <QFile>
#include <QLocalServer>
#include <QLockFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mirelo;

// What mirelo-cli asks before it writes the store: whether a window runs for this data folder.
TEST(RunningInstance, IsSeenByItsSocketOrItsLiveLockOnly) {
    QTemporaryDir dataFolder;
    const InstanceNames names = instanceNames(dataFolder.path());
    EXPECT_FALSE(isMireloWindowRunning(dataFolder.path())) << "nothing runs";

    {
        // Left by a run that ended without unlocking: its process is gone.
        QFile stale(names.lockFile);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("2147483646\nmirelo\n\n");
    }
    EXPECT_FALSE(isMireloWindowRunning(dataFolder.path())) << "a lock left by a crash";
    QFile::remove(names.lockFile);

    {
        QLockFile held(names.lockFile);
        held.setStaleLockTime(0);
        ASSERT_TRUE(held.tryLock(0));
        EXPECT_TRUE(isMireloWindowRunning(dataFolder.path())) << "a window about to listen";
    }
    {
        QLocalServer listening;
        ASSERT_TRUE(listening.listen(names.serverName)) << listening.errorString().toStdString();
        EXPECT_TRUE(isMireloWindowRunning(dataFolder.path())) << "a window listening";
    }
    EXPECT_FALSE(isMireloWindowRunning(dataFolder.path())) << "after both have gone";

    QTemporaryDir otherFolder;
    EXPECT_NE(instanceNames(otherFolder.path()).serverName, names.serverName);
    EXPECT_NE(instanceNames(otherFolder.path()).lockFile, names.lockFile);
    EXPECT_EQ(instanceNames(dataFolder.path() + "/").serverName, names.serverName);
}
