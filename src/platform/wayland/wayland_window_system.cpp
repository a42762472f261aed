#include "wayland_window_system.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/linux/evdev_keys.h"
#include "pointer-constraints-unstable-v1-client.h"
#include "relative-pointer-unstable-v1-client.h"
#include "wayland_listeners.h"

namespace frameinput::platform::wayland {

namespace {

// The newest versions whose events the listeners know: seat 8 sends axis_value120.
constexpr uint32_t kSeatVersion = 8;
constexpr uint32_t kRelativePointerManagerVersion = 1;
constexpr uint32_t kPointerConstraintsVersion = 1;

// A bound on the reads of one pump: a flood that never stops must not keep a frame inside
// the library. 256 reads of 4 KiB hold about 12000 motions.
constexpr int kMostReadsPerPump = 256;

// evdev's BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE are DirectInput's buttons 0 to 3.
constexpr uint32_t kFirstButton = BTN_LEFT;

bool IsClass(void *proxy, const char *name) {
    const char *actual = wl_proxy_get_class(static_cast<wl_proxy *>(proxy));
    return actual != nullptr && std::strcmp(actual, name) == 0;
}

// wl_fixed_t is 24.8; the layer takes 32.32.
emulated::FixedPoint ToFixedPoint(wl_fixed_t value) {
    return static_cast<emulated::FixedPoint>(static_cast<uint64_t>(static_cast<int64_t>(value))
                                             << (emulated::kFixedPointShift - 8));
}

WindowHandle ToHandle(wl_surface *surface) { return reinterpret_cast<WindowHandle>(surface); }

} // namespace

// What cannot be the address of a proxy is refused before libwayland reads through it: null, an
// address in the first page, which is never mapped (the (HINSTANCE)1 or (HWND)1 that an X11 host
// passes), and one that no pointer-holding object would sit at. A pointer to some other live
// object passes, and is read.
bool CanBeProxy(const void *handle) {
    const auto address = reinterpret_cast<uintptr_t>(handle);
    const long page = sysconf(_SC_PAGESIZE);
    const uintptr_t firstPage = page > 0 ? static_cast<uintptr_t>(page) : 4096;
    return address >= firstPage && address % alignof(void *) == 0;
}

CWaylandWindowSystem *CWaylandWindowSystem::Open(wl_display *display, IEventSink &sink,
                                                 emulated::OpenFailure *failure) {
    // Wayland cannot check an arbitrary pointer; a proxy of another class it can tell.
    if (!CanBeProxy(display) || !IsClass(display, "wl_display")) {
        *failure = emulated::OpenFailure::BadHandle;
        return nullptr;
    }
    if (wl_display_get_error(display) != 0) {
        *failure = emulated::OpenFailure::NoDisplay;
        return nullptr;
    }
    auto *created = new (std::nothrow) CWaylandWindowSystem(display, sink);
    if (created == nullptr) {
        *failure = emulated::OpenFailure::OutOfMemory;
        return nullptr;
    }
    if (!created->SetUp()) {
        delete created;
        *failure = emulated::OpenFailure::NoDisplay;
        return nullptr;
    }
    return created;
}

// Three round trips, all on the private queue: the globals; the seat's capabilities, which make
// the keyboard and pointer; their first events (the keymap, and the enter that lists the keys
// held now). With two, a key released meanwhile was missed.
bool CWaylandWindowSystem::SetUp() {
    m_queue = wl_display_create_queue(m_display);
    if (m_queue == nullptr) {
        return false;
    }
    m_wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(m_display));
    if (m_wrapper == nullptr) {
        return false;
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(m_wrapper), m_queue);
    // Objects made from a proxy on the private queue inherit it.
    m_registry = wl_display_get_registry(m_wrapper);
    if (m_registry == nullptr) {
        return false;
    }
    wl_registry_add_listener(m_registry, &kRegistryListener, this);
    for (int trip = 0; trip < 3; ++trip) {
        if (wl_display_roundtrip_queue(m_display, m_queue) < 0) {
            return false;
        }
    }
    return !Broken();
}

