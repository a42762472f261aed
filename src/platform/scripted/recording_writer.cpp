#include "platform/scripted/recording_writer.h"

#include <frameinput/scripted.h>

#include <cstdio>

#include "platform/scripted/recording_format.h"

namespace frameinput::platform::scripted {

std::string FormatResult(HRESULT result) {
    if (result == S_OK) {
        return "ok";
    }
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<uint32_t>(result));
    return text;
}

CRecordingWriter::CRecordingWriter(const std::string &comment) {
    m_text = std::string(kRecordingName) + " " + std::to_string(kRecordingVersion) + "\n";
    if (!comment.empty()) {
        m_text += "# " + comment + "\n";
    }
    m_text += "counter " + std::to_string(FI_SCRIPTED_COUNTER_FREQUENCY) + "\n";
}

void CRecordingWriter::BeginFrame(int64_t intervalCounts) {
    m_text += "frame " + std::to_string(intervalCounts) + "\n";
    ++m_frames;
}

void CRecordingWriter::Acquire(bool keyboard, HRESULT result) {
    m_text += keyboard ? "keyboard" : "mouse";
    m_text += " acquire " + FormatResult(result) + "\n";
}

void CRecordingWriter::KeyboardRead(HRESULT result, const uint8_t keys[256]) {
    m_text += "keyboard read " + FormatResult(result);
    if (SUCCEEDED(result)) {
        for (int code = 0; code < 256; ++code) {
            if (keys[code] & 0x80) {
                char text[4];
                std::snprintf(text, sizeof text, " %02X", code);
                m_text += text;
            }
        }
    }
    m_text += "\n";
}

void CRecordingWriter::MouseRead(HRESULT result, const int32_t motion[3],
                                 const uint8_t buttons[4]) {
    m_text += "mouse read " + FormatResult(result);
    if (SUCCEEDED(result)) {
        char text[64];
        std::snprintf(text, sizeof text, " %d %d %d %02X %02X %02X %02X", motion[0], motion[1],
                      motion[2], buttons[0], buttons[1], buttons[2], buttons[3]);
        m_text += text;
    }
    m_text += "\n";
}

std::string CRecordingWriter::Text() const {
    return m_text + "end " + std::to_string(m_frames) + "\n";
}

} // namespace frameinput::platform::scripted
