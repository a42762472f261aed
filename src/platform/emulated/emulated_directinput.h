// DirectInput's objects as the emulated layer keeps them.
//
// A DirectInput object and every device created from it share one CDeviceHub, which holds the
// window system, the list of devices and the grabs: the object and each device hold a reference,
// so the hub outlives the object when devices are released after it. Every read takes all the
// window system has sent and hands each event to the devices it concerns, so a keyboard read also
// moves the state of a mouse on the same hub.
#pragma once

#include <cstdint>

#include "platform/emulated/window_system.h"
#include "platform/platform.h"

namespace frameinput::platform {

namespace emulated {

class CDeviceHub;

// Where a device's acquisition stands. Only Advance (emulated_directinput.cpp) moves it.
enum class Acquisition : uint8_t {
    NotAcquired,
    Seeding,   // acquired; what the window system reports until the seed is in is part of it
    Acquired,  // takes every event from its seed on
    FocusAway, // acquired, and the latest focus event took focus out of its window
    Lost,      // acquired, and the next read reports the loss and ends the acquisition
};

// What moves an acquisition.
enum class Happening : uint8_t {
    Begun,            // Acquire starts
    Seeded,           // the seed is in
    FocusLeft,        // a focus event the device takes: focus left its window...
    FocusCame,        // ...or came to it
    ReadDone,         // a read took every event: a foreground device with focus away loses it
    WindowDestroyed,  // its window is gone
    ConnectionBroken, // the window system is gone
    Ended,            // Unacquire, a failed Acquire, a read that reports the loss, a release
};

} // namespace emulated

struct DirectInput : CPlatformAllocated {
    emulated::CDeviceHub *hub;
};

struct DirectInputDevice : CPlatformAllocated {
    emulated::CDeviceHub *hub;
    DirectInputDevice *next; // the hub's list of its devices
    DeviceIdentifier kind;
    bool formatSet;
    uint32_t flags; // the cooperative level; DirectInput's default is non-exclusive background
    emulated::WindowHandle window;
    bool windowDestroyed; // seen destroyed: it cannot be acquired on that window again
    emulated::Acquisition acquisition;
    bool holdsGrab; // one of the holders of the hub's grab of its kind
    // Events with serials before this one are already part of the seeded state.
    uint32_t seedSerial;

    // The keyboard: down now, and pressed since the previous read (reported down once even when
    // released again before it). The flag comes first, so an idle read touches one line less.
    bool anyKeyPressed; // whether keysPressed holds anything: an idle read is a plain copy
    uint8_t keysDown[kKeyboardStateSize];
    uint8_t keysPressed[kKeyboardStateSize];

    // The mouse: motion since the previous read in 32.32 fixed point, wheel in 120ths of a notch.
    emulated::FixedPoint motion[2];
    int32_t wheel;
    uint8_t buttonsDown[emulated::kMouseButtons];
    uint8_t buttonsPressed[emulated::kMouseButtons];
};

namespace emulated {

class CDeviceHub final : public IEventSink, public CPlatformAllocated {
public:
    CDeviceHub() = default;
    CDeviceHub(const CDeviceHub &) = delete;
    CDeviceHub &operator=(const CDeviceHub &) = delete;

    void AddReference() { ++m_references; }
    void Release();

    // The window system reports to this hub, so it is opened once the hub exists.
    HRESULT Open(HINSTANCE instance);
    IWindowSystem &System() { return *m_system; }
    // Whether the window system is gone; the first time it is seen, every acquired device is
    // lost.
    bool Broken();

    void Attach(DirectInputDevice *device);
    void Detach(DirectInputDevice *device);

    // Takes every event the window system has sent, for every device.
    void Drain();

    // Tells the window system what the acquired devices need, after `changed` was acquired or
    // given back.
    void UpdateSelections(const DirectInputDevice &changed);

    // The exclusive levels' grab of a kind belongs to the connection, not to a device: it is
    // taken for the first device that holds it and given back after the last.
    bool TakeGrab(DirectInputDevice &device);
    // Nothing is asked of a broken window system.
    void GiveBackGrab(DirectInputDevice &device);

    void KeyChanged(uint8_t keyCode, bool down, uint32_t serial) override;
    void ButtonChanged(int button, bool down, uint32_t serial) override;
    void MouseMoved(FixedPoint dx, FixedPoint dy, uint32_t serial) override;
    void WheelTurned(int32_t amount, uint32_t serial) override;
    void FocusChanged(WindowHandle window, bool focused, uint32_t serial) override;
    void WindowDestroyed(WindowHandle window) override;

private:
    ~CDeviceHub() = default;

    IWindowSystem *m_system = nullptr;
    DirectInputDevice *m_devices = nullptr;
    int m_grabHolders[2] = {0, 0}; // by kind: the keyboard's, the mouse's
    int m_references = 1;
    bool m_broken = false;
};

// The boundary's DirectInput calls (platform.h) as the layer answers them. The native Linux
// libraries make them the boundary's own through emulated_boundary.cpp; the scripted library
// calls them from its stand-ins in its rules mode.
HRESULT DirectInput8Create(HINSTANCE instance, uint32_t version, InterfaceIdentifier interfaceId,
                           DirectInput **directInput, void *outer);
void ReleaseDirectInput(DirectInput *directInput);
HRESULT CreateDevice(DirectInput *directInput, DeviceIdentifier identifier,
                     DirectInputDevice **device, void *outer);
HRESULT SetDataFormat(DirectInputDevice *device, DataFormat format);
HRESULT SetCooperativeLevel(DirectInputDevice *device, HWND window, uint32_t flags);
HRESULT Acquire(DirectInputDevice *device);
HRESULT GetDeviceState(DirectInputDevice *device, uint32_t size, void *data);
HRESULT Unacquire(DirectInputDevice *device);
void ReleaseDevice(DirectInputDevice *device);

} // namespace emulated
} // namespace frameinput::platform
