#include "wayland_clients.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "virtual-keyboard-v1-client.h"
#include "virtual-pointer-v2-client.h"
#include "xdg-shell-client.h"

namespace frameinput::testing {

namespace {

constexpr int32_t kDefaultWidth = 640;
constexpr int32_t kDefaultHeight = 480;
constexpr int kFocusRoundTrips = 50;
// The compositor's socket takes a few hundred requests before a write would block; past that
// libwayland gives up on the connection.
constexpr int kRequestsPerFlush = 64;
constexpr int kFlushTimeoutMilliseconds = 5000;
constexpr uint32_t kOutputWidth = 1024;
constexpr uint32_t kOutputHeight = 768;
// What the compositor sends per wheel notch on seat version 7.
constexpr double kAxisPerNotch = 15.0;

int CreateMemoryFile(const char *name, size_t size) {
    const int fd = memfd_create(name, MFD_CLOEXEC);
    if (fd >= 0 && ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool FlushDisplay(wl_display *display, int timeoutMilliseconds) {
    while (wl_display_flush(display) < 0) {
        if (errno != EAGAIN) {
            return false;
        }
        pollfd writable = {wl_display_get_fd(display), POLLOUT, 0};
        if (poll(&writable, 1, timeoutMilliseconds) != 1) {
            return false;
        }
    }
    return true;
}

// The listeners of the host's objects, one static table each.
struct CHostWindow::SListeners {
    static CHostWindow *Host(void *data) { return static_cast<CHostWindow *>(data); }

    static void Global(void *data, wl_registry *registry, uint32_t name, const char *interface,
                       uint32_t version) {
        CHostWindow *host = Host(data);
        if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
            host->m_compositor = static_cast<wl_compositor *>(
                wl_registry_bind(registry, name, &wl_compositor_interface, 4));
        } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
            host->m_shm =
                static_cast<wl_shm *>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
            host->m_shell = static_cast<xdg_wm_base *>(
                wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
            xdg_wm_base_add_listener(host->m_shell, &kShell, host);
        } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && host->m_seat == nullptr) {
            host->m_seat = static_cast<wl_seat *>(
                wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 7u)));
            wl_seat_add_listener(host->m_seat, &kSeat, host);
        }
    }
    static void GlobalRemoved(void *, wl_registry *, uint32_t) {}
    static constexpr wl_registry_listener kRegistry = {Global, GlobalRemoved};

    static void Ping(void *, xdg_wm_base *shell, uint32_t serial) {
        xdg_wm_base_pong(shell, serial);
    }
    static constexpr xdg_wm_base_listener kShell = {Ping};

    static void SurfaceConfigure(void *data, xdg_surface *, uint32_t serial) {
        Host(data)->Configure(serial);
    }
    static constexpr xdg_surface_listener kXdgSurface = {SurfaceConfigure};

    static void ToplevelConfigure(void *data, xdg_toplevel *, int32_t width, int32_t height,
                                  wl_array *) {
        Host(data)->m_pendingWidth = width;
        Host(data)->m_pendingHeight = height;
    }
    static void ToplevelClose(void *, xdg_toplevel *) {}
    static void ToplevelBounds(void *, xdg_toplevel *, int32_t, int32_t) {}
    static void ToplevelCapabilities(void *, xdg_toplevel *, wl_array *) {}
    static constexpr xdg_toplevel_listener kToplevel = {ToplevelConfigure, ToplevelClose,
                                                        ToplevelBounds, ToplevelCapabilities};

    static void BufferRelease(void *, wl_buffer *) {}
    static constexpr wl_buffer_listener kBuffer = {BufferRelease};

    static void Capabilities(void *data, wl_seat *, uint32_t capabilities) {
        Host(data)->UpdateSeat(capabilities);
    }
    static void SeatName(void *, wl_seat *, const char *) {}
    static constexpr wl_seat_listener kSeat = {Capabilities, SeatName};

