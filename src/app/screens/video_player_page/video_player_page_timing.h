#pragma once

#include <chrono>

namespace mirelo {

// The waits of the player page. Tests shorten them; the product keeps these values.
struct VideoPlayerPageTiming {
    std::chrono::milliseconds muxedLimit{3000};
    std::chrono::milliseconds mediaReadyLimit{10000};
    std::chrono::milliseconds seekConfirmLimit{3000};
    std::chrono::milliseconds seekRetryPause{350};
    std::chrono::milliseconds bufferPoll{120};
    std::chrono::milliseconds prebufferLimit{45000};
    std::chrono::milliseconds expectedHeightLimit{30000};
    std::chrono::milliseconds loadingWaitStep{50};
    int loadingWaitSteps = 100;
    std::chrono::milliseconds audioDiscoveryLimit{15000};
};

} // namespace mirelo
