// The monitor's host: one input system, a keyboard and a mouse, every callback registered, and
// one frame at a time of what they report.
//
// It uses the library only through its public interface, whichever library provides
// CreateInputSystem: the native one for live input, the scripted one for replays and the
// recording generator.
#pragma once

#include <frameinput/frameinput.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scripted/recording_writer.h"

namespace frameinput::monitor {

// The monitor writes its recordings in the format that the scripted library replays.
using platform::scripted::CRecordingWriter;
using platform::scripted::FormatResult;

using CreateInputSystemFunction = HRESULT(INPUT_CDECL *)(HINSTANCE, IInputSystem **);

// The lists in the order the library calls their callbacks.
enum ListIndex { kRepeat = 0, kHeld, kReleased, kPressed, kDoubleClick, kListCount };
extern const char *const kListNames[kListCount];

// What one device reported in one frame.
struct DeviceFrame {
    HRESULT result = S_OK; // what Update returned
    bool read = false;     // the read succeeded: the callbacks ran
    // Key codes on the keyboard, button numbers on the mouse; the keyboard has no double-click.
    std::array<std::vector<uint8_t>, kListCount> lists;
    int32_t motion[3] = {};  // the mouse's scaled motion
    uint8_t state[256] = {}; // the copied-out key states, or the eight button bytes
    std::string notice;      // a change of acquisition worth telling, or empty
};

// Whether a frame of the device has anything to tell: a list, motion or a notice.
bool HasEvents(const DeviceFrame &frame);

struct FrameReport {
    uint64_t number = 0;        // from 1
    int64_t intervalCounts = 0; // virtual-counter counts since the previous frame
    double time = 0.0;          // seconds since the start, this frame's interval included
    DeviceFrame keyboard;
    DeviceFrame mouse;
};

class CMonitorSession {
public:
    struct Settings {
        HWND window = nullptr;
        // The instance handle for CreateInputSystem where the library needs one (Wayland's
        // wl_display); null: any handle serves.
        HINSTANCE instance = nullptr;
        // A monitor reads input without holding it or needing the focus.
        uint32_t cooperativeFlags = INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_BACKGROUND;
        float sensitivity[3] = {1.0f, 1.0f, 1.0f};
    };

    CMonitorSession() = default;
    CMonitorSession(const CMonitorSession &) = delete;
    CMonitorSession &operator=(const CMonitorSession &) = delete;
    ~CMonitorSession();

    // Creates the objects, sets their cooperative level and acquires them. False with one line
    // saying what was refused.
    bool Start(CreateInputSystemFunction create, const Settings &settings, std::string &error);

    // Records every later frame's platform answers into `writer` (which must outlive the session).
    void RecordInto(CRecordingWriter *writer) { m_writer = writer; }

    // One frame: re-acquire what was lost, update the keyboard, then the mouse. The caller has
    // let `intervalCounts` of time pass since the previous frame.
    FrameReport RunFrame(int64_t intervalCounts);

private:
    void RunKeyboard(DeviceFrame &frame);
    void RunMouse(DeviceFrame &frame);
    bool Reacquire(IInputDevice *device, bool keyboard, DeviceFrame &frame);
    void AfterFailedRead(bool keyboard, DeviceFrame &frame);

    IInputSystem *m_system = nullptr;
    IKeyboard *m_keyboard = nullptr;
    IMouse *m_mouse = nullptr;
    bool m_keyboardAcquired = false;
    bool m_mouseAcquired = false;
    CRecordingWriter *m_writer = nullptr;
    uint64_t m_frames = 0;
    int64_t m_elapsedCounts = 0;
};

} // namespace frameinput::monitor
