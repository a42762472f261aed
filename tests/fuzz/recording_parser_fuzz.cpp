// libFuzzer target for the recording parser: any bytes in, an error or a recording out, and a
// recording that loads steps to its end through the scripted platform.
//
// Built and run by scripts/stages/monitor.sh with clang's -fsanitize=fuzzer,address,undefined.
#include <frameinput/scripted.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/scripted/replay_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const char *text = reinterpret_cast<const char *>(data);
    frameinput::platform::scripted::Recording recording;
    FiScriptedReplayError error;
    if (!frameinput::platform::scripted::ParseRecording(text, size, recording, error)) {
        // An error names a line of the text (or none) and is a terminated message.
        if (std::memchr(error.message, '\0', sizeof error.message) == nullptr ||
            error.message[0] == '\0') {
            std::abort();
        }
        return 0;
    }
    const size_t frames = recording.intervals.size();
    if (recording.firstCall.size() != frames + 1 ||
        recording.firstCall.back() != recording.calls.size()) {
        std::abort();
    }
    for (size_t frame = 0; frame < frames; ++frame) {
        if (recording.firstCall[frame] > recording.firstCall[frame + 1] ||
            recording.intervals[frame] < 0) {
            std::abort();
        }
    }
    // The same text through the public functions, stepped to its end.
    FiScriptedReset();
    FiScriptedReplay *replay = FiScriptedReplayLoad(text, size, &error);
    if (replay == nullptr || FiScriptedReplayFrameCount(replay) != frames) {
        std::abort();
    }
    while (FiScriptedReplayStep(replay)) {
    }
    FiScriptedReplayFree(replay);
    return 0;
}
