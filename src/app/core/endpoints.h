#pragma once

#include <QString>

namespace mirelo {

// Base addresses of the outside hosts. The defaults are the real hosts; tests and mirelo-cli
// point them elsewhere.
struct Endpoints {
    QString youtubeWeb = QStringLiteral("https://www.youtube.com");
    QString youtubeThumbnails = QStringLiteral("https://i.ytimg.com");
};

} // namespace mirelo
