// Loads one channel catalogue through WindowsChannelVideoCatalogService from the yt-dlp found in
// the folder given as argument, and prints how many videos came back and how long the load took.
#include "services/youtube/windows_channel_video_catalog_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: catalogue_load TOOL_FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    mirelo::WindowsChannelVideoCatalogService service(mirelo::ToolLocator(folder, folder),
                                                      mirelo::Endpoints{}, {});
    QElapsedTimer elapsed;
    elapsed.start();
    const mirelo::VideoCatalogue catalogue = QCoro::waitFor(service.getMetadata("UCbench"));
    std::printf("videos=%lld load_ms=%lld\n", static_cast<long long>(catalogue.size()),
                static_cast<long long>(elapsed.elapsed()));
    return catalogue.isEmpty() ? 1 : 0;
}
