#include "x11_connection.h"

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <new>

#include "evdev_keys.h"

namespace frameinput::platform::x11 {

namespace {

constexpr uint32_t kKeyboardMask =
    XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE;
constexpr uint32_t kMouseMask = XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                                XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE |
                                XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
constexpr uint32_t kWindowMask = XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
constexpr uint8_t kDown = 0x80;
constexpr int32_t kWheelNotch = 120;

// Whether an event numbered `sequence` came after the request numbered `seed`, across the wrap
// of the 32-bit count.
bool IsAtOrAfter(uint32_t sequence, uint32_t seed) {
    return static_cast<int32_t>(sequence - seed) >= 0;
}

bool TakesEventsOf(const DirectInputDevice &device, uint32_t sequence) {
    return device.acquired && !device.lost && IsAtOrAfter(sequence, device.seedSequence);
}

// X buttons 1, 3, 2 and 8 are DirectInput's buttons 0 to 3; -1 for the others.
int ButtonIndex(uint32_t xButton) {
    switch (xButton) {
    case 1:
        return 0;
    case 3:
        return 1;
    case 2:
        return 2;
    case 8:
        return 3;
    default:
        return -1;
    }
}

void ApplyKey(DirectInputDevice &device, uint32_t keycode, bool down) {
    // X keycodes start at 8, evdev codes at 0.
    if (keycode < 8) {
        return;
    }
    const uint8_t code = EvdevToKeyCode(keycode - 8);
    if (code == 0) {
        return;
    }
    device.keysDown[code] = down ? kDown : 0;
    if (down) {
        device.keysPressed[code] = kDown;
    }
}

void ApplyButton(DirectInputDevice &device, uint32_t xButton, bool down) {
    // Xvfb's pointer, and any wheel seen by the core protocol, scrolls by buttons 4 and 5.
    if (xButton == 4 || xButton == 5) {
        if (down) {
            device.wheel += xButton == 4 ? kWheelNotch : -kWheelNotch;
        }
        return;
    }
    const int index = ButtonIndex(xButton);
    if (index < 0) {
        return;
    }
    device.buttonsDown[index] = down ? kDown : 0;
    if (down) {
        device.buttonsPressed[index] = kDown;
    }
}

int64_t FixedPoint(const xcb_input_fp3232_t &value) {
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(value.integral)) << 32 |
                                value.frac);
}

void ApplyMotion(DirectInputDevice &device, const xcb_input_raw_motion_event_t &event) {
    // The raw values come packed in the order of the set bits of the valuator mask; x and y are
    // valuators 0 and 1.
    const uint32_t *mask = xcb_input_raw_button_press_valuator_mask(&event);
    const xcb_input_fp3232_t *values = xcb_input_raw_button_press_axisvalues_raw(&event);
    if (event.valuators_len == 0) {
        return;
    }
    int next = 0;
    for (int axis = 0; axis < 2; ++axis) {
        if ((mask[0] & (1u << axis)) != 0) {
            device.motion[axis] += FixedPoint(values[next++]);
        }
    }
}

} // namespace

CConnection *CConnection::Open(HRESULT *result) {
    CPipeSignalGuard guard;
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        *result = kResultNotInitialized;
        return nullptr;
    }
    const xcb_query_extension_reply_t *extension =
        xcb_get_extension_data(connection, &xcb_input_id);
    // Below 2.1 any grab, the library's own included, stops raw events.
    xcb_input_xi_query_version_reply_t *version =
        extension != nullptr && extension->present
            ? xcb_input_xi_query_version_reply(
                  connection, xcb_input_xi_query_version(connection, 2, 2), nullptr)
            : nullptr;
    const bool usable =
        version != nullptr && (version->major_version > 2 ||
                               (version->major_version == 2 && version->minor_version >= 1));
    std::free(version);
    if (!usable) {
        xcb_disconnect(connection);
        *result = kResultUnsupported;
        return nullptr;
    }

    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int index = 0; index < screenNumber && screens.rem > 0; ++index) {
        xcb_screen_next(&screens);
    }
    auto *created = new (std::nothrow) CConnection();
    if (created == nullptr || screens.rem == 0) {
        delete created;
        xcb_disconnect(connection);
        *result = created == nullptr ? E_OUTOFMEMORY : kResultNotInitialized;
        return nullptr;
    }
    created->m_connection = connection;
    created->m_root = screens.data->root;
    created->m_inputOpcode = extension->major_opcode;
    xcb_input_xi_get_client_pointer_reply_t *pointer = xcb_input_xi_get_client_pointer_reply(
        connection, xcb_input_xi_get_client_pointer(connection, XCB_NONE), nullptr);
    // 2 is the server's first master pointer, the client pointer of every client until set.
    created->m_pointer = pointer != nullptr && pointer->set ? pointer->deviceid : 2;
    std::free(pointer);
    *result = S_OK;
    return created;
}

