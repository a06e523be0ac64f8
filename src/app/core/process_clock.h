#pragma once

#include <chrono>

namespace mirelo {

// The one clock the start-up lines are told by, so that the first frame and the first video
// frame are measured from the same moment: the start of the program's own code.
void startProcessClock();
std::chrono::milliseconds sinceProcessStart();

} // namespace mirelo
