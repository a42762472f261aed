// The Wayland library's frame update beside the transport's floor and SDL2, on a headless sway of
// its own, with motions from a virtual pointer. It stands on the Wayland tests' harness
// (compositor, host window, injector).
//
// The floor is a bare reader on the host's display with the objects the library makes (seat,
// keyboard, pointer, relative pointer) on a private queue, that drains it without blocking once
// for each of the two device updates: dispatch what is queued, read while the socket is readable.
// SDL2 runs on the same compositor (SDL_VIDEODRIVER=wayland) with its own window and connection,
// in relative mouse mode. "allocs" counts libwayland's allocations too: the floor shows what the
// transport itself allocates.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <wayland-client.h>

#include "allocation_counter.h"
#include "relative-pointer-unstable-v1-client.h"
#include "side_by_side.h"
#include "sway_compositor.h"
#include "wayland_clients.h"

namespace frameinput::bench {

namespace {

using testing::CHostWindow;
using testing::CInjector;
using testing::CSwayCompositor;

constexpr char kHostAppId[] = "frameinput-bench-host";
constexpr int kArrivalTimeoutMilliseconds = 1000;

bool WaitReadable(int fd) {
    pollfd readable = {fd, POLLIN, 0};
    return poll(&readable, 1, kArrivalTimeoutMilliseconds) == 1;
}

class CWaylandTestbed final : public ITestbed {
public:
    bool Start(std::string *reason) override {
        if (!m_sway.Start(reason) || !m_host.Open(m_sway.Socket(), kHostAppId, reason) ||
            !m_injector.Open(m_sway.Socket(), reason)) {
            return false;
        }
        if (!m_host.WaitForKeyboardFocus()) {
            *reason = "the host window never got the keyboard focus";
            return false;
        }
        return true;
    }
    const char *Name() const override { return "the compositor"; }

    HINSTANCE Instance() const override { return m_host.Instance(); }
    HWND Window() const override { return m_host.Window(); }
    // Puts the host in front with the pointer over its tile (left of any second window).
    bool FocusHost() override {
        const std::string command = std::string("[app_id=\"") + kHostAppId + "\"] focus";
        if (!m_sway.Command(command)) {
            return false;
        }
        m_injector.MoveTo(128, 384);
        return m_injector.Sync() && m_host.Sync();
    }

    // So that the host's own queue does not grow.
    void BeginFrame() override { m_host.DispatchPending(); }
    void MovePointer(int dx) override { m_injector.MoveBy(dx, 0); }
    void Deliver() override { m_injector.Sync(); }
    bool AwaitHostInput() override { return WaitReadable(m_host.Descriptor()); }

    SDL_SYSWM_TYPE SdlWindowSystem() const override { return SDL_SYSWM_WAYLAND; }
    void PointSdlAtServer() override {
        setenv("SDL_VIDEODRIVER", "wayland", 1);
        setenv("XDG_RUNTIME_DIR", m_sway.RuntimeDirectory().c_str(), 1);
        setenv("WAYLAND_DISPLAY", m_sway.Socket().c_str(), 1);
    }
    bool BringSdlForward(SDL_Window *window, const SDL_SysWMinfo &info) override;
    // A connection the compositor closed reads as readable at once, and SDL2's updates would go
    // on, timing nothing.
    bool AwaitSdlInput(const SDL_SysWMinfo &info) override {
        wl_display *display = info.info.wl.display;
        return wl_display_get_error(display) == 0 && WaitReadable(wl_display_get_fd(display));
    }

    CHostWindow &Host() { return m_host; }

private:
    // In this order, so that the compositor stops last.
    CSwayCompositor m_sway;
    CHostWindow m_host;
    CInjector m_injector;
};

class CWaylandFloor final : public ISide {
public:
    explicit CWaylandFloor(CWaylandTestbed &testbed) : m_testbed(testbed) {}

    bool Open() override {
        if (!m_testbed.FocusHost()) {
            return false;
        }
        wl_display *display = m_testbed.Host().Display();
        m_queue = wl_display_create_queue(display);
        m_wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(m_wrapper), m_queue);
        m_registry = wl_display_get_registry(m_wrapper);
        wl_registry_add_listener(m_registry, &kRegistry, this);
        // Globals; the seat's capabilities; the new objects' first events.
        for (int trip = 0; trip < 3; ++trip) {
            wl_display_roundtrip_queue(display, m_queue);
        }
        // The relative pointer asked for at the enter must reach the compositor: the drain sends
        // nothing, and without it the floor would get no relative motion, which the library does.
        wl_display_roundtrip_queue(display, m_queue);
        return m_keyboard != nullptr && m_pointer != nullptr && m_relative != nullptr;
    }