    static void Keymap(void *data, wl_keyboard *, uint32_t, int32_t fd, uint32_t) {
        close(fd);
        ++Host(data)->m_counts.keymaps;
    }
    static void KeyboardEnter(void *data, wl_keyboard *, uint32_t, wl_surface *surface,
                              wl_array *) {
        Host(data)->m_keyboardFocused = surface != nullptr && surface == Host(data)->m_surface;
        ++Host(data)->m_counts.keyboardEnters;
    }
    static void KeyboardLeave(void *data, wl_keyboard *, uint32_t, wl_surface *) {
        Host(data)->m_keyboardFocused = false;
        ++Host(data)->m_counts.keyboardLeaves;
    }
    static void Key(void *data, wl_keyboard *, uint32_t, uint32_t, uint32_t key, uint32_t state) {
        if (state == WL_KEYBOARD_KEY_STATE_PRESSED) {
            ++Host(data)->m_counts.keyPresses;
        } else {
            ++Host(data)->m_counts.keyReleases;
            Host(data)->m_counts.lastReleasedKey = key;
        }
    }
    static void Modifiers(void *, wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
    }
    static void RepeatInfo(void *, wl_keyboard *, int32_t, int32_t) {}
    static constexpr wl_keyboard_listener kKeyboard = {Keymap, KeyboardEnter, KeyboardLeave,
                                                       Key,    Modifiers,     RepeatInfo};

    static void PointerEnter(void *data, wl_pointer *, uint32_t, wl_surface *, wl_fixed_t,
                             wl_fixed_t) {
        ++Host(data)->m_counts.pointerEnters;
    }
    static void PointerLeave(void *, wl_pointer *, uint32_t, wl_surface *) {}
    static void Motion(void *data, wl_pointer *, uint32_t, wl_fixed_t, wl_fixed_t) {
        ++Host(data)->m_counts.motions;
    }
    static void Button(void *data, wl_pointer *, uint32_t, uint32_t, uint32_t, uint32_t state) {
        if (state == WL_POINTER_BUTTON_STATE_PRESSED) {
            ++Host(data)->m_counts.buttonPresses;
        }
    }
    static void Axis(void *data, wl_pointer *, uint32_t, uint32_t, wl_fixed_t) {
        ++Host(data)->m_counts.axisEvents;
    }
    static void Frame(void *, wl_pointer *) {}
    static void AxisSource(void *, wl_pointer *, uint32_t) {}
    static void AxisStop(void *, wl_pointer *, uint32_t, uint32_t) {}
    static void AxisDiscrete(void *, wl_pointer *, uint32_t, int32_t) {}
    static void AxisValue120(void *, wl_pointer *, uint32_t, int32_t) {}
    static constexpr wl_pointer_listener kPointer = {
        PointerEnter, PointerLeave, Motion,   Button,       Axis,
        Frame,        AxisSource,   AxisStop, AxisDiscrete, AxisValue120};
};

CHostWindow::~CHostWindow() {
    if (m_display == nullptr) {
        return;
    }
    DestroySurface();
    for (wl_buffer *buffer : m_buffers) {
        wl_buffer_destroy(buffer);
    }
    if (m_keyboard != nullptr) {
        wl_keyboard_release(m_keyboard);
    }
    if (m_pointer != nullptr) {
        wl_pointer_release(m_pointer);
    }
    if (m_seat != nullptr) {
        wl_seat_release(m_seat);
    }
    if (m_shell != nullptr) {
        xdg_wm_base_destroy(m_shell);
    }
    if (m_shm != nullptr) {
        wl_shm_destroy(m_shm);
    }
    if (m_compositor != nullptr) {
        wl_compositor_destroy(m_compositor);
    }
    if (m_registry != nullptr) {
        wl_registry_destroy(m_registry);
    }
    wl_event_queue_destroy(m_syncQueue);
    wl_display_disconnect(m_display);
}

