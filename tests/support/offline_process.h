#pragma once

#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace mirelo::test {

// Keeps a test process off the network. The process's own hosts (Endpoints::forThisProcess) are
// a listener on 127.0.0.1 that answers nothing, and the yt-dlp first on the PATH, for this
// process and its children, is the fake one refusing every run. A test whose services reach
// either fails, naming what they asked: a test that needs the network gives its services fakes.
// Made once, after the application and before the first service.
class OfflineProcess : public ::testing::EmptyTestEventListener {
public:
    OfflineProcess();

    void OnTestStart(const ::testing::TestInfo&) override;
    void OnTestEnd(const ::testing::TestInfo&) override;

private:
    QStringList ytDlpCalls() const;

    QTcpServer _hosts;
    int _connections = 0;
    QStringList _requests;
    QTemporaryDir _tools;
    qsizetype _ytDlpCallsBefore = 0;
};

} // namespace mirelo::test