    void Close() override {
        if (m_relative != nullptr) {
            zwp_relative_pointer_v1_destroy(m_relative);
        }
        if (m_relativeManager != nullptr) {
            zwp_relative_pointer_manager_v1_destroy(m_relativeManager);
        }
        if (m_pointer != nullptr) {
            wl_pointer_release(m_pointer);
        }
        if (m_keyboard != nullptr) {
            wl_keyboard_release(m_keyboard);
        }
        if (m_seat != nullptr) {
            wl_seat_release(m_seat);
        }
        if (m_registry != nullptr) {
            wl_registry_destroy(m_registry);
        }
        wl_display_flush(m_testbed.Host().Display());
        if (m_wrapper != nullptr) {
            wl_proxy_wrapper_destroy(m_wrapper);
        }
        if (m_queue != nullptr) {
            wl_event_queue_destroy(m_queue);
        }
        m_queue = nullptr;
        m_wrapper = nullptr;
        m_registry = nullptr;
        m_seat = nullptr;
        m_keyboard = nullptr;
        m_pointer = nullptr;
        m_relativeManager = nullptr;
        m_relative = nullptr;
        m_motionX = 0;
        m_lastKey = 0;
    }

    bool Update() override {
        m_motionX = 0;
        return Drain() && Drain(); // the keyboard's, the mouse's
    }

    bool AwaitInput() override { return m_testbed.AwaitHostInput(); }

private:
    bool Drain() {
        wl_display *display = m_testbed.Host().Display();
        wl_display_dispatch_queue_pending(display, m_queue);
        while (true) {
            if (wl_display_prepare_read_queue(display, m_queue) != 0) {
                wl_display_dispatch_queue_pending(display, m_queue);
                continue;
            }
            pollfd socket = {wl_display_get_fd(display), POLLIN, 0};
            if (poll(&socket, 1, 0) != 1) {
                wl_display_cancel_read(display);
                break;
            }
            if (wl_display_read_events(display) != 0) {
                return false;
            }
            wl_display_dispatch_queue_pending(display, m_queue);
        }
        return wl_display_get_error(display) == 0;
    }

    static CWaylandFloor *Self(void *data) { return static_cast<CWaylandFloor *>(data); }
    static void Global(void *data, wl_registry *registry, uint32_t name, const char *interface,
                       uint32_t) {
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && Self(data)->m_seat == nullptr) {
            Self(data)->m_seat =
                static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 7));
            wl_seat_add_listener(Self(data)->m_seat, &kSeat, data);
        } else if (std::strcmp(interface, zwp_relative_pointer_manager_v1_interface.name) == 0) {
            Self(data)->m_relativeManager = static_cast<zwp_relative_pointer_manager_v1 *>(
                wl_registry_bind(registry, name, &zwp_relative_pointer_manager_v1_interface, 1));
        }
    }
    static void GlobalRemoved(void *, wl_registry *, uint32_t) {}
    static constexpr wl_registry_listener kRegistry = {Global, GlobalRemoved};

    static void Capabilities(void *data, wl_seat *seat, uint32_t capabilities) {
        CWaylandFloor *self = Self(data);
        if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0 && self->m_keyboard == nullptr) {
            self->m_keyboard = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(self->m_keyboard, &kKeyboard, data);
        }
        if ((capabilities & WL_SEAT_CAPABILITY_POINTER) != 0 && self->m_pointer == nullptr) {
            self->m_pointer = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(self->m_pointer, &kPointer, data);
        }
    }
    static void SeatName(void *, wl_seat *, const char *) {}
    static constexpr wl_seat_listener kSeat = {Capabilities, SeatName};

    static void Keymap(void *, wl_keyboard *, uint32_t, int32_t fd, uint32_t) { close(fd); }
    static void KeyboardEnter(void *, wl_keyboard *, uint32_t, wl_surface *, wl_array *) {}
    static void KeyboardLeave(void *, wl_keyboard *, uint32_t, wl_surface *) {}
    static void Key(void *data, wl_keyboard *, uint32_t, uint32_t, uint32_t key, uint32_t) {
        Self(data)->m_lastKey = key;
    }
    static void Modifiers(void *, wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
    }
    static void RepeatInfo(void *, wl_keyboard *, int32_t, int32_t) {}
    static constexpr wl_keyboard_listener kKeyboard = {Keymap, KeyboardEnter, KeyboardLeave,
                                                       Key,    Modifiers,     RepeatInfo};

    static void PointerEnter(void *data, wl_pointer *pointer, uint32_t, wl_surface *, wl_fixed_t,
                             wl_fixed_t) {
        // As the library does: the relative pointer only once the pointer has entered.
        CWaylandFloor *self = Self(data);
        if (self->m_relative == nullptr && self->m_relativeManager != nullptr) {
            self->m_relative = zwp_relative_pointer_manager_v1_get_relative_pointer(
                self->m_relativeManager, pointer);
            zwp_relative_pointer_v1_add_listener(self->m_relative, &kRelative, data);
        }
    }
    static void PointerLeave(void *, wl_pointer *, uint32_t, wl_surface *) {}
    static void Motion(void *, wl_pointer *, uint32_t, wl_fixed_t, wl_fixed_t) {}
    static void Button(void *, wl_pointer *, uint32_t, uint32_t, uint32_t, uint32_t) {}
    static void Axis(void *, wl_pointer *, uint32_t, uint32_t, wl_fixed_t) {}
    static void Frame(void *, wl_pointer *) {}
    static void AxisSource(void *, wl_pointer *, uint32_t) {}
    static void AxisStop(void *, wl_pointer *, uint32_t, uint32_t) {}
    static void AxisDiscrete(void *, wl_pointer *, uint32_t, int32_t) {}
    static void AxisValue120(void *, wl_pointer *, uint32_t, int32_t) {}
    static constexpr wl_pointer_listener kPointer = {
        PointerEnter, PointerLeave, Motion,   Button,       Axis,
        Frame,        AxisSource,   AxisStop, AxisDiscrete, AxisValue120};

    static void Relative(void *data, zwp_relative_pointer_v1 *, uint32_t, uint32_t, wl_fixed_t,
                         wl_fixed_t, wl_fixed_t dx, wl_fixed_t) {
        Self(data)->m_motionX += dx;
    }
    static constexpr zwp_relative_pointer_v1_listener kRelative = {Relative};

    CWaylandTestbed &m_testbed;
    wl_event_queue *m_queue = nullptr;
    wl_display *m_wrapper = nullptr;
    wl_registry *m_registry = nullptr;
    wl_seat *m_seat = nullptr;
    wl_keyboard *m_keyboard = nullptr;
    wl_pointer *m_pointer = nullptr;
    zwp_relative_pointer_manager_v1 *m_relativeManager = nullptr;
    zwp_relative_pointer_v1 *m_relative = nullptr;
    wl_fixed_t m_motionX = 0;
    uint32_t m_lastKey = 0;
};

