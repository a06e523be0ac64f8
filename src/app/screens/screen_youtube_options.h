#pragma once

#include "services/youtube/youtube_service.h"

#include <functional>

namespace mirelo {

// The options with which screens built from QML make their own YoutubeService: the real hosts
// and the process's yt-dlp services, unless a test that runs the whole application pointed them
// at its fake servers before loading the first screen.
YoutubeServiceOptions screenYoutubeOptions();
void setScreenYoutubeOptions(std::function<YoutubeServiceOptions()> make);

} // namespace mirelo
