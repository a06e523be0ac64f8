#pragma once

#include <QString>

namespace mirelo::test {

// Small media files made by ffmpeg on first use and kept in the test output folder.
struct TestMedia {
    QString videoWithAudio; // 10 s, 640x360 H.264 test pattern with an AAC tone
    QString videoOnly;      // 10 s, 1280x720 H.264 test pattern, no audio
    QString audioOnly;      // 10 s AAC tone (.m4a)

    static const TestMedia& files();
};

} // namespace mirelo::test
