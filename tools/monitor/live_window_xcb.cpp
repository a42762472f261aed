// The live window on X11: a small xcb window of the monitor's own. Its window id is the handle
// the devices get, which is what the X11 platform takes as a cooperative window.
#include "live_window.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace monitor {

namespace {

class XcbWindow : public LiveWindow {
public:
    XcbWindow(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t deleteAtom)
        : m_connection(connection), m_window(window), m_deleteAtom(deleteAtom) {}

    ~XcbWindow() override {
        xcb_destroy_window(m_connection, m_window);
        xcb_disconnect(m_connection);
    }

    HWND Handle() const override {
        return reinterpret_cast<HWND>(static_cast<uintptr_t>(m_window));
    }

    State Pump() override {
        if (xcb_connection_has_error(m_connection)) {
            return State::DisplayLost;
        }
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            const bool closed =
                (event->response_type & 0x7F) == XCB_CLIENT_MESSAGE &&
                reinterpret_cast<xcb_client_message_event_t *>(event)->data.data32[0] ==
                    m_deleteAtom;
            std::free(event);
            if (closed) {
                return State::Closed;
            }
        }
        return State::Open;
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_window;
    xcb_atom_t m_deleteAtom;
};

xcb_atom_t InternAtom(xcb_connection_t *connection, const char *name) {
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

void SetProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
                 xcb_atom_t type, uint8_t format, uint32_t length, const void *data) {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, format, length,
                        data);
}

} // namespace

std::unique_ptr<LiveWindow> LiveWindow::Open(std::string &error) {
    const char *display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') {
        error = "no display: DISPLAY is not set (use --replay FILE to replay a recording)";
        return nullptr;
    }
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        error = std::string("no display: cannot connect to X display '") + display + "'";
        return nullptr;
    }
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t values[2] = {screen->white_pixel,
                                XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 360, 120, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    static const char kTitle[] = "frameinput-monitor";
    SetProperty(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof kTitle - 1,
                kTitle);
    const xcb_atom_t protocols = InternAtom(connection, "WM_PROTOCOLS");
    const xcb_atom_t deleteAtom = InternAtom(connection, "WM_DELETE_WINDOW");
    if (protocols != XCB_ATOM_NONE && deleteAtom != XCB_ATOM_NONE) {
        SetProperty(connection, window, protocols, XCB_ATOM_ATOM, 32, 1, &deleteAtom);
    }
    xcb_map_window(connection, window);
    xcb_flush(connection);
    return std::make_unique<XcbWindow>(connection, window, deleteAtom);
}

} // namespace monitor
