// The scripted input of the bundled recording: a few seconds of typing, a held shift, a held
// space, mouse motion and the wheel, a double-click, a second click that comes too late, and a
// moment of lost keyboard input.
#pragma once

#include <cstdint>
#include <string>

#include <frameinput/scripted.h>

namespace frameinput::monitor {

constexpr int kBundledFramesPerSecond = 20;
constexpr int64_t kBundledFrameCounts = FI_SCRIPTED_COUNTER_FREQUENCY / kBundledFramesPerSecond;
constexpr int kBundledFrames = 140; // seven seconds

// Sets the scripted keys, buttons, motion and answers that frame `frame` (from 1) reads.
void ApplyBundledScenario(int frame);

// Plays the whole scenario through the monitor's host on the scripted platform and returns the
// recording that --record would write of it.
std::string GenerateBundledRecording();

} // namespace frameinput::monitor
