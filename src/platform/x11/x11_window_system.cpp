#include "x11_window_system.h"

#include <csignal>
#include <new>

// xcb_poll_for_reply: the reply to a request, if it has come, without waiting.
#include <xcb/xcbext.h>

namespace frameinput::platform::x11 {

namespace {

constexpr uint32_t kKeyboardMask =
    XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE;
constexpr uint32_t kMouseMask = XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                                XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE |
                                XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
constexpr uint32_t kWindowMask = XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

// X buttons 1, 3, 2 and 8 are DirectInput's buttons 0 to 3; -1 for the others.
int ToButtonIndex(uint32_t xButton) {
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

void ReportButton(IEventSink &sink, uint32_t xButton, bool down, uint32_t serial) {
    // Xvfb's pointer, and any wheel seen by the core protocol, scrolls by buttons 4 and 5.
    if (xButton == 4 || xButton == 5) {
        if (down) {
            sink.WheelTurned(xButton == 4 ? emulated::kWheelNotch : -emulated::kWheelNotch, serial);
        }
        return;
    }
    const int index = ToButtonIndex(xButton);
    if (index >= 0) {
        sink.ButtonChanged(index, down, serial);
    }
}

} // namespace

CX11WindowSystem *CX11WindowSystem::Open(IEventSink &sink, emulated::OpenFailure *failure) {
    CPipeSignalGuard guard;
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        *failure = emulated::OpenFailure::NoDisplay;
        return nullptr;
    }
    const xcb_query_extension_reply_t *extension =
        xcb_get_extension_data(connection, &xcb_input_id);
    // Below 2.1 any grab, the library's own included, stops raw events.
    const COwned<xcb_input_xi_query_version_reply_t> version =
        Own(extension != nullptr && extension->present
                ? xcb_input_xi_query_version_reply(
                      connection, xcb_input_xi_query_version(connection, 2, 2), nullptr)
                : nullptr);
    const bool usable =
        version != nullptr && (version->major_version > 2 ||
                               (version->major_version == 2 && version->minor_version >= 1));
    if (!usable) {
        xcb_disconnect(connection);
        *failure = emulated::OpenFailure::NotSupported;
        return nullptr;
    }

    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int index = 0; index < screenNumber && screens.rem > 0; ++index) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        *failure = emulated::OpenFailure::NoDisplay;
        return nullptr;
    }
    auto *created = new (std::nothrow) CX11WindowSystem(sink);
    if (created == nullptr) {
        xcb_disconnect(connection);
        *failure = emulated::OpenFailure::OutOfMemory;
        return nullptr;
    }
    created->m_connection = connection;
    created->m_root = screens.data->root;
    created->m_inputOpcode = extension->major_opcode;
    const auto pointer = Own(xcb_input_xi_get_client_pointer_reply(
        connection, xcb_input_xi_get_client_pointer(connection, XCB_NONE), nullptr));
    // 2 is the server's first master pointer, the client pointer of every client until set.
    created->m_pointer = pointer != nullptr && pointer->set ? pointer->deviceid : 2;
    created->LearnDevices(*screens.data);
    return created;
}

CX11WindowSystem::~CX11WindowSystem() {
    if (m_invisibleCursor != XCB_NONE && !Broken()) {
        CPipeSignalGuard guard;
        xcb_free_cursor(m_connection, m_invisibleCursor);
        xcb_flush(m_connection);
    }
    xcb_disconnect(m_connection);
}

bool CX11WindowSystem::Broken() {
    if (!m_broken && xcb_connection_has_error(m_connection)) {
        m_broken = true;
    }
    return m_broken;
}

void CX11WindowSystem::ReadEvents() {
    // Each call takes a queued event if there is one, and reads the socket without blocking only
    // when none is left: an idle read is one system call that finds nothing.
    while (const auto event = Own(xcb_poll_for_event(m_connection))) {
        // A reply goes in the stream before the events that came after it.
        if (m_keymapReply.DueBy(event->full_sequence)) {
            TakeKeymap();
        }
        if (m_devicesReply.DueBy(event->full_sequence)) {
            TakeDevices();
        }
        Dispatch(event.get());
    }
    if (m_keymapReply.Asked()) {
        TakeKeymap();
    }
    if (m_devicesReply.Asked()) {
        TakeDevices();
    }
}

void CAwaitedReply::Ask(xcb_connection_t *connection, uint32_t request) {
    if (m_asked) {
        xcb_discard_reply(connection, m_request);
    }
    m_request = request;
    m_asked = true;
    // Sent now, so that the reply can be there by the next read.
    xcb_flush(connection);
}

bool CAwaitedReply::Take(xcb_connection_t *connection, void **answer) {
    *answer = nullptr;
    xcb_generic_error_t *error = nullptr;
    if (xcb_poll_for_reply(connection, m_request, answer, &error) == 0) {
        return false;
    }
    m_asked = false;
    std::free(error);
    return true;
}

void CX11WindowSystem::AskKeymap() {
    CPipeSignalGuard guard;
    m_keymapReply.Ask(m_connection, xcb_query_keymap(m_connection).sequence);
}

