#include "core/qt_message_log.h"
#include "support/offline_process.h"

#include <gtest/gtest.h>

#ifdef MIRELO_GUI_TESTS
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char* argv[]) {
    TestApplication application(argc, argv);
    // Qt's and QML's own messages reach the log like the application's lines, and its captures.
    mirelo::sendQtMessagesToLog();
    ::testing::InitGoogleTest(&argc, argv);
    mirelo::test::OfflineProcess offline;
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    listeners.Append(&offline);
    const int status = RUN_ALL_TESTS();
    listeners.Release(&offline);
    return status;
}
