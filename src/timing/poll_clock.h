// The interval clock that gives each device update the seconds since the previous reading.
#pragma once

#include <cstdint>

namespace frameinput {

class CPollClock {
public:
    CPollClock();

    // Starts a new interval at the present counter value.
    void Restart();
    // The seconds since the latest Restart or Elapsed, in double precision; starts the next
    // interval exactly where this one ends, so successive readings neither lose nor repeat time.
    double Elapsed();

private:
    int64_t m_lastCount; // start of the interval in progress
    double m_secondsPerCount;
};

// Shared by every keyboard and every mouse of the process respectively.
extern CPollClock g_keyboardClock;
extern CPollClock g_mouseClock;

} // namespace frameinput