void CX11WindowSystem::TakeKeymap() {
    void *answer = nullptr;
    if (!m_keymapReply.Take(m_connection, &answer)) {
        return;
    }
    const auto keymap = Own(static_cast<xcb_query_keymap_reply_t *>(answer));
    const uint32_t request = m_keymapReply.Request();
    // A keymap older than the one a seed took tells nothing new.
    if (keymap == nullptr || !IsAtOrAfter(request, m_keysSerial)) {
        return;
    }
    // Only keys that went up: a key the server holds down meanwhile sends its release as usual.
    for (uint32_t keycode = 0; keycode < 256; ++keycode) {
        const uint8_t bit = static_cast<uint8_t>(1u << (keycode % 8));
        if ((m_keysDown[keycode / 8] & bit) != 0 && (keymap->keys[keycode / 8] & bit) == 0) {
            NoteKey(keycode, false, request);
        }
    }
}

void CX11WindowSystem::NoteKey(uint32_t xKeycode, bool down, uint32_t serial) {
    if (xKeycode < 256 && IsAtOrAfter(serial, m_keysSerial)) {
        const uint8_t bit = static_cast<uint8_t>(1u << (xKeycode % 8));
        m_keysDown[xKeycode / 8] = static_cast<uint8_t>(down ? m_keysDown[xKeycode / 8] | bit
                                                             : m_keysDown[xKeycode / 8] & ~bit);
    }
    if (const uint8_t code = XKeycodeToKeyCode(xKeycode)) {
        m_sink.KeyChanged(code, down, serial);
    }
}

void CX11WindowSystem::Dispatch(const xcb_generic_event_t *event) {
    switch (event->response_type & 0x7F) {
    case XCB_GE_GENERIC:
        DispatchInput(event);
        break;
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: {
        const auto *focus = reinterpret_cast<const xcb_focus_in_event_t *>(event);
        const bool focusIn = (event->response_type & 0x7F) == XCB_FOCUS_IN;
        // Inferior on a FocusOut: focus moved to a window inside this one. Pointer details count
        // like the others: while focus follows the pointer, keys go where the pointer went.
        if (focusIn || focus->detail != XCB_NOTIFY_DETAIL_INFERIOR) {
            m_sink.FocusChanged(focus->event, focusIn, event->full_sequence);
        }
        if (focusIn) {
            AskKeymap();
        }
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        // The root window takes the size that RandR gives the screen.
        const auto *configure = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        if (configure->window == m_root) {
            m_motion.SetScreen(configure->width, configure->height);
        }
        break;
    }
    case XCB_DESTROY_NOTIFY:
        m_sink.WindowDestroyed(reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window);
        break;
    default:
        // Errors of requests on windows that died meanwhile, mapping changes, and whatever
        // else comes unasked for.
        break;
    }
}

void CX11WindowSystem::DispatchInput(const xcb_generic_event_t *event) {
    const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
    if (generic->extension != m_inputOpcode) {
        return;
    }
    const auto *raw = reinterpret_cast<const xcb_input_raw_key_press_event_t *>(event);
    switch (generic->event_type) {
    case XCB_INPUT_RAW_KEY_PRESS:
    case XCB_INPUT_RAW_KEY_RELEASE:
        NoteKey(raw->detail, generic->event_type == XCB_INPUT_RAW_KEY_PRESS, raw->full_sequence);
        break;
    case XCB_INPUT_RAW_BUTTON_PRESS:
    case XCB_INPUT_RAW_BUTTON_RELEASE:
        ReportButton(m_sink, raw->detail, generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS,
                     raw->full_sequence);
        break;
    case XCB_INPUT_RAW_MOTION:
        ReportMotion(*reinterpret_cast<const xcb_input_raw_motion_event_t *>(event));
        break;
    case XCB_INPUT_HIERARCHY:
    case XCB_INPUT_DEVICE_CHANGED:
        NoteDeviceChanges(generic);
        break;
    default:
        break;
    }
}

void CX11WindowSystem::SelectInput(bool keyboard, bool mouse) {
    CPipeSignalGuard guard;
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } selection = {{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                   (keyboard ? kKeyboardMask : 0) | (mouse ? kMouseMask : 0)};
    const uint32_t selected =
        xcb_input_xi_select_events(m_connection, m_root, 1, &selection.head).sequence;
    // Motion selected anew: what absolute devices did meanwhile is unknown.
    if (mouse && !m_mouseSelected) {
        m_motion.RestartAll(selected);
    }
    m_mouseSelected = mouse;
}

void CX11WindowSystem::WatchWindow(WindowHandle window, bool watch) {
    CPipeSignalGuard guard;
    // The root's size is watched for the absolute devices whatever the host's window is.
    const uint32_t windowMask =
        watch ? kWindowMask
              : (static_cast<xcb_window_t>(window) == m_root ? XCB_EVENT_MASK_STRUCTURE_NOTIFY : 0);
    xcb_change_window_attributes(m_connection, static_cast<xcb_window_t>(window), XCB_CW_EVENT_MASK,
                                 &windowMask);
}

xcb_cursor_t CX11WindowSystem::InvisibleCursor() {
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

namespace frameinput::platform::emulated {

IWindowSystem *OpenWindowSystem(HINSTANCE, IEventSink &sink, OpenFailure *failure) {
    return x11::CX11WindowSystem::Open(sink, failure);
}

} // namespace frameinput::platform::emulated
