// Writes what a host saw of the platform, frame by frame, in the recording format that
// FiScriptedReplayLoad reads (docs/recording-format.md).
#pragma once

#include <frameinput/frameinput.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace monitor {

class RecordingWriter {
public:
    // comment: a line of its own after the header, without the '#'; empty for none.
    explicit RecordingWriter(const std::string &comment = "");

    void BeginFrame(int64_t intervalCounts);
    void Acquire(bool keyboard, HRESULT result);
    void KeyboardRead(HRESULT result, const uint8_t keys[256]);
    void MouseRead(HRESULT result, const int32_t motion[3], const uint8_t buttons[4]);

    // The whole recording, its end line included.
    std::string Text() const;
    // Writes Text() to a file opened for it and closes the file; false with a reason, naming
    // `path`, when it cannot.
    bool WriteTo(std::FILE *file, const std::string &path, std::string &error) const;

private:
    std::string m_text;
    uint64_t m_frames = 0;
};

// "ok" for S_OK, else 0x followed by eight upper-case hexadecimal digits.
std::string ResultText(HRESULT result);

} // namespace monitor
