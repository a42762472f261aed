// The recording format's fixed words and limits, shared by its one reader (replay_parser.h) and
// its one writer (recording_writer.h); docs/recording-format.md describes the format.
//
// The reader and the writer build into the scripted library and into the monitor as one static
// module, so that what the monitor writes is what the library reads.
#pragma once

#include <frameinput/scripted.h>

#include <cstddef>
#include <cstdint>

namespace frameinput::platform::scripted {

// The first line is these two fields: the format's name and its version.
constexpr char kRecordingName[] = "frameinput-recording";
constexpr int kRecordingVersion = 1;

constexpr size_t kMaxRecordingSize = 64u << 20;
constexpr size_t kMaxRecordingLine = 4096;
constexpr size_t kMaxRecordingFrames = 1000000;
constexpr int kMaxAcquiresPerFrame = 8;
// One hour of the virtual counter: a longer pause between two frames is no recording of ours.
constexpr int64_t kMaxFrameInterval = int64_t{3600} * FI_SCRIPTED_COUNTER_FREQUENCY;

} // namespace frameinput::platform::scripted
