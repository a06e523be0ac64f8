#include "screen_youtube_options.h"

namespace mirelo {

namespace {
std::function<YoutubeServiceOptions()>& maker() {
    static std::function<YoutubeServiceOptions()> make = &YoutubeServiceOptions::standard;
    return make;
}
} // namespace

YoutubeServiceOptions screenYoutubeOptions() {
    return maker()();
}

void setScreenYoutubeOptions(std::function<YoutubeServiceOptions()> make) {
    maker() = std::move(make);
}

} // namespace mirelo
