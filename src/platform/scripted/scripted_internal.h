// What the scripted platform offers the library's own tests beyond its public control interface.
#pragma once

#include <cstdint>

namespace frameinput::platform::scripted {

// What the frequency query answers from now on. The library's two clocks read it once, at load,
// so this reaches only clocks constructed later.
void SetCounterFrequency(int64_t frequency);

// The motion that the next successful mouse read returns, replacing whatever was added so far.
void SetMouseMotion(const int32_t motion[3]);

} // namespace frameinput::platform::scripted
