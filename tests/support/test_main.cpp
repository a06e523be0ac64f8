#include "core/qt_message_log.h"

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
    return RUN_ALL_TESTS();
}
