// DirectInput's objects as the emulated layer keeps them.
//
// A DirectInput object and every device created from it share one CDeviceHub, which holds the
// window system and the list of devices: the object and each device hold a reference, so the
// connection outlives the object when devices are released after it. Every read takes all the
// window system has sent and hands each event to the devices it concerns, so a keyboard read also
// moves the state of a mouse on the same connection.
#pragma once

#include <cstdint>

#include "platform/emulated/window_system.h"
#include "platform/platform.h"

namespace frameinput::platform {

namespace emulated {
class CDeviceHub;
}

struct DirectInput {
    emulated::CDeviceHub *connection;
};

struct DirectInputDevice {
    emulated::CDeviceHub *connection;
    DirectInputDevice *next; // the connection's list of its devices
    DeviceIdentifier kind;
    bool formatSet;
    uint32_t flags; // the cooperative level; DirectInput's default is non-exclusive background
    emulated::WindowHandle window;
    bool windowDestroyed; // seen destroyed: it cannot be acquired on that window again
    bool acquired;
    bool grabbed;
    bool focusAway; // the latest focus event took focus out of the window
    bool lost;      // the next read reports input lost
    bool seeding;   // what is reported now is part of the seed
    // Events with serials before this one are already part of the seeded state.
    uint32_t seedSerial;

    // The keyboard: down now, and pressed since the previous read (reported down once even when
    // released again before it).
    uint8_t keysDown[kKeyboardStateSize];
    uint8_t keysPressed[kKeyboardStateSize];
    bool anyKeyPressed; // whether keysPressed holds anything: an idle read is a plain copy

    // The mouse: motion since the previous read in 32.32 fixed point, wheel in 120ths of a notch.
    emulated::FixedPoint motion[2];
    int32_t wheel;
    uint8_t buttonsDown[emulated::kMouseButtons];
    uint8_t buttonsPressed[emulated::kMouseButtons];
};

namespace emulated {

class CDeviceHub final : public CEventSink {
public:
    CDeviceHub() = default;
    CDeviceHub(const CDeviceHub &) = delete;
    CDeviceHub &operator=(const CDeviceHub &) = delete;

    void AddReference() { ++m_references; }
    void Release();

    // The window system reports to this connection, so it is opened once the connection exists.
    HRESULT Open(HINSTANCE instance);
    CWindowSystem &System() { return *m_system; }
    // Whether the window system is gone; the first time it is seen, every acquired device is
    // marked lost.
    bool Broken();

    void Attach(DirectInputDevice *device);
    void Detach(DirectInputDevice *device);
    DirectInputDevice *Devices() const { return m_devices; }

    // Takes every event the window system has sent, for every device.
    void Drain();

    // Tells the window system what the acquired devices need, after `changed` was acquired or
    // given back.
    void UpdateSelections(const DirectInputDevice &changed);

    void KeyChanged(uint8_t keyCode, bool down, uint32_t serial) override;
    void ButtonChanged(int button, bool down, uint32_t serial) override;
    void MouseMoved(FixedPoint dx, FixedPoint dy, uint32_t serial) override;
    void WheelTurned(int32_t amount, uint32_t serial) override;
    void FocusChanged(WindowHandle window, bool focused, uint32_t serial) override;
    void WindowDestroyed(WindowHandle window) override;

private:
    ~CDeviceHub() = default;

    CWindowSystem *m_system = nullptr;
    DirectInputDevice *m_devices = nullptr;
    int m_references = 1;
    bool m_broken = false;
};

} // namespace emulated
} // namespace frameinput::platform
