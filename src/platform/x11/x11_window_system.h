// The library's own connection to the X display: the window system under the emulated
// DirectInput layer on X11.
//
// Input comes as XInput 2 raw events selected on the root window, so that the library sees every
// key and motion whatever window has them, with no effect on the host's own event handling. Focus
// and destruction of the host's window are watched on this connection too; the host's connection,
// if it has one, is never touched.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include "platform/emulated/window_system.h"
#include "platform/linux/evdev_keys.h"
#include "pointer_motion.h"

namespace frameinput::platform::x11 {

using emulated::IEventSink;
using emulated::IStateSeed;
using emulated::WindowHandle;

// xcb hands over every reply and event in memory of the C heap, which its taker frees.
struct CFreeWithC {
    void operator()(void *memory) const noexcept { std::free(memory); }
};
template <class Reply> using COwned = std::unique_ptr<Reply, CFreeWithC>;
template <class Reply> COwned<Reply> Own(Reply *reply) { return COwned<Reply>(reply); }

inline FixedPoint ToFixedPoint(const xcb_input_fp3232_t &value) {
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(value.integral)) << 32 |
                                value.frac);
}

// A reply asked for inside a read and taken by a later read once it has come, with no wait. It
// comes before any event that the server made after answering it.
class CAwaitedReply {
public:
    // An earlier request's reply, if it is still to come, is thrown away.
    void Ask(xcb_connection_t *connection, uint32_t request);
    bool Asked() const { return m_asked; }
    uint32_t Request() const { return m_request; }
    // Whether the reply is in already when an event of `serial` has come.
    bool DueBy(uint32_t serial) const { return m_asked && IsAtOrAfter(serial, m_request); }
    // True once the reply, or its error, has come; `answer` is then the reply or null, and the
    // taker's to free.
    bool Take(xcb_connection_t *connection, void **answer);

private:
    bool m_asked = false;
    uint32_t m_request = 0;
};

// The DirectInput key code of an X keycode, or 0: X keycodes are evdev codes plus 8 under the
// evdev keymap of Linux X servers.
inline uint8_t XKeycodeToKeyCode(uint32_t xKeycode) {
    constexpr uint32_t kFirstKeycode = 8;
    return xKeycode >= kFirstKeycode ? linux_keys::EvdevToKeyCode(xKeycode - kFirstKeycode) : 0;
}

class CX11WindowSystem final : public emulated::IWindowSystem {
public:
    // A new connection to the display that DISPLAY names, with XInput 2.1 or later, or null and
    // why not.
    static CX11WindowSystem *Open(IEventSink &sink, emulated::OpenFailure *failure);
    ~CX11WindowSystem() override;

    bool Broken() override;
    void ReadEvents() override;
    bool IsWindowHandle(WindowHandle window) override;
    bool WindowExists(WindowHandle window) override;
    bool HasFocus(WindowHandle window) override;
    void SelectInput(bool keyboard, bool mouse) override;
    void WatchWindow(WindowHandle window, bool watch) override;
    uint32_t Seed(DeviceIdentifier kind, IStateSeed &seed) override;
    bool Grab(DeviceIdentifier kind, WindowHandle window) override;
    void Ungrab(DeviceIdentifier kind) override;
    void Synchronize() override;

private:
    explicit CX11WindowSystem(IEventSink &sink) : m_sink(sink) {}

    void Dispatch(const xcb_generic_event_t *event);
    void DispatchInput(const xcb_generic_event_t *event);
    bool PointerWithin(xcb_window_t window);
    uint32_t SeedKeyboard(IStateSeed &seed);
    uint32_t SeedMouse(IStateSeed &seed);
    // A cursor that shows nothing, for the exclusive pointer grab; XCB_NONE if it cannot be made.
    xcb_cursor_t InvisibleCursor();
    // Where an X server changes its key state without raw events while its windows lack the
    // focus (Xwayland releases the keys held as the focus leaves for a Wayland window), the keys
    // that went up meanwhile are learnt when the focus comes back: a keymap query is sent then,
    // and its reply taken by a later read once it has arrived, with no wait.
    void AskKeymap();
    void TakeKeymap();
    void NoteKey(uint32_t xKeycode, bool down, uint32_t serial);

    // What the pointing devices are (x11_devices.cpp): learnt with one query as the connection
    // opens, and again, without a wait, for the devices that a hierarchy or class change names.
    void LearnDevices(const xcb_screen_t &screen);
    void AskDevices();
    void TakeDevices();
    void DescribeDevices(const xcb_input_xi_query_device_reply_t &devices, bool awaitedOnly);
    void DescribeDevice(xcb_input_device_id_t device, xcb_input_device_class_iterator_t classes);
    int AxisOfLabel(xcb_atom_t label) const;
    void NoteDeviceChanges(const xcb_ge_generic_event_t *event);
    void ReportMotion(const xcb_input_raw_motion_event_t &event);

    IEventSink &m_sink;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    uint8_t m_inputOpcode = 0;
    xcb_input_device_id_t m_pointer = 0;
    xcb_cursor_t m_invisibleCursor = XCB_NONE;
    bool m_broken = false;
    // The keys down as this connection last learnt them, by X keycode in the keymap's bit
    // order, from the keymap at serial m_keysSerial and the raw events since.
    uint8_t m_keysDown[32] = {};
    uint32_t m_keysSerial = 0;
    CAwaitedReply m_keymapReply;
    // The labels "Abs X", "Rel X", "Abs Y", "Rel Y", XCB_NONE where the server has none.
    xcb_atom_t m_axisLabels[2][2] = {};
    CAwaitedReply m_devicesReply;
    CPointerMotion m_motion;
    bool m_mouseSelected = false;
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

} // namespace frameinput::platform::x11
