// The library's own connection to the X display, and what each DirectInput device keeps on it.
//
// One connection serves a DirectInput object and every device created from it: the object and
// each device hold a reference, so the connection outlives the object when devices are released
// after it. Every read drains the whole connection and hands each event to the devices it
// concerns, so a keyboard read also moves the state of a mouse on the same connection.
#pragma once

#include <cstdint>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include "platform/platform.h"

namespace frameinput::platform {

// DirectInput's own result values.
constexpr HRESULT kResultNoEffect = 1;                                    // DI_NOEFFECT, S_FALSE
constexpr HRESULT kResultInvalidParam = static_cast<HRESULT>(0x80070057); // DIERR_INVALIDPARAM
constexpr HRESULT kResultNotAcquired = static_cast<HRESULT>(0x8007000C);  // DIERR_NOTACQUIRED
constexpr HRESULT kResultInputLost = static_cast<HRESULT>(0x8007001E);    // DIERR_INPUTLOST
constexpr HRESULT kResultOtherHasPriority = static_cast<HRESULT>(0x80070005); // OTHERAPPHASPRIO
constexpr HRESULT kResultAcquired = static_cast<HRESULT>(0x800700AA);         // DIERR_ACQUIRED
constexpr HRESULT kResultNotInitialized = static_cast<HRESULT>(0x80070015);   // NOTINITIALIZED
constexpr HRESULT kResultUnsupported = static_cast<HRESULT>(0x80004001);      // DIERR_UNSUPPORTED
constexpr HRESULT kResultNoAggregation = static_cast<HRESULT>(0x80040110);    // DIERR_NOAGGREGATION
constexpr HRESULT kResultOldVersion = static_cast<HRESULT>(0x8007047E);  // OLDDIRECTINPUTVERSION
constexpr HRESULT kResultBetaVersion = static_cast<HRESULT>(0x80070481); // BETADIRECTINPUTVERSION
constexpr HRESULT kResultBadHandle = static_cast<HRESULT>(0x80070006);   // E_HANDLE

// The cooperative level flags.
constexpr uint32_t kExclusive = 0x01;
constexpr uint32_t kNonExclusive = 0x02;
constexpr uint32_t kForeground = 0x04;
constexpr uint32_t kBackground = 0x08;
constexpr uint32_t kNoWindowsKey = 0x10;

namespace x11 {
class CConnection;
}

struct DirectInput {
    x11::CConnection *connection;
};

struct DirectInputDevice {
    x11::CConnection *connection;
    DirectInputDevice *next; // the connection's list of its devices
    DeviceIdentifier kind;
    bool formatSet;
    uint32_t flags;      // the cooperative level; DirectInput's default is non-exclusive background
    xcb_window_t window; // the host's window, or XCB_NONE
    bool windowDestroyed; // seen destroyed: no request goes to its id again
    bool acquired;
    bool grabbed;
    bool focusAway; // the latest focus event took focus out of the window
    bool lost;      // the next read reports input lost
    // Events numbered before the state was seeded are already part of it.
    uint32_t seedSequence;
    uint32_t socketReadsSeen; // the connection's count of socket reads at this device's read

    // The keyboard: down now, and pressed since the previous read (reported down once even when
    // released again before it).
    uint8_t keysDown[kKeyboardStateSize];
    uint8_t keysPressed[kKeyboardStateSize];

    // The mouse: motion since the previous read in 32.32 fixed point, wheel in notches of 120.
    int64_t motion[2];
    int32_t wheel;
    uint8_t buttonsDown[4];
    uint8_t buttonsPressed[4];
};

namespace x11 {

class CConnection {
public:
    // A new connection to the display that DISPLAY names, with XInput 2.1 or later, or null and
    // DirectInput's reason.
    static CConnection *Open(HRESULT *result);

    void AddReference() { ++m_references; }
    void Release();

    xcb_connection_t *Handle() const { return m_connection; }
    xcb_window_t Root() const { return m_root; }
    xcb_input_device_id_t Pointer() const { return m_pointer; }
    bool Broken();
    uint32_t SocketReads() const { return m_socketReads; }

    void Attach(DirectInputDevice *device);
    void Detach(DirectInputDevice *device);
    DirectInputDevice *Devices() const { return m_devices; }

    // Hands every queued event to the devices it concerns, with no round trip to the server;
    // `reader` is the device whose read this is.
    void Drain(DirectInputDevice &reader);

    // Selects on the root and on the device's window what its acquired devices need, after the
    // device's own acquisition changed.
    void UpdateSelections(const DirectInputDevice &changed);

    // A cursor that shows nothing, for the exclusive pointer grab; XCB_NONE if it cannot be made.
    xcb_cursor_t InvisibleCursor();

private:
    CConnection() = default;
    ~CConnection() = default;

    void Dispatch(const xcb_generic_event_t *event);
    void DispatchInput(const xcb_generic_event_t *event);
    void DispatchFocus(xcb_window_t window, uint8_t detail, bool focusIn, uint32_t sequence);
    void DispatchDestroyed(xcb_window_t window);

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    uint8_t m_inputOpcode = 0;
    xcb_input_device_id_t m_pointer = 0;
    xcb_cursor_t m_invisibleCursor = XCB_NONE;
    DirectInputDevice *m_devices = nullptr;
    int m_references = 1;
    uint32_t m_socketReads = 0;
    bool m_broken = false;
};

// Writing to a connection whose server has gone raises SIGPIPE, which by default ends the
// process; while one of these lives, this thread takes none.
class CPipeSignalGuard {
public:
    CPipeSignalGuard();
    ~CPipeSignalGuard();
    CPipeSignalGuard(const CPipeSignalGuard &) = delete;
    CPipeSignalGuard &operator=(const CPipeSignalGuard &) = delete;

private:
    bool m_wasPending;
    bool m_wasBlocked;
};

} // namespace x11
} // namespace frameinput::platform