bool CHostWindow::Open(const std::string &socket, const std::string &appId, std::string *reason,
                       bool fullscreen) {
    m_display = wl_display_connect(socket.c_str());
    if (m_display == nullptr) {
        *reason = "cannot connect to " + socket;
        return false;
    }
    m_syncQueue = wl_display_create_queue(m_display);
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &SListeners::kRegistry, this);
    wl_display_roundtrip(m_display);
    if (m_compositor == nullptr || m_shm == nullptr || m_shell == nullptr) {
        *reason = "the compositor offers no wl_compositor, wl_shm or xdg_wm_base";
        return false;
    }
    m_surface = wl_compositor_create_surface(m_compositor);
    m_xdgSurface = xdg_wm_base_get_xdg_surface(m_shell, m_surface);
    xdg_surface_add_listener(m_xdgSurface, &SListeners::kXdgSurface, this);
    m_toplevel = xdg_surface_get_toplevel(m_xdgSurface);
    xdg_toplevel_add_listener(m_toplevel, &SListeners::kToplevel, this);
    xdg_toplevel_set_app_id(m_toplevel, appId.c_str());
    xdg_toplevel_set_title(m_toplevel, appId.c_str());
    if (fullscreen) {
        xdg_toplevel_set_fullscreen(m_toplevel, nullptr);
    }
    wl_surface_commit(m_surface);
    for (int trip = 0; trip < kFocusRoundTrips && !m_configured; ++trip) {
        if (wl_display_roundtrip(m_display) < 0) {
            break;
        }
    }
    if (!m_configured) {
        *reason = "the toplevel was never configured";
        return false;
    }
    // One more trip so that the first buffer's commit has mapped the window.
    return Dispatch();
}

void CHostWindow::Configure(uint32_t serial) {
    xdg_surface_ack_configure(m_xdgSurface, serial);
    const int32_t width = m_pendingWidth > 0 ? m_pendingWidth : kDefaultWidth;
    const int32_t height = m_pendingHeight > 0 ? m_pendingHeight : kDefaultHeight;
    // A buffer of the tile's size, so that the pointer anywhere over the tile is over the surface.
    if (wl_buffer *buffer = CreateBuffer(width, height)) {
        wl_surface_attach(m_surface, buffer, 0, 0);
        wl_surface_damage(m_surface, 0, 0, width, height);
    }
    wl_surface_commit(m_surface);
    m_configured = true;
}

wl_buffer *CHostWindow::CreateBuffer(int32_t width, int32_t height) {
    const int32_t stride = width * 4;
    const size_t size = static_cast<size_t>(stride) * static_cast<size_t>(height);
    const int fd = CreateMemoryFile("frameinput-host-buffer", size);
    if (fd < 0) {
        return nullptr;
    }
    wl_shm_pool *pool = wl_shm_create_pool(m_shm, fd, static_cast<int32_t>(size));
    wl_buffer *buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_buffer_add_listener(buffer, &SListeners::kBuffer, this);
    wl_shm_pool_destroy(pool);
    close(fd);
    m_buffers.push_back(buffer);
    return buffer;
}

void CHostWindow::UpdateSeat(uint32_t capabilities) {
    const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (keyboard && m_keyboard == nullptr) {
        m_keyboard = wl_seat_get_keyboard(m_seat);
        wl_keyboard_add_listener(m_keyboard, &SListeners::kKeyboard, this);
    } else if (!keyboard && m_keyboard != nullptr) {
        wl_keyboard_release(m_keyboard);
        m_keyboard = nullptr;
        m_keyboardFocused = false;
    }
    if (pointer && m_pointer == nullptr) {
        m_pointer = wl_seat_get_pointer(m_seat);
        wl_pointer_add_listener(m_pointer, &SListeners::kPointer, this);
    } else if (!pointer && m_pointer != nullptr) {
        wl_pointer_release(m_pointer);
        m_pointer = nullptr;
    }
}

bool CHostWindow::Dispatch() { return wl_display_roundtrip(m_display) >= 0; }

void CHostWindow::DispatchPending() { wl_display_dispatch_pending(m_display); }

bool CHostWindow::Sync() { return wl_display_roundtrip_queue(m_display, m_syncQueue) >= 0; }

bool CHostWindow::WaitForKeyboardFocus() {
    for (int trip = 0; trip < kFocusRoundTrips && !m_keyboardFocused; ++trip) {
        if (!Dispatch()) {
            return false;
        }
    }
    return m_keyboardFocused;
}

