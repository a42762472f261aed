// The recording format's reader: text in, frames out, every fault reported with its line.
//
// Kept apart from the scripted state so that it can be fuzzed on its own. The text is untrusted:
// the parser reads only inside the given bytes and bounds everything it stores.
#pragma once

#include <frameinput/scripted.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/scripted/recording_format.h"

namespace frameinput::platform::scripted {

struct RecordedCall {
    enum class Kind : uint8_t { Acquire, Read };
    FiScriptedDevice device;
    Kind kind;
    HRESULT result;
    uint8_t downKeys[32]; // a successful keyboard read: bit (code % 8) of byte (code / 8)
    int32_t motion[3];    // a successful mouse read: x, y, wheel
    uint8_t buttons[4];   // a successful mouse read: the four button bytes
};

struct Recording {
    std::vector<int64_t> intervals;  // counts of the virtual counter, one per frame
    std::vector<size_t> firstCall;   // index into calls of each frame's first, and one past the end
    std::vector<RecordedCall> calls; // in the order the recorded host made them
};

// Fills `recording` and returns true, or returns false with `error` filled in.
bool ParseRecording(const char *text, size_t size, Recording &recording,
                    FiScriptedReplayError &error) noexcept;

} // namespace frameinput::platform::scripted
