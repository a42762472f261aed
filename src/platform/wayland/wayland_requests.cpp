// What the emulated layer asks outside a read: windows, focus, the state a device is seeded with,
// and the exclusive mouse. Wayland answers none of the window questions on request, so each is
// answered from the events dispatched so far; nothing here waits for the compositor.
#include <string_view>

#include "platform/linux/evdev_keys.h"
#include "pointer-constraints-unstable-v1-client.h"
#include "wayland_listeners.h"

namespace frameinput::platform::wayland {

namespace {

wl_surface *ToSurface(WindowHandle window) { return reinterpret_cast<wl_surface *>(window); }

bool IsExclusiveMouse(DeviceIdentifier kind, uint32_t flags) {
    return kind != DeviceIdentifier::SysKeyboard && (flags & INPUT_LEVEL_EXCLUSIVE) != 0;
}

} // namespace

// As far as a client can tell: a proxy of the wl_surface class. Whether it is still alive only
// its owner knows.
bool CWaylandWindowSystem::IsWindowHandle(WindowHandle window) {
    if (!CanBeProxy(reinterpret_cast<const void *>(window))) {
        return false;
    }
    const char *name = wl_proxy_get_class(reinterpret_cast<wl_proxy *>(window));
    return name != nullptr && std::string_view(name) == wl_surface_interface.name;
}

bool CWaylandWindowSystem::WindowExists(WindowHandle) { return true; }

bool CWaylandWindowSystem::HasFocus(WindowHandle window) {
    return m_keyboardFocus != nullptr && m_keyboardFocus == ToSurface(window);
}

// Background levels are accepted and deliver input only while a surface of the host has focus:
// Wayland sends a client nothing else. Without pointer constraints there is no exclusive mouse.
bool CWaylandWindowSystem::SupportsLevel(DeviceIdentifier kind, uint32_t flags) {
    return !IsExclusiveMouse(kind, flags) || m_constraints != nullptr;
}

// The library's objects always listen, whatever is acquired.
void CWaylandWindowSystem::SelectInput(bool, bool) {}

void CWaylandWindowSystem::WatchWindow(WindowHandle, bool) {}

// What is queued is taken first, so that the seed and the focus answer after it are as fresh as
// the socket; a key tapped before the acquisition is part of the past the seed leaves out.
uint32_t CWaylandWindowSystem::Seed(DeviceIdentifier kind, IStateSeed &seed) {
    Pump();
    if (kind == DeviceIdentifier::SysKeyboard) {
        for (uint32_t code = 0; code < kTrackedKeyCodes; ++code) {
            const uint8_t keyCode = linux_keys::EvdevToKeyCode(code);
            if (m_keysDown[code] && keyCode != 0) {
                seed.KeyDown(keyCode);
            }
        }
    } else {
        for (int button = 0; button < emulated::kMouseButtons; ++button) {
            if (m_buttonsDown[button]) {
                seed.ButtonDown(button);
            }
        }
    }
    return m_nextSerial;
}

// The keyboard needs no grab: the compositor already sends keys only to the focused surface,
// which is what an exclusive foreground keyboard is acquired for.
bool CWaylandWindowSystem::Grab(DeviceIdentifier kind, WindowHandle window) {
    if (kind == DeviceIdentifier::SysKeyboard) {
        return true;
    }
    if (m_grabSurface == ToSurface(window)) {
        return true;
    }
    Unlock();
    m_grabSurface = ToSurface(window);
    Lock();
    SendRequests();
    return true;
}

void CWaylandWindowSystem::Ungrab(DeviceIdentifier kind) {
    if (kind != DeviceIdentifier::SysKeyboard) {
        Unlock();
        SendRequests();
    }
}

// The compositor handles a client's requests in order, so what the library gave back is given
// back before anything the host or another client asks next once it is sent.
void CWaylandWindowSystem::Synchronize() { SendRequests(); }

// Persistent: the compositor lifts the lock while the surface has no focus and sets it again when
// focus returns, with no request of the library's.
void CWaylandWindowSystem::Lock() {
    if (m_grabSurface == nullptr || m_pointer == nullptr || m_constraints == nullptr ||
        m_lock != nullptr) {
        return;
    }
    m_lock =
        zwp_pointer_constraints_v1_lock_pointer(m_constraints, m_grabSurface, m_pointer, nullptr,
                                                ZWP_POINTER_CONSTRAINTS_V1_LIFETIME_PERSISTENT);
    zwp_locked_pointer_v1_add_listener(m_lock, &kLockedPointerListener, this);
    m_requestsUnsent = true;
    if (m_pointerFocus == m_grabSurface) {
        HideCursor();
    }
}

// The cursor stays hidden until the host sets its own again, as it does at the pointer's next
// enter: the library cannot know what the host had set.
void CWaylandWindowSystem::Unlock() {
    m_grabSurface = nullptr;
    if (m_lock != nullptr) {
        zwp_locked_pointer_v1_destroy(m_lock);
        m_lock = nullptr;
        m_requestsUnsent = true;
    }
}

void CWaylandWindowSystem::HideCursor() {
    if (m_pointer != nullptr) {
        wl_pointer_set_cursor(m_pointer, m_pointerEnterSerial, nullptr, 0, 0);
        m_requestsUnsent = true;
    }
}

} // namespace frameinput::platform::wayland
