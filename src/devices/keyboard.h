// The keyboard: 256 key states a read, hold timing, and four lists of key codes an update.
#pragma once

#include <cstdint>

#include <frameinput/keys.h>

#include "devices/device.h"
#include "timing/poll_clock.h"

namespace frameinput {

constexpr int kKeyCount = 256;
constexpr uint8_t kLeftShift = INPUT_KEY_LSHIFT;
constexpr uint8_t kRightShift = INPUT_KEY_RSHIFT;

// Seconds each key has been held, shared by all keyboards.
extern float g_keyHoldTime[kKeyCount];

// A list of key codes in ascending order. It has room for every key code, so an update with more
// keys down or changing than any keyboard has still reports each one.
struct CKeyList {
    int32_t count;
    uint8_t keys[kKeyCount];

    void Append(uint8_t key) { keys[count++] = key; }
};

class CKeyboard final : public CDevice<IKeyboard, KeyEventCallback, CKeyboard> {
public:
    explicit CKeyboard(CInputSystem *owner);

    void INPUT_STDCALL SetCallback(InputEventKind kind, KeyEventCallback callback) override;
    HRESULT INPUT_STDCALL Update(uint8_t *keys) override;

private:
    friend class CDevice<IKeyboard, KeyEventCallback, CKeyboard>;

    static constexpr platform::DeviceIdentifier kIdentifier =
        platform::DeviceIdentifier::SysKeyboard;
    static constexpr platform::DataFormat kFormat = platform::DataFormat::Keyboard;
    static constexpr bool kRestartsClockAtCreation = true;
    static constexpr bool kTestsForDevice = false;
    static CPollClock &Clock() { return g_keyboardClock; }
    static void ClearTables();

    // The storage of one update; it lives only for the call.
    struct Frame {
        CKeyList repeat;
        CKeyList held;
        CKeyList released;
        CKeyList pressed;
        bool anyWasDown; // whether the states before the read had any key down
    };

    void ZeroOutputs(uint8_t *keys);
    HRESULT ReadState(platform::DirectInputDevice *device, Frame &frame);
    void Compare(float interval, Frame &frame);
    void Deliver(KeyEventCallback callback, const CKeyList &list);
    void DeliverLast(Frame &) {}
    void CopyOut(uint8_t *keys);

    uint8_t m_prevKeys[kKeyCount];
    uint8_t m_keys[kKeyCount];
    bool m_anyKeyDown; // whether m_keys has any key down
};

} // namespace frameinput