// Each object is destroyed with its destructor request where it has one. On a connection in
// error libwayland sends nothing and only frees the proxy, so this is safe after the compositor
// went away.
CWaylandWindowSystem::~CWaylandWindowSystem() {
    Unlock();
    DropKeyboard();
    DropPointer();
    if (m_constraints != nullptr) {
        zwp_pointer_constraints_v1_destroy(m_constraints);
    }
    if (m_relativeManager != nullptr) {
        zwp_relative_pointer_manager_v1_destroy(m_relativeManager);
    }
    if (m_seat != nullptr) {
        if (m_seatVersion >= WL_SEAT_RELEASE_SINCE_VERSION) {
            wl_seat_release(m_seat);
        } else {
            wl_seat_destroy(m_seat);
        }
    }
    if (m_registry != nullptr) {
        wl_registry_destroy(m_registry);
    }
    if (m_wrapper != nullptr) {
        wl_proxy_wrapper_destroy(m_wrapper);
    }
    if (m_queue != nullptr) {
        // Events still queued for the destroyed objects go with the queue.
        wl_display_flush(m_display);
        wl_event_queue_destroy(m_queue);
    }
}

bool CWaylandWindowSystem::Broken() {
    if (!m_broken && wl_display_get_error(m_display) != 0) {
        m_broken = true;
    }
    return m_broken;
}

void CWaylandWindowSystem::ReadEvents() { Pump(); }

// The socket is polled before a read is prepared: an idle frame is then one poll and nothing
// more. A read prepared after the poll cannot block on an emptied socket (libwayland reads
// without waiting); it waits only for another thread's prepared read, as the threading contract
// of docs/linux-wayland.md says.
void CWaylandWindowSystem::Pump() {
    if (Broken()) {
        return;
    }
    // What the host's own reads have queued for the library, then the socket.
    wl_display_dispatch_queue_pending(m_display, m_queue);
    const int descriptor = wl_display_get_fd(m_display);
    for (int read = 0; read < kMostReadsPerPump; ++read) {
        SendRequests();
        pollfd socket = {descriptor, POLLIN, 0};
        if (poll(&socket, 1, 0) <= 0 || (socket.revents & POLLIN) == 0) {
            break;
        }
        if (wl_display_prepare_read_queue(m_display, m_queue) != 0) {
            // Something came onto the queue meanwhile (another thread read it).
            wl_display_dispatch_queue_pending(m_display, m_queue);
            continue;
        }
        if (wl_display_read_events(m_display) != 0 ||
            wl_display_dispatch_queue_pending(m_display, m_queue) < 0) {
            break;
        }
    }
    SendRequests();
    Broken();
}

// Requests the library made while dispatching (a relative pointer, a lock, a cursor) go out with
// no wait: a full socket keeps them for the next try. Nothing made, no call at all.
void CWaylandWindowSystem::SendRequests() {
    if (m_requestsUnsent && (wl_display_flush(m_display) >= 0 || errno != EAGAIN)) {
        m_requestsUnsent = false;
    }
}

void CWaylandWindowSystem::GlobalAdded(wl_registry *registry, uint32_t name, const char *interface,
                                       uint32_t version) {
    if (m_seat == nullptr && std::strcmp(interface, wl_seat_interface.name) == 0) {
        m_seatVersion = std::min(version, kSeatVersion);
        m_seat = static_cast<wl_seat *>(
            wl_registry_bind(registry, name, &wl_seat_interface, m_seatVersion));
        wl_seat_add_listener(m_seat, &kSeatListener, this);
    } else if (m_relativeManager == nullptr &&
               std::strcmp(interface, zwp_relative_pointer_manager_v1_interface.name) == 0) {
        m_relativeManager = static_cast<zwp_relative_pointer_manager_v1 *>(
            wl_registry_bind(registry, name, &zwp_relative_pointer_manager_v1_interface,
                             kRelativePointerManagerVersion));
    } else if (m_constraints == nullptr &&
               std::strcmp(interface, zwp_pointer_constraints_v1_interface.name) == 0) {
        m_constraints = static_cast<zwp_pointer_constraints_v1 *>(wl_registry_bind(
            registry, name, &zwp_pointer_constraints_v1_interface, kPointerConstraintsVersion));
    }
}