void CConnection::Release() {
    if (--m_references != 0) {
        return;
    }
    if (m_invisibleCursor != XCB_NONE && !Broken()) {
        CPipeSignalGuard guard;
        xcb_free_cursor(m_connection, m_invisibleCursor);
        xcb_flush(m_connection);
    }
    xcb_disconnect(m_connection);
    delete this;
}

bool CConnection::Broken() {
    if (!m_broken && xcb_connection_has_error(m_connection)) {
        m_broken = true;
        for (DirectInputDevice *device = m_devices; device != nullptr; device = device->next) {
            if (device->acquired) {
                device->lost = true;
            }
        }
    }
    return m_broken;
}

void CConnection::Attach(DirectInputDevice *device) {
    device->next = m_devices;
    m_devices = device;
    AddReference();
}

void CConnection::Detach(DirectInputDevice *device) {
    for (DirectInputDevice **link = &m_devices; *link != nullptr; link = &(*link)->next) {
        if (*link == device) {
            *link = device->next;
            break;
        }
    }
    device->next = nullptr;
    Release();
}

void CConnection::Drain(DirectInputDevice &reader) {
    if (Broken()) {
        return;
    }
    // The socket is read once a frame, not once a device: when another device read it since
    // this one's previous read, what that read brought is taken from the queue without a system
    // call. Events arriving between the two reads wait for the next frame; none is lost.
    if (reader.socketReadsSeen != m_socketReads) {
        while (xcb_generic_event_t *event = xcb_poll_for_queued_event(m_connection)) {
            Dispatch(event);
            std::free(event);
        }
    } else {
        // Each call takes a queued event if there is one, and reads the socket without blocking
        // only when none is left: an idle drain is one read that finds nothing.
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            Dispatch(event);
            std::free(event);
        }
        ++m_socketReads;
    }
    reader.socketReadsSeen = m_socketReads;
    // Judged on where focus ended: a keyboard grab on the focused window itself sends a
    // FocusOut and a FocusIn in a row.
    for (DirectInputDevice *device = m_devices; device != nullptr; device = device->next) {
        if (device->focusAway && device->acquired && (device->flags & kForeground) != 0) {
            device->lost = true;
        }
    }
    Broken();
}

void CConnection::Dispatch(const xcb_generic_event_t *event) {
    switch (event->response_type & 0x7F) {
    case XCB_GE_GENERIC:
        DispatchInput(event);
        break;
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: {
        const auto *focus = reinterpret_cast<const xcb_focus_in_event_t *>(event);
        DispatchFocus(focus->event, focus->detail, (event->response_type & 0x7F) == XCB_FOCUS_IN,
                      event->full_sequence);
        break;
    }
    case XCB_DESTROY_NOTIFY:
        DispatchDestroyed(reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window);
        break;
    default:
        // Errors of requests on windows that died meanwhile, mapping changes, and whatever
        // else comes unasked for.
        break;
    }
}

void CConnection::DispatchInput(const xcb_generic_event_t *event) {
    const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
    if (generic->extension != m_inputOpcode) {
        return;
    }
    const auto *raw = reinterpret_cast<const xcb_input_raw_key_press_event_t *>(event);
    const uint16_t type = generic->event_type;
    const bool keyEvent = type == XCB_INPUT_RAW_KEY_PRESS || type == XCB_INPUT_RAW_KEY_RELEASE;
    const bool buttonEvent =
        type == XCB_INPUT_RAW_BUTTON_PRESS || type == XCB_INPUT_RAW_BUTTON_RELEASE;
    if (!keyEvent && !buttonEvent && type != XCB_INPUT_RAW_MOTION) {
        return;
    }
    const DeviceIdentifier kind =
        keyEvent ? DeviceIdentifier::SysKeyboard : DeviceIdentifier::SysMouse;
    for (DirectInputDevice *device = m_devices; device != nullptr; device = device->next) {
        if (device->kind != kind || !TakesEventsOf(*device, raw->full_sequence)) {
            continue;
        }
        if (keyEvent) {
            ApplyKey(*device, raw->detail, type == XCB_INPUT_RAW_KEY_PRESS);
        } else if (buttonEvent) {
            ApplyButton(*device, raw->detail, type == XCB_INPUT_RAW_BUTTON_PRESS);
        } else {
            ApplyMotion(*device, *reinterpret_cast<const xcb_input_raw_motion_event_t *>(event));
        }
    }
}