void CHostWindow::DestroySurface() {
    if (m_toplevel != nullptr) {
        xdg_toplevel_destroy(m_toplevel);
        xdg_surface_destroy(m_xdgSurface);
        wl_surface_destroy(m_surface);
        m_toplevel = nullptr;
        m_xdgSurface = nullptr;
        m_surface = nullptr;
        m_keyboardFocused = false;
        wl_display_flush(m_display);
    }
}

int CHostWindow::Descriptor() const { return wl_display_get_fd(m_display); }

namespace {

struct SInjectorGlobals {
    wl_seat *seat = nullptr;
    zwp_virtual_keyboard_manager_v1 *keyboards = nullptr;
    zwlr_virtual_pointer_manager_v1 *pointers = nullptr;
};

void InjectorGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface,
                    uint32_t version) {
    auto *globals = static_cast<SInjectorGlobals *>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == nullptr) {
        globals->seat = static_cast<wl_seat *>(
            wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 7u)));
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        globals->keyboards = static_cast<zwp_virtual_keyboard_manager_v1 *>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        globals->pointers = static_cast<zwlr_virtual_pointer_manager_v1 *>(wl_registry_bind(
            registry, name, &zwlr_virtual_pointer_manager_v1_interface, std::min(version, 2u)));
    }
}
void InjectorGlobalRemoved(void *, wl_registry *, uint32_t) {}
constexpr wl_registry_listener kInjectorRegistry = {InjectorGlobal, InjectorGlobalRemoved};

} // namespace

CInjector::~CInjector() {
    if (m_display == nullptr) {
        return;
    }
    if (m_keyboard != nullptr) {
        zwp_virtual_keyboard_v1_destroy(m_keyboard);
    }
    if (m_pointer != nullptr) {
        zwlr_virtual_pointer_v1_destroy(m_pointer);
    }
    if (m_keyboardManager != nullptr) {
        zwp_virtual_keyboard_manager_v1_destroy(m_keyboardManager);
    }
    if (m_pointerManager != nullptr) {
        zwlr_virtual_pointer_manager_v1_destroy(m_pointerManager);
    }
    if (m_seat != nullptr) {
        wl_seat_destroy(m_seat);
    }
    if (m_registry != nullptr) {
        wl_registry_destroy(m_registry);
    }
    wl_display_flush(m_display);
    wl_display_disconnect(m_display);
}

bool CInjector::Open(const std::string &socket, std::string *reason) {
    m_display = wl_display_connect(socket.c_str());
    if (m_display == nullptr) {
        *reason = "cannot connect to " + socket;
        return false;
    }
    SInjectorGlobals globals;
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &kInjectorRegistry, &globals);
    wl_display_roundtrip(m_display);
    m_seat = globals.seat;
    m_keyboardManager = globals.keyboards;
    m_pointerManager = globals.pointers;
    if (m_seat == nullptr || m_keyboardManager == nullptr || m_pointerManager == nullptr) {
        *reason = "the compositor offers no seat, virtual keyboard or virtual pointer";
        return false;
    }
    if (!CreateKeyboard(reason)) {
        return false;
    }
    m_pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(m_pointerManager, m_seat);
    if (!Sync()) {
        *reason = "the compositor refused the virtual devices";
        return false;
    }
    return true;
}

bool CInjector::CreateKeyboard(std::string *reason) {
    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names = {"evdev", "pc105", "us", nullptr, nullptr};
    xkb_keymap *keymap =
        context != nullptr ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS)
                           : nullptr;
    char *text =
        keymap != nullptr ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    if (text == nullptr) {
        *reason = "xkbcommon could not make a US keymap (Debian: xkb-data)";
        return false;
    }
    // The compositor maps the keymap, terminator included.
    const size_t size = std::strlen(text) + 1;
    const int fd = CreateMemoryFile("frameinput-keymap", size);
    const bool written = fd >= 0 && pwrite(fd, text, size, 0) == static_cast<ssize_t>(size);
    std::free(text);
    if (!written) {
        if (fd >= 0) {
            close(fd);
        }
        *reason = "no memory file for the keymap";
        return false;
    }
    m_keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(m_keyboardManager, m_seat);
    zwp_virtual_keyboard_v1_keymap(m_keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   static_cast<uint32_t>(size));
    // libwayland has duplicated the descriptor for the request.
    close(fd);
    return true;
}

