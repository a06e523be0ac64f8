#include "player/test_media.h"

#include <QCoreApplication>
#include <QFileInfo>

// Makes the test media before the suites run (a test fixture of its own), so that no test's
// waits count the minutes a cold machine's first encodes can take.
int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const mirelo::test::TestMedia& media = mirelo::test::TestMedia::files();
    for (const QString& file : {media.videoWithAudio, media.videoOnly, media.audioOnly}) {
        if (!QFileInfo(file).isFile()) {
            return 1;
        }
    }
    return 0;
}
