// The performance counter on POSIX systems: the monotonic clock, in nanoseconds.
//
// clock_gettime needs nothing set up, so the counter answers during static initialisation too,
// before the library's own constructors have run.
#include <ctime>

#include "platform/platform.h"

namespace frameinput::platform {

void ReadCounterFrequency(int64_t *frequency) { *frequency = 1000000000; }

void ReadCounter(int64_t *count) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    *count = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace frameinput::platform
