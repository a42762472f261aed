// The recording format's writer: what a host saw of the platform, frame by frame, as text that
// the reader (replay_parser.h) and so FiScriptedReplayLoad read back.
#pragma once

#include <frameinput/frameinput.h>

#include <cstdint>
#include <string>

namespace frameinput::platform::scripted {

class CRecordingWriter {
public:
    // comment: a line of its own after the version line, without the '#'; empty for none.
    explicit CRecordingWriter(const std::string &comment = "");

    void BeginFrame(int64_t intervalCounts);
    void Acquire(bool keyboard, HRESULT result);
    void KeyboardRead(HRESULT result, const uint8_t keys[256]);
    void MouseRead(HRESULT result, const int32_t motion[3], const uint8_t buttons[4]);

    // The whole recording, its end line included.
    std::string Text() const;

private:
    std::string m_text;
    uint64_t m_frames = 0;
};

// A result as the format writes it: "ok" for S_OK, else 0x and eight upper-case hexadecimal
// digits.
std::string FormatResult(HRESULT result);

} // namespace frameinput::platform::scripted
