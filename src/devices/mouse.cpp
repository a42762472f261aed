#include "devices/mouse.h"

#include <cstring>

namespace frameinput {

int32_t g_mouseClickPending[kButtonCount];
float g_mouseHoldTime[kButtonCount];
float g_mouseSinceRelease[kButtonCount];

namespace {

constexpr float kRepeatThreshold = 1.0f;
// The float nearest to 0.3, just above it; a time since release counts only when strictly less.
constexpr float kDoubleClickWindow = 0.3f;
constexpr uint8_t kInEvent = 0x80;

// Whether any button is down at either read; with none, only the times since release move.
bool AnyButtonDown(const uint8_t (&previous)[kButtonCount],
                   const uint8_t (&current)[kButtonCount]) {
    static_assert(kButtonCount == 8, "the buttons are tested eight at once");
    return (DownBitsOfEight(previous) | DownBitsOfEight(current)) != 0;
}

} // namespace

int32_t ScaleMotion(int32_t raw, float factor) {
    // No motion is none at every factor (0 times an infinity or NaN is NaN, which gives 0 too), and
    // most updates move along one axis or none: those axes need no floating point.
    if (raw == 0) {
        return 0;
    }
    const double product = static_cast<double>(raw) * static_cast<double>(factor);
    // -2^63 <= product < 2^63 is what a signed 64-bit integer holds; NaN fails both tests.
    if (!(product >= -0x1p63 && product < 0x1p63)) {
        return 0;
    }
    const auto truncated = static_cast<uint64_t>(static_cast<int64_t>(product));
    const auto low = static_cast<uint32_t>(truncated);
    int32_t result;
    std::memcpy(&result, &low, sizeof result);
    return result;
}

CMouse::CMouse(CInputSystem *owner) : CDevice(owner) {
    m_onDoubleClick = nullptr;
    for (int axis = 0; axis < kAxisCount; ++axis) {
        m_sensitivity[axis] = 1.0f;
        m_deltas[axis] = 0;
    }
    std::memset(m_prevButtons, 0, sizeof m_prevButtons);
    std::memset(m_buttons, 0, sizeof m_buttons);
    ClearTables();
}

void CMouse::ClearTables() {
    for (float &holdTime : g_mouseHoldTime) {
        holdTime = 0.0f;
    }
    for (float &sinceRelease : g_mouseSinceRelease) {
        sinceRelease = 0.0f;
    }
    for (int32_t &pending : g_mouseClickPending) {
        pending = 0;
    }
}

void INPUT_STDCALL CMouse::SetCallback(InputEventKind kind, MouseEventCallback callback) {
    if (static_cast<uint32_t>(kind) == INPUT_EVENT_DOUBLECLICK) {
        m_onDoubleClick = callback;
    } else if (MouseEventCallback *field = CommonCallbackField(kind)) {
        *field = callback;
    }
}

HRESULT INPUT_STDCALL CMouse::Update(int32_t *deltas, uint8_t *buttons) {
    return RunUpdate(deltas, buttons);
}

bool CMouse::IsAxis(MouseAxis axis) {
    return static_cast<uint32_t>(axis) < static_cast<uint32_t>(kAxisCount);
}

void INPUT_STDCALL CMouse::SetSensitivity(MouseAxis axis, float factor) {
    if (IsAxis(axis)) {
        m_sensitivity[axis] = factor;
    }
}

float INPUT_STDCALL CMouse::GetSensitivity(MouseAxis axis) {
    return IsAxis(axis) ? m_sensitivity[axis] : 0.0f;
}

void CMouse::ZeroOutputs(int32_t *deltas, uint8_t *buttons) {
    if (deltas != nullptr) {
        std::memset(deltas, 0, kAxisCount * sizeof *deltas);
    }
    if (buttons != nullptr) {
        std::memset(buttons, 0, kButtonCount);
    }
}

HRESULT CMouse::ReadState(platform::DirectInputDevice *device, Frame &frame) {
    std::memset(&frame.state, 0, sizeof frame.state);
    return platform::GetDeviceState(device, sizeof frame.state, &frame.state);
}

void CMouse::Compare(float interval, Frame &frame) {
    // The button states move only now that the read has succeeded.
    std::memcpy(m_prevButtons, m_buttons, kButtonCount);
    std::memcpy(m_buttons, frame.state.buttons, sizeof frame.state.buttons);
    std::memset(m_buttons + sizeof frame.state.buttons, 0,
                kButtonCount - sizeof frame.state.buttons);

    m_deltas[MOUSE_AXIS_X] = ScaleMotion(frame.state.x, m_sensitivity[MOUSE_AXIS_X]);
    m_deltas[MOUSE_AXIS_Y] = ScaleMotion(frame.state.y, m_sensitivity[MOUSE_AXIS_Y]);
    m_deltas[MOUSE_AXIS_Z] = ScaleMotion(frame.state.z, m_sensitivity[MOUSE_AXIS_Z]);

    std::memset(frame.repeat, 0, kButtonCount);
    std::memset(frame.held, 0, kButtonCount);
    std::memset(frame.released, 0, kButtonCount);
    std::memset(frame.pressed, 0, kButtonCount);
    std::memset(frame.doubleClick, 0, kButtonCount);

    // Every button's time since release grows first, whatever its states; a press then tests the
    // stored 32-bit sum, its own interval included.
    for (float &sinceRelease : g_mouseSinceRelease) {
        sinceRelease += interval;
    }
    if (!AnyButtonDown(m_prevButtons, m_buttons)) {
        return;
    }
    for (int button = 0; button < kButtonCount; ++button) {
        const bool wasDown = IsDown(m_prevButtons[button]);
        const bool isDown = IsDown(m_buttons[button]);
        if (!wasDown && isDown) {
            g_mouseHoldTime[button] = 0.0f;
            frame.pressed[button] = kInEvent;
            if (g_mouseClickPending[button] == 0) {
                g_mouseClickPending[button] = 1; // a first click
            } else if (g_mouseSinceRelease[button] < kDoubleClickWindow) {
                frame.doubleClick[button] = kInEvent;
                g_mouseClickPending[button] = 0;
            }
            // Otherwise too late: this press stays pending as the new first click.
        } else if (wasDown && isDown) {
            const float holdTime = g_mouseHoldTime[button] + interval;
            g_mouseHoldTime[button] = holdTime;
            if (holdTime > kRepeatThreshold) {
                frame.repeat[button] = kInEvent;
            }
            frame.held[button] = kInEvent;
        } else if (wasDown) {
            g_mouseSinceRelease[button] = 0.0f;
            frame.released[button] = kInEvent;
        }
    }
}

void CMouse::Deliver(MouseEventCallback callback, const uint8_t (&flags)[kButtonCount]) {
    if (callback != nullptr) {
        callback(flags, kButtonCount, m_deltas);
    }
}

void CMouse::CopyOut(int32_t *deltas, uint8_t *buttons) {
    if (deltas != nullptr) {
        std::memcpy(deltas, m_deltas, sizeof m_deltas);
    }
    if (buttons != nullptr) {
        std::memcpy(buttons, m_buttons, kButtonCount);
    }
}

} // namespace frameinput
