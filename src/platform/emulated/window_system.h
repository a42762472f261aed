// What a window system gives the emulated DirectInput layer, and what it reports to it.
//
// The layer (emulated_directinput.cpp) answers the boundary's DirectInput calls on every platform
// that has no DirectInput of its own: it keeps the cooperative levels, the acquisition states, the
// latches and sums and every result code. A backend only says how to reach its window system: it
// implements IWindowSystem and reports what arrives through IEventSink. It never touches a
// device's state itself.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace frameinput::platform::emulated {

// The host's window as the backend understands it (an X window id, a wl_surface pointer, ...);
// 0 is no window.
using WindowHandle = uintptr_t;
constexpr WindowHandle kNoWindow = 0;

// Motion comes in 32.32 fixed point: the whole units in the high 32 bits.
using FixedPoint = int64_t;
constexpr int kFixedPointShift = 32;

// Each wheel notch is 120, up (away from the user) positive.
constexpr int32_t kWheelNotch = 120;

// Buttons are DirectInput's: 0 left, 1 right, 2 middle, 3 the first side button.
constexpr int kMouseButtons = 4;

// Why a window system could not be opened; the layer answers each with DirectInput's result.
enum class OpenFailure {
    NoDisplay,    // none to reach, or it is gone: DIERR_NOTINITIALIZED
    NotSupported, // it lacks what the library needs: DIERR_UNSUPPORTED
    BadHandle,    // the instance handle is not one of this window system's: E_HANDLE
    OutOfMemory,  // E_OUTOFMEMORY
};

// Keys are DirectInput's key codes (the codes keys.h names, never 0): the backend translates its
// own codes before it reports, and leaves out a key that DirectInput has no code for.

// Every event carries a serial from the backend, increasing in the order the events happened and
// comparable across the 32-bit wrap. An event whose serial comes before the serial that a device's
// seed returned is already part of that seed, and the layer leaves it out for that device.

// Where a backend reports events. Implemented by the layer and given to the backend when the
// connection is opened; the backend may report from inside any IWindowSystem call the layer makes,
// and only there. What it reports from inside Seed is taken as part of the seed.
class IEventSink {
public:
    virtual void KeyChanged(uint8_t keyCode, bool down, uint32_t serial) = 0;
    virtual void ButtonChanged(int button, bool down, uint32_t serial) = 0;
    virtual void MouseMoved(FixedPoint dx, FixedPoint dy, uint32_t serial) = 0;
    virtual void WheelTurned(int32_t amount, uint32_t serial) = 0;
    // Keyboard focus came to `window` (or a window inside it) or left it for another one.
    virtual void FocusChanged(WindowHandle window, bool focused, uint32_t serial) = 0;
    // The window is gone: devices on it lose their acquisition and cannot be acquired on it again.
    virtual void WindowDestroyed(WindowHandle window) = 0;

protected:
    ~IEventSink() = default;
};

// The state a device starts from when it is acquired, filled in by the backend.
class IStateSeed {
public:
    virtual void KeyDown(uint8_t keyCode) = 0;
    virtual void ButtonDown(int button) = 0;

protected:
    ~IStateSeed() = default;
};

// One connection to a window system, shared by a DirectInput object and every device created
// from it. The backend makes it with new (std::nothrow), which takes the platform's object
// memory; the layer destroys it (delete) when the last of them is released, on a broken
// connection too. No call raises SIGPIPE or throws.
class IWindowSystem : public CPlatformAllocated {
public:
    virtual ~IWindowSystem() = default;

    // Whether the connection has failed. Answered locally, with no request; once true, stays true.
    virtual bool Broken() = 0;

    // Reports every event the window system has sent so far: takes what is queued and reads the
    // connection without blocking, until nothing is left. No round trip, no allocation of the
    // backend's own. Called at every device read, so an event sent before a read began is in it;
    // called on a connection that has failed too, where it reports nothing.
    virtual void ReadEvents() = 0;

    // Whether `window` can name a window of this system at all, judged from the handle alone.
    virtual bool IsWindowHandle(WindowHandle window) = 0;
    // Whether the window exists now; may ask the server.
    virtual bool WindowExists(WindowHandle window) = 0;
    // Whether the window, or a window inside it, has keyboard focus now; may ask the server.
    virtual bool HasFocus(WindowHandle window) = 0;
    // Whether the system can honour a level that DirectInput takes (the layer has already
    // refused every level that DirectInput refuses). The default honours them all.
    virtual bool SupportsLevel(DeviceIdentifier kind, uint32_t flags) {
        (void)kind;
        (void)flags;
        return true;
    }

    // The raw input the acquired devices need, after an acquisition changed.
    virtual void SelectInput(bool keyboard, bool mouse) = 0;
    // Focus and destruction events for `window`, wanted while a device on it is acquired.
    virtual void WatchWindow(WindowHandle window, bool watch) = 0;

    // Reports the keys or buttons down now into `seed`, and returns the serial from which events
    // are new to it.
    virtual uint32_t Seed(DeviceIdentifier kind, IStateSeed &seed) = 0;

    // The exclusive levels: the keyboard's, or the pointer confined to `window` with no cursor.
    // False when another client has it or the window cannot take it now.
    virtual bool Grab(DeviceIdentifier kind, WindowHandle window) = 0;
    virtual void Ungrab(DeviceIdentifier kind) = 0;

    // Returns once the window system has carried out what was asked before, so that what a
    // device gave back (a grab, a selection) is free for another client when Unacquire returns.
    virtual void Synchronize() = 0;
};

// Made by the backend linked into the library, from the host's instance handle: a connection that
// reports its events to `sink`, or null and why. The sink outlives the connection.
IWindowSystem *OpenWindowSystem(HINSTANCE instance, IEventSink &sink, OpenFailure *failure);

} // namespace frameinput::platform::emulated
