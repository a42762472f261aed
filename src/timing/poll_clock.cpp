#include "timing/poll_clock.h"

#include "platform/platform.h"

namespace frameinput {

namespace {

// A counter that reports no frequency has no usable seconds per count; its intervals read 0.0
// rather than the infinity or NaN that the division would give.
double SecondsPerCount(int64_t frequency) {
    return frequency == 0 ? 0.0 : 1.0 / static_cast<double>(frequency);
}

} // namespace

CPollClock::CPollClock() : m_lastCount(0), m_secondsPerCount(0.0) {
    int64_t frequency = 0;
    platform::ReadCounterFrequency(&frequency);
    m_secondsPerCount = SecondsPerCount(frequency);
    Restart();
}

void CPollClock::Restart() { platform::ReadCounter(&m_lastCount); }

double CPollClock::Elapsed() {
    int64_t count = 0;
    platform::ReadCounter(&count);
    // Wrapping subtraction: a counter that jumps by more than the 64-bit range is no real gap, and
    // the wrap keeps even that well defined.
    const int64_t difference =
        static_cast<int64_t>(static_cast<uint64_t>(count) - static_cast<uint64_t>(m_lastCount));
    m_lastCount = count;
    return static_cast<double>(difference) * m_secondsPerCount;
}

// The only objects the library constructs at load time, in this order: the keyboard's clock, then
// the mouse's. Both live in this one translation unit, so the order is the order of definition.
// Windows runs these constructors in the C run-time start-up before DllMain; on ELF platforms the
// dynamic loader runs them from the library's initialisation section before dlopen returns (or
// before main, when the host links the library directly). Neither clock has anything to do when
// the library unloads, and no other object of the library has a constructor or destructor that
// runs at load or unload.
CPollClock g_keyboardClock;
CPollClock g_mouseClock;

} // namespace frameinput
