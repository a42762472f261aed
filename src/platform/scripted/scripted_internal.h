// What the scripted platform offers the library's own tests beyond its public control interface.
#pragma once

#include <frameinput/scripted.h>

#include <cstdint>

namespace frameinput::platform::scripted {

// What the frequency query answers from now on. The library's two clocks read it once, at load,
// so this reaches only clocks constructed later.
void SetCounterFrequency(int64_t frequency);

// The motion that the next successful mouse read returns, replacing whatever was added so far.
void SetMouseMotion(const int32_t motion[3]);

// Queues an answer as FiScriptedAnswerNext does, as one of the frame that a replay sets up.
void AnswerNextInFrame(FiScriptedCall call, FiScriptedDevice device, HRESULT result);
// Drops the answers of the frame set up last that no call took; the host's own stay queued.
void DropFrameAnswers();

} // namespace frameinput::platform::scripted
