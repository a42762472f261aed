#include "session.h"

#include <frameinput/keys.h>
#include <frameinput/scripted.h>

#include <cstring>

namespace frameinput::monitor {

const char *const kListNames[kListCount] = {"repeat", "held", "released", "pressed",
                                            "double-click"};

namespace {

// The public interface tells a host that a read failed only by the callbacks not running and by
// the result of the library's own Acquire that follows; the read's own code stays inside. The
// recording says so with DirectInput's code for lost input; only its sign plays a part.
constexpr HRESULT kReadFailed = INPUT_DIERR_INPUTLOST;

// Callbacks are plain functions, so they report into the frame that is being run.
DeviceFrame *g_keyboardFrame = nullptr;
DeviceFrame *g_mouseFrame = nullptr;

template <ListIndex List> void INPUT_CDECL OnKeys(const uint8_t *keys, int32_t count) {
    g_keyboardFrame->read = true;
    g_keyboardFrame->lists[List].assign(keys, keys + count);
}

template <ListIndex List>
void INPUT_CDECL OnButtons(const uint8_t *buttons, int32_t count, const int32_t *deltas) {
    g_mouseFrame->read = true;
    for (int32_t button = 0; button < count; ++button) {
        if (buttons[button] & 0x80) {
            g_mouseFrame->lists[List].push_back(static_cast<uint8_t>(button));
        }
    }
    std::memcpy(g_mouseFrame->motion, deltas, sizeof g_mouseFrame->motion);
}

// The code as the recordings write it, then the header's name for it where it has one.
std::string DescribeRefusal(const char *what, HRESULT result) {
    std::string text = std::string(what) + " (" + FormatResult(result);
    if (const char *name = InputResultName(result)) {
        text = text + " " + name;
    }
    return text + ")";
}

} // namespace

bool HasEvents(const DeviceFrame &frame) {
    for (const std::vector<uint8_t> &list : frame.lists) {
        if (!list.empty()) {
            return true;
        }
    }
    return frame.motion[0] != 0 || frame.motion[1] != 0 || frame.motion[2] != 0 ||
           !frame.notice.empty();
}

CMonitorSession::~CMonitorSession() {
    if (m_keyboard != nullptr) {
        m_keyboard->Release();
    }
    if (m_mouse != nullptr) {
        m_mouse->Release();
    }
    if (m_system != nullptr) {
        m_system->Release();
    }
}

bool CMonitorSession::Start(CreateInputSystemFunction create, const Settings &settings,
                            std::string &error) {
    static int anyInstance; // where the library takes any non-null handle as the instance
    HRESULT result =
        create(settings.instance != nullptr ? settings.instance
                                            : reinterpret_cast<HINSTANCE>(&anyInstance),
               &m_system);
    if (FAILED(result) || m_system == nullptr) {
        error = DescribeRefusal("cannot create the input system", result);
        return false;
    }
    result = m_system->CreateKeyboard(&m_keyboard);
    if (FAILED(result) || m_keyboard == nullptr) {
        error = DescribeRefusal("cannot create the keyboard", result);
        return false;
    }
    result = m_system->CreateMouse(&m_mouse);
    if (FAILED(result) || m_mouse == nullptr) {
        error = DescribeRefusal("cannot create the mouse", result);
        return false;
    }
    result = m_keyboard->SetCooperativeLevel(settings.window, settings.cooperativeFlags);
    if (FAILED(result)) {
        error = DescribeRefusal("the keyboard refused its cooperative level", result);
        return false;
    }
    result = m_mouse->SetCooperativeLevel(settings.window, settings.cooperativeFlags);
    if (FAILED(result)) {
        error = DescribeRefusal("the mouse refused its cooperative level", result);
        return false;
    }
    result = m_keyboard->Acquire();
    if (FAILED(result)) {
        error = DescribeRefusal("the keyboard refused to be acquired", result);
        return false;
    }
    m_keyboardAcquired = true;
    result = m_mouse->Acquire();
    if (FAILED(result)) {
        error = DescribeRefusal("the mouse refused to be acquired", result);
        return false;
    }
    m_mouseAcquired = true;

    m_mouse->SetSensitivity(MOUSE_AXIS_X, settings.sensitivity[0]);
    m_mouse->SetSensitivity(MOUSE_AXIS_Y, settings.sensitivity[1]);
    m_mouse->SetSensitivity(MOUSE_AXIS_Z, settings.sensitivity[2]);

    m_keyboard->SetCallback(INPUT_EVENT_REPEAT, OnKeys<kRepeat>);
    m_keyboard->SetCallback(INPUT_EVENT_HELD, OnKeys<kHeld>);
    m_keyboard->SetCallback(INPUT_EVENT_RELEASED, OnKeys<kReleased>);
    m_keyboard->SetCallback(INPUT_EVENT_PRESSED, OnKeys<kPressed>);
    m_mouse->SetCallback(INPUT_EVENT_REPEAT, OnButtons<kRepeat>);
    m_mouse->SetCallback(INPUT_EVENT_HELD, OnButtons<kHeld>);
    m_mouse->SetCallback(INPUT_EVENT_RELEASED, OnButtons<kReleased>);
    m_mouse->SetCallback(INPUT_EVENT_PRESSED, OnButtons<kPressed>);
    m_mouse->SetCallback(INPUT_EVENT_DOUBLECLICK, OnButtons<kDoubleClick>);
    return true;
}

FrameReport CMonitorSession::RunFrame(int64_t intervalCounts) {
    FrameReport report;
    report.number = ++m_frames;
    report.intervalCounts = intervalCounts;
    m_elapsedCounts += intervalCounts;
    report.time = static_cast<double>(m_elapsedCounts) / FI_SCRIPTED_COUNTER_FREQUENCY;
    if (m_writer != nullptr) {
        m_writer->BeginFrame(intervalCounts);
    }
    RunKeyboard(report.keyboard);
    RunMouse(report.mouse);
    return report;
}

bool CMonitorSession::Reacquire(IInputDevice *device, bool keyboard, DeviceFrame &frame) {
    const HRESULT result = device->Acquire();
    if (m_writer != nullptr) {
        m_writer->Acquire(keyboard, result);
    }
    if (FAILED(result)) {
        return false;
    }
    frame.notice = "acquired again";
    return true;
}

void CMonitorSession::AfterFailedRead(bool keyboard, DeviceFrame &frame) {
    // The library has acquired again on its own; Update returned what that answered.
    if (m_writer != nullptr) {
        m_writer->Acquire(keyboard, frame.result);
    }
    if (FAILED(frame.result)) {
        frame.notice = "input lost (" + FormatResult(frame.result) + "), re-acquiring";
    } else {
        frame.notice = "a read failed, acquired again";
    }
}

void CMonitorSession::RunKeyboard(DeviceFrame &frame) {
    if (!m_keyboardAcquired) {
        m_keyboardAcquired = Reacquire(m_keyboard, true, frame);
    }
    const bool reads = m_keyboardAcquired;
    g_keyboardFrame = &frame;
    frame.result = m_keyboard->Update(frame.state);
    g_keyboardFrame = nullptr;
    if (!reads) {
        return; // not acquired: the library read nothing
    }
    if (frame.read) {
        if (m_writer != nullptr) {
            m_writer->KeyboardRead(S_OK, frame.state);
        }
        return;
    }
    if (m_writer != nullptr) {
        m_writer->KeyboardRead(kReadFailed, nullptr);
    }
    AfterFailedRead(true, frame);
    m_keyboardAcquired = SUCCEEDED(frame.result);
}

void CMonitorSession::RunMouse(DeviceFrame &frame) {
    if (!m_mouseAcquired) {
        m_mouseAcquired = Reacquire(m_mouse, false, frame);
    }
    const bool reads = m_mouseAcquired;
    int32_t deltas[3] = {};
    g_mouseFrame = &frame;
    frame.result = m_mouse->Update(deltas, frame.state);
    g_mouseFrame = nullptr;
    if (!reads) {
        return;
    }
    if (frame.read) {
        if (m_writer != nullptr) {
            m_writer->MouseRead(S_OK, deltas, frame.state);
        }
        return;
    }
    if (m_writer != nullptr) {
        m_writer->MouseRead(kReadFailed, nullptr, nullptr);
    }
    AfterFailedRead(false, frame);
    m_mouseAcquired = SUCCEEDED(frame.result);
}

} // namespace frameinput::monitor
