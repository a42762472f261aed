// The mouse: scaled x, y and wheel motion, eight timed buttons and double-clicks.
#pragma once

#include <cstdint>

#include "devices/device.h"
#include "timing/poll_clock.h"

namespace frameinput {

constexpr int kButtonCount = 8;
constexpr int kAxisCount = 3;

// Shared by all mice, cleared by the creation and the final release of any mouse.
extern int32_t g_mouseClickPending[kButtonCount]; // 1 while a first click awaits its second
extern float g_mouseHoldTime[kButtonCount];       // seconds held since the latest press
extern float g_mouseSinceRelease[kButtonCount];   // seconds since the latest release

// The product of a raw motion value and a factor, truncated toward zero. Formed in double from
// the exact 32-bit value and the 32-bit factor: rounding it to float first would turn
// 10 * 0.7f, which lies just below 7, into exactly 7. A product outside the 32-bit range keeps the
// low 32 bits of its 64-bit truncation; one beyond 64 bits, or not a number, gives 0.
int32_t ScaleMotion(int32_t raw, float factor);

class CMouse final : public CDevice<IMouse, MouseEventCallback, CMouse> {
public:
    explicit CMouse(CInputSystem *owner);

    void INPUT_STDCALL SetCallback(InputEventKind kind, MouseEventCallback callback) override;
    HRESULT INPUT_STDCALL Update(int32_t *deltas, uint8_t *buttons) override;
    void INPUT_STDCALL SetSensitivity(MouseAxis axis, float factor) override;
    float INPUT_STDCALL GetSensitivity(MouseAxis axis) override;

private:
    friend class CDevice<IMouse, MouseEventCallback, CMouse>;

    static constexpr platform::DeviceIdentifier kIdentifier = platform::DeviceIdentifier::SysMouse;
    static constexpr platform::DataFormat kFormat = platform::DataFormat::Mouse;
    static constexpr bool kRestartsClockAtCreation = false;
    static constexpr bool kTestsForDevice = true;
    static CPollClock &Clock() { return g_mouseClock; }
    static void ClearTables();

    // The storage of one update; it lives only for the call.
    struct Frame {
        platform::MouseState state;
        uint8_t repeat[kButtonCount];
        uint8_t held[kButtonCount];
        uint8_t released[kButtonCount];
        uint8_t pressed[kButtonCount];
        uint8_t doubleClick[kButtonCount];
    };

    void ZeroOutputs(int32_t *deltas, uint8_t *buttons);
    HRESULT ReadState(platform::DirectInputDevice *device, Frame &frame);
    void Compare(float interval, Frame &frame);
    void Deliver(MouseEventCallback callback, const uint8_t (&flags)[kButtonCount]);
    void DeliverLast(Frame &frame) { Deliver(m_onDoubleClick, frame.doubleClick); }
    void CopyOut(int32_t *deltas, uint8_t *buttons);

    static bool IsAxis(MouseAxis axis);

    MouseEventCallback m_onDoubleClick;
    int32_t m_deltas[kAxisCount];
    uint8_t m_prevButtons[kButtonCount];
    uint8_t m_buttons[kButtonCount];
    float m_sensitivity[kAxisCount];
};

} // namespace frameinput