void CConnection::DispatchFocus(xcb_window_t window, uint8_t detail, bool focusIn,
                                uint32_t sequence) {
    // Inferior on a FocusOut: focus moved to a window inside this one. Pointer details count like
    // the others: while focus follows the pointer, keys go where the pointer went.
    if (!focusIn && detail == XCB_NOTIFY_DETAIL_INFERIOR) {
        return;
    }
    for (DirectInputDevice *device = m_devices; device != nullptr; device = device->next) {
        if (device->window == window && TakesEventsOf(*device, sequence)) {
            device->focusAway = !focusIn;
        }
    }
}

void CConnection::DispatchDestroyed(xcb_window_t window) {
    for (DirectInputDevice *device = m_devices; device != nullptr; device = device->next) {
        if (device->window == window) {
            device->windowDestroyed = true;
            if (device->acquired) {
                device->lost = true;
            }
        }
    }
}

void CConnection::UpdateSelections(const DirectInputDevice &changed) {
    uint32_t rawMask = 0;
    bool watchWindow = false;
    for (const DirectInputDevice *device = m_devices; device != nullptr; device = device->next) {
        if (!device->acquired) {
            continue;
        }
        rawMask |= device->kind == DeviceIdentifier::SysKeyboard ? kKeyboardMask : kMouseMask;
        watchWindow = watchWindow || device->window == changed.window;
    }
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } selection = {{XCB_INPUT_DEVICE_ALL_MASTER, 1}, rawMask};
    xcb_input_xi_select_events(m_connection, m_root, 1, &selection.head);
    if (changed.window != XCB_NONE && !changed.windowDestroyed) {
        const uint32_t windowMask = watchWindow ? kWindowMask : 0;
        xcb_change_window_attributes(m_connection, changed.window, XCB_CW_EVENT_MASK, &windowMask);
    }
}

xcb_cursor_t CConnection::InvisibleCursor() {
    if (m_invisibleCursor != XCB_NONE) {
        return m_invisibleCursor;
    }
    // A cursor whose mask is all clear draws nothing; a new pixmap's contents are undefined, so
    // it is cleared first.
    const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
    const xcb_gcontext_t context = xcb_generate_id(m_connection);
    xcb_create_pixmap(m_connection, 1, pixmap, m_root, 1, 1);
    const uint32_t foreground = 0;
    xcb_create_gc(m_connection, context, pixmap, XCB_GC_FOREGROUND, &foreground);
    const xcb_rectangle_t whole = {0, 0, 1, 1};
    xcb_poly_fill_rectangle(m_connection, pixmap, context, 1, &whole);
    m_invisibleCursor = xcb_generate_id(m_connection);
    xcb_create_cursor(m_connection, m_invisibleCursor, pixmap, pixmap, 0, 0, 0, 0, 0, 0, 0, 0);
    xcb_free_gc(m_connection, context);
    xcb_free_pixmap(m_connection, pixmap);
    return m_invisibleCursor;
}

CPipeSignalGuard::CPipeSignalGuard() {
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    m_wasPending = sigismember(&pending, SIGPIPE) == 1;
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
    m_wasBlocked = sigismember(&previous, SIGPIPE) == 1;
}

CPipeSignalGuard::~CPipeSignalGuard() {
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    if (!m_wasPending) {
        // Takes the signal that a write to a dead server raised here, if any, before it can be
        // delivered.
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE) == 1) {
            const timespec none = {0, 0};
            sigtimedwait(&pipeOnly, nullptr, &none);
        }
    }
    if (!m_wasBlocked) {
        pthread_sigmask(SIG_UNBLOCK, &pipeOnly, nullptr);
    }
}

} // namespace frameinput::platform::x11