bool DrawSdlWindow(SDL_Window *window) {
    SDL_Surface *surface = SDL_GetWindowSurface(window);
    if (surface == nullptr || SDL_FillRect(surface, nullptr, 0) != 0 ||
        SDL_UpdateWindowSurface(window) != 0) {
        std::fprintf(stderr, "SDL2 window surface: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

bool CWaylandTestbed::BringSdlForward(SDL_Window *window, const SDL_SysWMinfo &info) {
    wl_display *display = info.info.wl.display;
    // A Wayland window maps only with its first buffer: SDL2 attaches none until drawn to.
    if (!DrawSdlWindow(window)) {
        return false;
    }
    for (int pump = 0; pump < 5; ++pump) {
        SDL_PumpEvents();
        wl_display_roundtrip(display);
    }
    // sway tiles the window right of the host's and configures it to the tile, but SDL2's
    // buffer keeps the size it was first drawn at (400x300 at the tile's top left), so the
    // pointer put in the tile's middle would be over no surface and SDL2 would get no pointer
    // events at all. Drawn again, the buffer covers the tile.
    if (!DrawSdlWindow(window)) {
        return false;
    }
    wl_display_roundtrip(display);
    SDL_PumpEvents();
    m_injector.MoveTo(768, 384);
    m_injector.Sync();
    wl_display_roundtrip(display);
    SDL_PumpEvents();
    if (!EnterSdlRelativeMode()) {
        return false;
    }
    // sway gives the pointer to the new surface only at the output's next frame, up to 200 ms
    // on: motions sent before then go nowhere.
    for (int wait = 0; wait < 100 && SDL_GetMouseFocus() != window; ++wait) {
        wl_display_roundtrip(display);
        pollfd readable = {wl_display_get_fd(display), POLLIN, 0};
        poll(&readable, 1, 10);
        SDL_PumpEvents();
    }
    if (SDL_GetMouseFocus() != window) {
        std::fprintf(stderr, "SDL2's window never got the pointer\n");
        return false;
    }
    return true;
}

} // namespace

} // namespace frameinput::bench

int main(int argc, char **argv) {
    frameinput::bench::CWaylandTestbed testbed;
    frameinput::bench::CWaylandFloor floor(testbed);
    // libwayland allocates as it reads: the count shows how much on each side, the floor's
    // included.
    return frameinput::bench::RunSideBySide(argc, argv, testbed, floor,
                                            frameinput::bench::ReadAllocationCount);
}
