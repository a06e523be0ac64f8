#pragma once

namespace mirelo {

// Process-wide preparation of the media engine, done once at start-up before any player exists.
class MediaEngine {
public:
    // libmpv refuses to start unless numbers are formatted the C way; the toolkit sets the
    // user's locale when the application object is created, so this runs after that.
    static void initialize();
};

} // namespace mirelo