void CInjector::Sent() {
    if (++m_unflushed >= kRequestsPerFlush) {
        Flush();
    }
}

bool CInjector::Flush() {
    m_unflushed = 0;
    return FlushDisplay(m_display, kFlushTimeoutMilliseconds);
}

void CInjector::PressKey(uint32_t evdevCode) {
    zwp_virtual_keyboard_v1_key(m_keyboard, ++m_time, evdevCode, WL_KEYBOARD_KEY_STATE_PRESSED);
    Sent();
}

void CInjector::ReleaseKey(uint32_t evdevCode) {
    zwp_virtual_keyboard_v1_key(m_keyboard, ++m_time, evdevCode, WL_KEYBOARD_KEY_STATE_RELEASED);
    Sent();
}

void CInjector::TapKey(uint32_t evdevCode) {
    PressKey(evdevCode);
    ReleaseKey(evdevCode);
}

void CInjector::PressButton(uint32_t buttonCode) {
    zwlr_virtual_pointer_v1_button(m_pointer, ++m_time, buttonCode,
                                   WL_POINTER_BUTTON_STATE_PRESSED);
    zwlr_virtual_pointer_v1_frame(m_pointer);
    Sent();
}

void CInjector::ReleaseButton(uint32_t buttonCode) {
    zwlr_virtual_pointer_v1_button(m_pointer, ++m_time, buttonCode,
                                   WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(m_pointer);
    Sent();
}

void CInjector::Click(uint32_t buttonCode) {
    PressButton(buttonCode);
    ReleaseButton(buttonCode);
}

void CInjector::MoveBy(double dx, double dy) {
    zwlr_virtual_pointer_v1_motion(m_pointer, ++m_time, wl_fixed_from_double(dx),
                                   wl_fixed_from_double(dy));
    zwlr_virtual_pointer_v1_frame(m_pointer);
    Sent();
}

void CInjector::MoveTo(uint32_t x, uint32_t y) {
    zwlr_virtual_pointer_v1_motion_absolute(m_pointer, ++m_time, x, y, kOutputWidth, kOutputHeight);
    zwlr_virtual_pointer_v1_frame(m_pointer);
    Sent();
}

void CInjector::Scroll(int32_t notches) {
    // axis_discrete carries the value as well: sending axis beside it would count twice.
    zwlr_virtual_pointer_v1_axis_source(m_pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
    zwlr_virtual_pointer_v1_axis_discrete(m_pointer, ++m_time, WL_POINTER_AXIS_VERTICAL_SCROLL,
                                          wl_fixed_from_double(kAxisPerNotch * notches), notches);
    zwlr_virtual_pointer_v1_frame(m_pointer);
    Sent();
}

void CInjector::ScrollSmoothly(double value) {
    zwlr_virtual_pointer_v1_axis_source(m_pointer, WL_POINTER_AXIS_SOURCE_FINGER);
    zwlr_virtual_pointer_v1_axis(m_pointer, ++m_time, WL_POINTER_AXIS_VERTICAL_SCROLL,
                                 wl_fixed_from_double(value));
    zwlr_virtual_pointer_v1_frame(m_pointer);
    Sent();
}

bool CInjector::ReplaceKeyboard(std::string *reason) {
    zwp_virtual_keyboard_v1_destroy(m_keyboard);
    m_keyboard = nullptr;
    if (!Sync()) {
        *reason = "the connection failed";
        return false;
    }
    return CreateKeyboard(reason) && Sync();
}

bool CInjector::Sync() {
    m_unflushed = 0;
    return Flush() && wl_display_roundtrip(m_display) >= 0;
}

} // namespace frameinput::testing
