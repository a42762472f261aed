// Replay of a recording through the scripted platform: each step turns one recorded frame into
// the counter, the states and the queued answers that make the library see it again.
#include <frameinput/scripted.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/scripted/replay_parser.h"
#include "platform/scripted/scripted_internal.h"

struct FiScriptedReplay {
    frameinput::platform::scripted::Recording recording;
    size_t position;
};

namespace {

using frameinput::platform::scripted::AnswerNextInFrame;
using frameinput::platform::scripted::DropFrameAnswers;
using frameinput::platform::scripted::RecordedCall;

void ReportError(FiScriptedReplayError *error, const char *message) {
    if (error != nullptr) {
        error->line = 0;
        std::snprintf(error->message, sizeof error->message, "%s", message);
    }
}

FiScriptedReplay *Load(const char *text, size_t size, FiScriptedReplayError *error) {
    FiScriptedReplayError local;
    FiScriptedReplayError &report = error != nullptr ? *error : local;
    auto *replay = new (std::nothrow) FiScriptedReplay{};
    if (replay == nullptr) {
        ReportError(error, "out of memory");
        return nullptr;
    }
    if (!frameinput::platform::scripted::ParseRecording(text, size, replay->recording, report)) {
        delete replay;
        return nullptr;
    }
    return replay;
}

void ApplyRead(const RecordedCall &call) {
    if (call.result < 0) {
        return; // a failed read returns nothing, so the states it would have read stay unset
    }
    if (call.device == FI_DEVICE_KEYBOARD) {
        uint8_t keys[256];
        for (int code = 0; code < 256; ++code) {
            keys[code] = (call.downKeys[code / 8] >> (code % 8)) & 1 ? 0x80 : 0x00;
        }
        FiScriptedSetKeyboard(keys);
    } else {
        FiScriptedSetMouseButtons(call.buttons);
        frameinput::platform::scripted::SetMouseMotion(call.motion);
    }
}

} // namespace

extern "C" {

FRAMEINPUT_API FiScriptedReplay *FiScriptedReplayLoad(const char *text, size_t size,
                                                      FiScriptedReplayError *error) {
    return Load(text, size, error);
}

FRAMEINPUT_API FiScriptedReplay *FiScriptedReplayLoadFile(const char *path,
                                                          FiScriptedReplayError *error) {
    if (path == nullptr) {
        ReportError(error, "no file given");
        return nullptr;
    }
    std::FILE *file = std::fopen(path, "rb");
    if (file == nullptr) {
        if (error != nullptr) {
            error->line = 0;
            std::snprintf(error->message, sizeof error->message, "cannot open %.120s", path);
        }
        return nullptr;
    }
    FiScriptedReplay *replay = nullptr;
    try {
        // One byte past the largest recording, so that a larger file is seen as one.
        std::vector<char> text;
        char chunk[65536];
        size_t read = 0;
        while ((read = std::fread(chunk, 1, sizeof chunk, file)) > 0 &&
               text.size() <= frameinput::platform::scripted::kMaxRecordingSize) {
            text.insert(text.end(), chunk, chunk + read);
        }
        const bool failed = std::ferror(file) != 0;
        std::fclose(file);
        file = nullptr;
        if (failed) {
            ReportError(error, "the file could not be read");
            return nullptr;
        }
        replay = Load(text.data(), text.size(), error);
    } catch (const std::bad_alloc &) {
        if (file != nullptr) {
            std::fclose(file);
        }
        ReportError(error, "out of memory");
        return nullptr;
    }
    return replay;
}

FRAMEINPUT_API void FiScriptedReplayFree(FiScriptedReplay *replay) { delete replay; }

FRAMEINPUT_API size_t FiScriptedReplayFrameCount(const FiScriptedReplay *replay) {
    return replay != nullptr ? replay->recording.intervals.size() : 0;
}

FRAMEINPUT_API size_t FiScriptedReplayPosition(const FiScriptedReplay *replay) {
    return replay != nullptr ? replay->position : 0;
}

FRAMEINPUT_API int FiScriptedReplayStep(FiScriptedReplay *replay) {
    if (replay == nullptr) {
        return 0;
    }
    // An answer belongs to its frame: one the host did not ask for there is nobody's later.
    DropFrameAnswers();
    if (replay->position >= replay->recording.intervals.size()) {
        return 0;
    }
    const frameinput::platform::scripted::Recording &recording = replay->recording;
    const size_t frame = replay->position++;
    FiScriptedAdvanceCounter(recording.intervals[frame]);
    for (size_t index = recording.firstCall[frame]; index < recording.firstCall[frame + 1];
         ++index) {
        const RecordedCall &call = recording.calls[index];
        if (call.kind == RecordedCall::Kind::Acquire) {
            AnswerNextInFrame(FI_CALL_ACQUIRE, call.device, call.result);
        } else {
            ApplyRead(call);
            AnswerNextInFrame(FI_CALL_GETDEVICESTATE, call.device, call.result);
        }
    }
    return 1;
}

FRAMEINPUT_API void FiScriptedReplayRewind(FiScriptedReplay *replay) {
    if (replay != nullptr) {
        replay->position = 0;
    }
}

} // extern "C"
