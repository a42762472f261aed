// The library's reader on the host's Wayland display: the window system under the emulated
// DirectInput layer on Wayland.
//
// Wayland has no global input: a client hears the keyboard and pointer only for its own surfaces.
// So the library joins the host's own connection with objects of its own (a seat, a keyboard, a
// pointer, a relative pointer) on a private event queue. The compositor sends them the same
// events it sends the host's objects; the library dispatches only its own queue, so the host's
// queue, listeners and dispatching are never touched.
#pragma once

#include <cstdint>

#include <wayland-client.h>

#include "platform/emulated/window_system.h"
#include "wayland_wheel.h"

struct zwp_relative_pointer_manager_v1;
struct zwp_relative_pointer_v1;
struct zwp_pointer_constraints_v1;
struct zwp_locked_pointer_v1;

namespace frameinput::platform::wayland {

using emulated::IEventSink;
using emulated::IStateSeed;
using emulated::WindowHandle;

// Whether `handle` can be the address of a Wayland proxy at all, judged without reading it.
bool CanBeProxy(const void *handle);

// evdev codes the keyboard tracks; every code the DirectInput table knows lies below.
constexpr uint32_t kTrackedKeyCodes = 256;

class CWaylandWindowSystem final : public emulated::IWindowSystem {
public:
    // A reader on `display`, the host's connection, set up with round trips on the private queue
    // only; or null and DirectInput's reason.
    static CWaylandWindowSystem *Open(wl_display *display, IEventSink &sink,
                                      emulated::OpenFailure *failure);
    ~CWaylandWindowSystem() override;

    bool Broken() override;
    void ReadEvents() override;
    bool IsWindowHandle(WindowHandle window) override;
    bool WindowExists(WindowHandle window) override;
    bool HasFocus(WindowHandle window) override;
    bool SupportsLevel(DeviceIdentifier kind, uint32_t flags) override;
    void SelectInput(bool keyboard, bool mouse) override;
    void WatchWindow(WindowHandle window, bool watch) override;
    uint32_t Seed(DeviceIdentifier kind, IStateSeed &seed) override;
    bool Grab(DeviceIdentifier kind, WindowHandle window) override;
    void Ungrab(DeviceIdentifier kind) override;
    void Synchronize() override;

    // What the listeners report, each event with the next serial.
    void ReportKey(uint32_t evdevCode, bool down);
    void ReportButton(uint32_t evdevButton, bool down);
    void ReportMotion(wl_fixed_t dx, wl_fixed_t dy);
    // The vertical axis in Wayland's sense: a notch count scaled to 120ths, a continuous value,
    // and the end of the pointer's frame, which settles the continuous value (see CWheelScroll).
    void ReportNotches(int32_t hundredTwentieths) {
        ReportWheel(m_scroll.Notched(hundredTwentieths));
    }
    void ReportScroll(wl_fixed_t value) {
        if (const int32_t amount = m_scroll.Scrolled(value)) {
            ReportWheel(amount);
        }
    }
    void PointerFrameEnded() {
        if (const int32_t amount = m_scroll.FrameEnded()) {
            ReportWheel(amount);
        }
    }
    void KeyboardEntered(wl_surface *surface, const wl_array *keys);
    void KeyboardLeft(wl_surface *surface);
    void PointerEntered(wl_surface *surface, uint32_t serial, wl_fixed_t x, wl_fixed_t y);
    void PointerLeft(wl_surface *surface);
    // Surface motion, used for the mouse's motion only where the compositor offers no relative
    // pointer.
    void PointerMoved(wl_fixed_t x, wl_fixed_t y);

    // The registry's and the seat's news.
    void GlobalAdded(wl_registry *registry, uint32_t name, const char *interface, uint32_t version);
    void CapabilitiesChanged(uint32_t capabilities);

private:
    CWaylandWindowSystem(wl_display *display, IEventSink &sink)
        : m_display(display), m_sink(sink) {}

    bool SetUp();
    // Dispatches what is queued for the library and reads the socket while it is readable,
    // without blocking.
    void Pump();
    void SendRequests();
    void MakeKeyboard();
    void DropKeyboard();
    void MakePointer();
    void DropPointer();
    void MakeRelativePointer();
    void Lock();
    void Unlock();
    void HideCursor();
    void ReportWheel(int32_t hundredTwentieths);
    void ReleaseAllKeys();
    void ReleaseAllButtons();

    wl_display *m_display;
    IEventSink &m_sink;
    wl_event_queue *m_queue = nullptr;
    wl_display *m_wrapper = nullptr; // the display as seen from the private queue
    wl_registry *m_registry = nullptr;
    wl_seat *m_seat = nullptr;
    uint32_t m_seatVersion = 0;
    wl_keyboard *m_keyboard = nullptr;
    wl_pointer *m_pointer = nullptr;
    zwp_relative_pointer_manager_v1 *m_relativeManager = nullptr;
    zwp_relative_pointer_v1 *m_relativePointer = nullptr;
    zwp_pointer_constraints_v1 *m_constraints = nullptr;
    zwp_locked_pointer_v1 *m_lock = nullptr;

    uint32_t m_nextSerial = 0;

    // What this client's seat shows now, as the events dispatched so far tell it.
    wl_surface *m_keyboardFocus = nullptr;
    wl_surface *m_pointerFocus = nullptr;
    uint32_t m_pointerEnterSerial = 0;
    wl_fixed_t m_pointerPosition[2] = {0, 0};
    bool m_keysDown[kTrackedKeyCodes] = {};
    bool m_buttonsDown[emulated::kMouseButtons] = {};
    CWheelScroll m_scroll{false};

    // The surface the exclusive mouse is locked to, kept across the loss of the pointer.
    wl_surface *m_grabSurface = nullptr;
    bool m_broken = false;
    // Requests made since the last flush, which the next pump sends.
    bool m_requestsUnsent = false;
};

} // namespace frameinput::platform::wayland
