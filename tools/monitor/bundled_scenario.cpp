#include "bundled_scenario.h"

#include <frameinput/frameinput.h>
#include <frameinput/keys.h>

#include "session.h"

namespace frameinput::monitor {

namespace {

// A key or button goes down at one frame and up at a later one.
struct Stroke {
    bool key;
    uint8_t item; // key code, or button number
    int downFrame;
    int upFrame;
};

// Frame numbers at 20 frames a second: frame 20 is 1.0 s.
constexpr Stroke kStrokes[] = {
    // "Hi, there": a shift held through the H, then typing at about six keys a second.
    {true, INPUT_KEY_LSHIFT, 4, 9},
    {true, INPUT_KEY_H, 6, 8},
    {true, INPUT_KEY_I, 11, 13},
    {true, INPUT_KEY_COMMA, 14, 15},
    {true, INPUT_KEY_T, 18, 20},
    {true, INPUT_KEY_H, 21, 23},
    {true, INPUT_KEY_E, 24, 25},
    {true, INPUT_KEY_R, 27, 29},
    {true, INPUT_KEY_E, 30, 31},
    // A shift held for 1.5 s: it repeats from its second frame on, as shifts do.
    {true, INPUT_KEY_LSHIFT, 36, 66},
    // A space held for 1.5 s: it repeats once its hold passes 1.0 s.
    {true, INPUT_KEY_SPACE, 70, 100},
    // A double-click: the second press 0.15 s after the first release.
    {false, 0, 104, 106},
    {false, 0, 109, 111},
    // Two clicks of the right button 0.4 s apart: too late for a double-click.
    {false, 1, 114, 116},
    {false, 1, 124, 126},
};

void ApplyStrokes(int frame) {
    for (const Stroke &stroke : kStrokes) {
        const uint8_t state = frame == stroke.downFrame ? 0x80 : frame == stroke.upFrame ? 0 : 1;
        if (state == 1) {
            continue;
        }
        if (stroke.key) {
            FiScriptedSetKey(stroke.item, state);
        } else {
            FiScriptedSetMouseButton(stroke.item, state);
        }
    }
}

void ApplyMotion(int frame) {
    if (frame >= 2 && frame < 12) {
        FiScriptedMoveMouse(6, frame % 2 == 0 ? 2 : 1, 0); // a slow drift right and down
    } else if (frame >= 40 && frame < 46) {
        FiScriptedMoveMouse(-15, -4, 0);
    } else if (frame == 102) {
        FiScriptedMoveMouse(0, 0, 120); // one wheel notch away from the user
    } else if (frame == 103) {
        FiScriptedMoveMouse(0, 0, -120);
    }
}

// At frame 132 the keyboard's read fails and the library's own Acquire is refused, as is the
// monitor's at frame 133; the monitor goes on trying and has the keyboard again at frame 134.
void ApplyLostInput(int frame) {
    if (frame == 132) {
        FiScriptedAnswerNext(FI_CALL_GETDEVICESTATE, FI_DEVICE_KEYBOARD, INPUT_DIERR_INPUTLOST);
        FiScriptedAnswerNext(FI_CALL_ACQUIRE, FI_DEVICE_KEYBOARD, INPUT_DIERR_NOTACQUIRED);
        FiScriptedAnswerNext(FI_CALL_ACQUIRE, FI_DEVICE_KEYBOARD, INPUT_DIERR_NOTACQUIRED);
    }
}

} // namespace

void ApplyBundledScenario(int frame) {
    ApplyStrokes(frame);
    ApplyMotion(frame);
    ApplyLostInput(frame);
}

std::string GenerateBundledRecording() {
    FiScriptedReset();
    CMonitorSession session;
    CMonitorSession::Settings settings;
    static int window;
    settings.window = reinterpret_cast<HWND>(&window);
    std::string error;
    if (!session.Start(CreateInputSystem, settings, error)) {
        return "";
    }
    CRecordingWriter writer("bundled recording: made by frameinput-generate-recording "
                            "(tools/monitor/bundled_scenario.cpp); do not edit, regenerate");
    session.RecordInto(&writer);
    for (int frame = 1; frame <= kBundledFrames; ++frame) {
        ApplyBundledScenario(frame);
        FiScriptedAdvanceCounter(kBundledFrameCounts);
        session.RunFrame(kBundledFrameCounts);
    }
    return writer.Text();
}

} // namespace frameinput::monitor
