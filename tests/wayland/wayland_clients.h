// The clients a Wayland test stands on beside the library: the host, with a window of its own on
// its own connection, and an injector that types and moves through virtual devices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <frameinput/frameinput.h>

struct wl_buffer;
struct wl_callback;
struct wl_compositor;
struct wl_display;
struct wl_event_queue;
struct wl_keyboard;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_wm_base;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace frameinput::testing {

// What the host's own wl_keyboard and wl_pointer received, counted by its own listeners.
struct SHostCounts {
    int keymaps = 0;
    int keyboardEnters = 0;
    int keyboardLeaves = 0;
    int keyPresses = 0;
    int keyReleases = 0;
    uint32_t lastReleasedKey = 0;
    int pointerEnters = 0;
    int motions = 0;
    int buttonPresses = 0;
    int axisEvents = 0;
};

// Writes out every request queued on `display`, waiting while the compositor's socket is full;
// false if the connection failed or stayed full for `timeoutMilliseconds`. (Past a few hundred
// unsent requests libwayland would give up on the connection.)
bool FlushDisplay(wl_display *display, int timeoutMilliseconds);

// A host with one mapped xdg_toplevel, drawn from an shm buffer so that the compositor maps it
// and gives it focus.
class CHostWindow {
public:
    CHostWindow() = default;
    ~CHostWindow();
    CHostWindow(const CHostWindow &) = delete;
    CHostWindow &operator=(const CHostWindow &) = delete;

    // Connects, maps the toplevel (asked to be fullscreen with `fullscreen`) and waits for its
    // first configure; false with the reason.
    bool Open(const std::string &socket, const std::string &appId, std::string *reason,
              bool fullscreen = false);

    wl_display *Display() const { return m_display; }
    wl_surface *Surface() const { return m_surface; }
    // The handles the library takes: the display as the instance, the surface as the window.
    HINSTANCE Instance() const { return reinterpret_cast<HINSTANCE>(m_display); }
    HWND Window() const { return reinterpret_cast<HWND>(m_surface); }

    // The host's own event handling: one round trip on its default queue, dispatching it.
    bool Dispatch();
    // The host's own handling of what is already queued for it, with no read and no request.
    void DispatchPending();
    // A barrier that leaves the host's queue undispatched: a round trip on a queue of the test's
    // own. Every event the compositor sent before it is in its queue (the library's too) after.
    bool Sync();
    // Round trips on the host's queue until its keyboard has focus on the surface, a bounded
    // number of times; false if it never came.
    bool WaitForKeyboardFocus();

    void DestroySurface();
    int Descriptor() const;
    bool KeyboardFocused() const { return m_keyboardFocused; }
    const SHostCounts &Counts() const { return m_counts; }

private:
    struct SListeners;

    void Configure(uint32_t serial);
    wl_buffer *CreateBuffer(int32_t width, int32_t height);
    void UpdateSeat(uint32_t capabilities);

    wl_display *m_display = nullptr;
    wl_event_queue *m_syncQueue = nullptr;
    wl_registry *m_registry = nullptr;
    wl_compositor *m_compositor = nullptr;
    wl_shm *m_shm = nullptr;
    xdg_wm_base *m_shell = nullptr;
    wl_seat *m_seat = nullptr;
    wl_keyboard *m_keyboard = nullptr;
    wl_pointer *m_pointer = nullptr;
    wl_surface *m_surface = nullptr;
    xdg_surface *m_xdgSurface = nullptr;
    xdg_toplevel *m_toplevel = nullptr;
    std::vector<wl_buffer *> m_buffers;
    int32_t m_pendingWidth = 0;
    int32_t m_pendingHeight = 0;
    bool m_configured = false;
    bool m_keyboardFocused = false;
    SHostCounts m_counts;
};

// Input injected through the compositor's virtual keyboard and pointer, on a connection of its
// own that keeps both devices for its whole life (the seat's keyboard and pointer capabilities go
// with them).
class CInjector {
public:
    CInjector() = default;
    ~CInjector();
    CInjector(const CInjector &) = delete;
    CInjector &operator=(const CInjector &) = delete;

    bool Open(const std::string &socket, std::string *reason);

    // Keys by Linux evdev code (KEY_...), buttons by Linux button code (BTN_...).
    void PressKey(uint32_t evdevCode);
    void ReleaseKey(uint32_t evdevCode);
    void TapKey(uint32_t evdevCode);
    void PressButton(uint32_t buttonCode);
    void ReleaseButton(uint32_t buttonCode);
    void Click(uint32_t buttonCode);
    // Relative motion, sent as wl_fixed (a resolution of 1/256).
    void MoveBy(double dx, double dy);
    // An absolute position on the 1024 by 768 output.
    void MoveTo(uint32_t x, uint32_t y);
    // Whole wheel notches on the vertical axis, in Wayland's sense: positive scrolls down.
    void Scroll(int32_t notches);
    // Scrolling with no notch on the vertical axis, as a touchpad's, by `value` in Wayland's sense
    // and units; sent as wl_fixed.
    void ScrollSmoothly(double value);

    // Takes the keyboard away from the seat and gives it a new one: the seat loses its keyboard
    // capability and regains it. (The pointer is never replaced: sway 1.7 crashes when a relative
    // pointer is asked for on a pointer made after the seat lost its pointer.)
    bool ReplaceKeyboard(std::string *reason);

    // Every request sent before has been handled by the compositor.
    bool Sync();

private:
    bool CreateKeyboard(std::string *reason);
    void Sent();
    bool Flush();

    wl_display *m_display = nullptr;
    wl_registry *m_registry = nullptr;
    wl_seat *m_seat = nullptr;
    zwp_virtual_keyboard_manager_v1 *m_keyboardManager = nullptr;
    zwlr_virtual_pointer_manager_v1 *m_pointerManager = nullptr;
    zwp_virtual_keyboard_v1 *m_keyboard = nullptr;
    zwlr_virtual_pointer_v1 *m_pointer = nullptr;
    uint32_t m_time = 0;
    int m_unflushed = 0;
};

} // namespace frameinput::testing