// A capability that goes away leaves its objects inert, and the compositor never revives them:
// they are released, and new ones made when it comes back.
void CWaylandWindowSystem::CapabilitiesChanged(uint32_t capabilities) {
    const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (keyboard && m_keyboard == nullptr) {
        MakeKeyboard();
    } else if (!keyboard && m_keyboard != nullptr) {
        DropKeyboard();
    }
    if (pointer && m_pointer == nullptr) {
        MakePointer();
    } else if (!pointer && m_pointer != nullptr) {
        DropPointer();
    }
}

void CWaylandWindowSystem::MakeKeyboard() {
    m_keyboard = wl_seat_get_keyboard(m_seat);
    DispatchKeyboard(m_keyboard, *this);
    m_requestsUnsent = true;
}

void CWaylandWindowSystem::DropKeyboard() {
    if (m_keyboard == nullptr) {
        return;
    }
    // The keys held can no longer be seen released; focus stays as it was until the new
    // keyboard's enter says otherwise.
    ReleaseAllKeys();
    if (wl_keyboard_get_version(m_keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
        wl_keyboard_release(m_keyboard);
    } else {
        wl_keyboard_destroy(m_keyboard);
    }
    m_keyboard = nullptr;
    m_requestsUnsent = true;
}

void CWaylandWindowSystem::MakePointer() {
    m_pointer = wl_seat_get_pointer(m_seat);
    DispatchPointer(m_pointer, *this);
    m_scroll = CWheelScroll(wl_pointer_get_version(m_pointer) >= WL_POINTER_FRAME_SINCE_VERSION);
    m_requestsUnsent = true;
    if (m_grabSurface != nullptr) {
        Lock();
    }
}

void CWaylandWindowSystem::DropPointer() {
    if (m_pointer == nullptr) {
        return;
    }
    ReleaseAllButtons();
    // The lock belongs to the pointer; the surface is kept, to lock the next pointer to it.
    if (m_lock != nullptr) {
        zwp_locked_pointer_v1_destroy(m_lock);
        m_lock = nullptr;
    }
    if (m_relativePointer != nullptr) {
        zwp_relative_pointer_v1_destroy(m_relativePointer);
        m_relativePointer = nullptr;
    }
    if (wl_pointer_get_version(m_pointer) >= WL_POINTER_RELEASE_SINCE_VERSION) {
        wl_pointer_release(m_pointer);
    } else {
        wl_pointer_destroy(m_pointer);
    }
    m_pointer = nullptr;
    m_requestsUnsent = true;
    m_pointerFocus = nullptr;
}

// Made at the pointer's first enter, never before: sway 1.7 crashes when a relative pointer is
// asked for on a pointer made after the seat lost its pointer capability, and such a pointer,
// inert, never gets an enter.
void CWaylandWindowSystem::MakeRelativePointer() {
    if (m_relativeManager == nullptr || m_relativePointer != nullptr || m_pointer == nullptr) {
        return;
    }
    m_relativePointer =
        zwp_relative_pointer_manager_v1_get_relative_pointer(m_relativeManager, m_pointer);
    DispatchRelativePointer(m_relativePointer, *this);
    m_requestsUnsent = true;
}

void CWaylandWindowSystem::ReportKey(uint32_t evdevCode, bool down) {
    if (evdevCode < kTrackedKeyCodes) {
        m_keysDown[evdevCode] = down;
    }
    const uint32_t serial = m_nextSerial++;
    if (const uint8_t code = linux_keys::EvdevToKeyCode(evdevCode)) {
        m_sink.KeyChanged(code, down, serial);
    }
}

void CWaylandWindowSystem::ReportButton(uint32_t evdevButton, bool down) {
    const uint32_t button = evdevButton - kFirstButton;
    if (evdevButton < kFirstButton || button >= emulated::kMouseButtons) {
        return;
    }
    m_buttonsDown[button] = down;
    const uint32_t serial = m_nextSerial++;
    m_sink.ButtonChanged(static_cast<int>(button), down, serial);
}

void CWaylandWindowSystem::ReportMotion(wl_fixed_t dx, wl_fixed_t dy) {
    const uint32_t serial = m_nextSerial++;
    if (dx != 0 || dy != 0) {
        m_sink.MouseMoved(ToFixedPoint(dx), ToFixedPoint(dy), serial);
    }
}

void CWaylandWindowSystem::ReportWheel(int32_t hundredTwentieths) {
    const uint32_t serial = m_nextSerial++;
    if (hundredTwentieths != 0) {
        m_sink.WheelTurned(hundredTwentieths, serial);
    }
}

void CWaylandWindowSystem::ReleaseAllKeys() {
    for (uint32_t code = 0; code < kTrackedKeyCodes; ++code) {
        if (m_keysDown[code]) {
            ReportKey(code, false);
        }
    }
}

void CWaylandWindowSystem::ReleaseAllButtons() {
    for (int button = 0; button < emulated::kMouseButtons; ++button) {
        if (m_buttonsDown[button]) {
            ReportButton(kFirstButton + static_cast<uint32_t>(button), false);
        }
    }
}

// The keys listed are those held as focus came: the state starts from them.
void CWaylandWindowSystem::KeyboardEntered(wl_surface *surface, const wl_array *keys) {
    m_keyboardFocus = surface;
    const uint32_t serial = m_nextSerial++;
    if (surface != nullptr) {
        m_sink.FocusChanged(ToHandle(surface), true, serial);
    }
    bool listed[kTrackedKeyCodes] = {};
    const auto *codes = static_cast<const uint32_t *>(keys->data);
    for (size_t index = 0; index < keys->size / sizeof(uint32_t); ++index) {
        if (codes[index] < kTrackedKeyCodes) {
            listed[codes[index]] = true;
        }
    }
    for (uint32_t code = 0; code < kTrackedKeyCodes; ++code) {
        if (listed[code] != m_keysDown[code]) {
            ReportKey(code, listed[code]);
        }
    }
}

// Keys released elsewhere are never heard of, so all count as released here. A null surface is
// one the host destroyed: libwayland no longer knows the object the event names.
void CWaylandWindowSystem::KeyboardLeft(wl_surface *surface) {
    wl_surface *left = surface != nullptr ? surface : m_keyboardFocus;
    m_keyboardFocus = nullptr;
    ReleaseAllKeys();
    const uint32_t serial = m_nextSerial++;
    if (left == nullptr) {
        return;
    }
    m_sink.FocusChanged(ToHandle(left), false, serial);
    if (surface == nullptr) {
        m_sink.WindowDestroyed(ToHandle(left));
    }
}

void CWaylandWindowSystem::PointerEntered(wl_surface *surface, uint32_t serial, wl_fixed_t x,
                                          wl_fixed_t y) {
    m_pointerFocus = surface;
    m_pointerEnterSerial = serial;
    m_pointerPosition[0] = x;
    m_pointerPosition[1] = y;
    MakeRelativePointer();
    if (surface != nullptr && surface == m_grabSurface) {
        HideCursor();
    }
}

void CWaylandWindowSystem::PointerLeft(wl_surface *) {
    m_pointerFocus = nullptr;
    ReleaseAllButtons();
}

// With a relative pointer the motion comes from it, and the position is never needed.
void CWaylandWindowSystem::PointerMoved(wl_fixed_t x, wl_fixed_t y) {
    if (m_relativeManager != nullptr) {
        return;
    }
    const wl_fixed_t dx = x - m_pointerPosition[0];
    const wl_fixed_t dy = y - m_pointerPosition[1];
    m_pointerPosition[0] = x;
    m_pointerPosition[1] = y;
    ReportMotion(dx, dy);
}

} // namespace frameinput::platform::wayland

namespace frameinput::platform::emulated {

IWindowSystem *OpenWindowSystem(HINSTANCE instance, IEventSink &sink, OpenFailure *failure) {
    return wayland::CWaylandWindowSystem::Open(static_cast<wl_display *>(instance), sink, failure);
}

} // namespace frameinput::platform::emulated
