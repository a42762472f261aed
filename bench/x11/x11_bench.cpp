// The X11 library's frame update beside the transport's floor and SDL2, on an Xvfb of its own
// with XTest motions. The floor is a bare xcb client that selects the same raw events.
#include <cstdlib>
#include <memory>

#include <xcb/xinput.h>

#include "side_by_side.h"
#include "x_server.h"

namespace frameinput::bench {

namespace {

using testing::AsWindowHandle;
using testing::CXClient;
using testing::CXvfbServer;

class CX11Testbed final : public ITestbed {
public:
    bool Start(std::string *reason) override {
        if (!m_server.Start(reason)) {
            return false;
        }
        setenv("DISPLAY", m_server.Display().c_str(), 1);
        m_client = std::make_unique<CXClient>(m_server.Display());
        if (!m_client->Connected()) {
            *reason = "no XTest on " + m_server.Display();
            return false;
        }
        m_host = m_client->CreateWindow();
        return true;
    }
    const char *Name() const override { return "the X server"; }

    HINSTANCE Instance() const override { return reinterpret_cast<HINSTANCE>(1); }
    HWND Window() const override { return AsWindowHandle(m_host); }
    bool FocusHost() override {
        m_client->Focus(m_host);
        return true;
    }

    void MovePointer(int dx) override { m_client->MoveBy(static_cast<int16_t>(dx), 0); }
    void Deliver() override { m_client->Sync(); }

    SDL_SYSWM_TYPE SdlWindowSystem() const override { return SDL_SYSWM_X11; }
    bool BringSdlForward(SDL_Window *, const SDL_SysWMinfo &info) override {
        // Let the window's map reach the server before it is focused.
        for (int pump = 0; pump < 3; ++pump) {
            SDL_PumpEvents();
            m_client->Sync();
        }
        m_client->Focus(static_cast<xcb_window_t>(info.info.x11.window));
        SDL_PumpEvents();
        return EnterSdlRelativeMode();
    }

    const std::string &Display() const { return m_server.Display(); }
    CXClient &Client() { return *m_client; }
    xcb_window_t Host() const { return m_host; }

private:
    // Declared first, so that it stops last.
    CXvfbServer m_server;
    std::unique_ptr<CXClient> m_client;
    xcb_window_t m_host = XCB_NONE;
};

class CX11Floor final : public ISide {
public:
    explicit CX11Floor(CX11Testbed &testbed) : m_testbed(testbed) {}

    bool Open() override {
        m_connection = xcb_connect(m_testbed.Display().c_str(), nullptr);
        if (xcb_connection_has_error(m_connection)) {
            return false;
        }
        const xcb_query_extension_reply_t *extension =
            xcb_get_extension_data(m_connection, &xcb_input_id);
        if (extension == nullptr || !extension->present) {
            return false;
        }
        m_inputOpcode = extension->major_opcode;
        std::free(xcb_input_xi_query_version_reply(
            m_connection, xcb_input_xi_query_version(m_connection, 2, 2), nullptr));
        struct {
            xcb_input_event_mask_t head;
            uint32_t mask;
        } selection = {
            {XCB_INPUT_DEVICE_ALL_MASTER, 1},
            XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE | XCB_INPUT_XI_EVENT_MASK_RAW_MOTION};
        xcb_input_xi_select_events(m_connection, m_testbed.Client().Root(), 1, &selection.head);
        const uint32_t windowMask = XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_testbed.Host(), XCB_CW_EVENT_MASK,
                                     &windowMask);
        m_testbed.FocusHost();
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        return true;
    }

    void Close() override {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
    }

    bool Update() override {
        Drain(); // the keyboard's
        Drain(); // the mouse's
        return !xcb_connection_has_error(m_connection);
    }

private:
    void Drain() {
        m_motionEvents = 0;
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
            if ((event->response_type & 0x7F) == XCB_GE_GENERIC &&
                generic->extension == m_inputOpcode &&
                generic->event_type == XCB_INPUT_RAW_MOTION) {
                ++m_motionEvents;
            }
            std::free(event);
        }
    }

    CX11Testbed &m_testbed;
    xcb_connection_t *m_connection = nullptr;
    uint8_t m_inputOpcode = 0;
    int32_t m_motionEvents = 0;
};

} // namespace

} // namespace frameinput::bench

int main(int argc, char **argv) {
    frameinput::bench::CX11Testbed testbed;
    frameinput::bench::CX11Floor floor(testbed);
    return frameinput::bench::RunSideBySide(argc, argv, testbed, floor);
}
