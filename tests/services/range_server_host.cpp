// Serves a complete file with the loopback range server after lowering its own descriptor
// limit to the descriptors it has open plus a few spare ones; prints its port, then serves
// until it is ended. Used to run the server out of descriptors without touching the tests'
// own process.
#include "services/playback/progressive_range_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <sys/resource.h>

using namespace mirelo;

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        return 2;
    }
    auto video = std::make_shared<GrowingSource>();
    video->kind = QStringLiteral("video");
    video->file = QString::fromLocal8Bit(argv[1]);
    video->expectedLength = QFileInfo(video->file).size();
    video->exitCode = 0;
    ProgressiveRangeServer server(video, QStringLiteral("video/mp4"),
                                  ProgressiveRangeServer::Timing{});
    server.listen();

    const auto open = QDir(QStringLiteral("/proc/self/fd"))
                          .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                          .size();
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = rlim_t(open) + rlim_t(std::atoi(argv[2]));
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 3;
    }
    std::printf("port %d\n", server.port());
    std::fflush(stdout);
    return application.exec();
}
