#include "guest_x11_fixture.h"

#include <poll.h>
#include <unistd.h>

#include <xcb/xinput.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <thread>

namespace frameinput::testing {

namespace {

constexpr auto kDevicesTimeout = std::chrono::seconds(60);
constexpr int kBarrierTimeoutMilliseconds = 30000;

std::string LogPath() { return "/tmp/frameinput-xorg-" + std::to_string(getpid()) + ".log"; }

template <class T> std::unique_ptr<T, decltype(&std::free)> Owned(T *reply) {
    return {reply, &std::free};
}

} // namespace

CGuestX11Fixture::CGuestX11Fixture()
    : CXvfbFixture("X.org in the guest",
                   {{Capability::FractionalMotion, "a mouse's relative axes move by whole units"},
                    {Capability::SmoothScrolling,
                     "a wheel, even a high-resolution one, does not scroll as a touchpad does"}},
                   {"Xorg", "-config", FRAMEINPUT_GUEST_XORG_CONF, "-noreset", "-nolisten", "tcp",
                    "-logfile", LogPath()}) {}

CGuestX11Fixture::~CGuestX11Fixture() { StopServer(); }

bool CGuestX11Fixture::StartServer(std::string *reason) {
    // Made first, so that X.org finds them as it starts rather than adding them later.
    if (!m_devices.Create(reason)) {
        return false;
    }
    return CXvfbFixture::StartServer(reason) && WatchDevices(reason);
}

void CGuestX11Fixture::StopServer() {
    if (m_watch != nullptr) {
        xcb_disconnect(m_watch);
        m_watch = nullptr;
    }
    CXvfbFixture::StopServer();
    unlink(LogPath().c_str());
}

bool CGuestX11Fixture::WatchDevices(std::string *reason) {
    m_watch = xcb_connect(Server().Display().c_str(), nullptr);
    const xcb_query_extension_reply_t *extension =
        xcb_connection_has_error(m_watch) ? nullptr
                                          : xcb_get_extension_data(m_watch, &xcb_input_id);
    if (extension == nullptr || !extension->present) {
        *reason = "no XInput on X.org";
        return false;
    }
    m_inputOpcode = extension->major_opcode;
    // XInput 2 as the library asks for it: raw events need 2.0.
    Owned(xcb_input_xi_query_version_reply(m_watch, xcb_input_xi_query_version(m_watch, 2, 2),
                                           nullptr));
    const auto deadline = std::chrono::steady_clock::now() + kDevicesTimeout;
    std::set<std::string> missing;
    while (true) {
        missing = std::set<std::string>(m_devices.Names().begin(), m_devices.Names().end());
        auto reply = Owned(xcb_input_xi_query_device_reply(
            m_watch, xcb_input_xi_query_device(m_watch, XCB_INPUT_DEVICE_ALL), nullptr));
        if (reply != nullptr) {
            for (auto info = xcb_input_xi_query_device_infos_iterator(reply.get()); info.rem > 0;
                 xcb_input_xi_device_info_next(&info)) {
                const std::string name(xcb_input_xi_device_info_name(info.data),
                                       xcb_input_xi_device_info_name_length(info.data));
                missing.erase(name);
                if (name == m_devices.BarrierName()) {
                    m_barrierDevice = info.data->deviceid;
                }
            }
        }
        if (missing.empty() || std::chrono::steady_clock::now() > deadline) {
            break;
        }
        // X.org adds udev's devices a while after it accepts clients, and says nothing to a
        // client before; looked at again and again.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!missing.empty()) {
        *reason = "X.org never listed " + *missing.begin() + " (see " + LogPath() + ")";
        return false;
    }
    xcb_input_detach_slave_t detach = {};
    detach.type = XCB_INPUT_HIERARCHY_CHANGE_TYPE_DETACH_SLAVE;
    detach.len = sizeof detach / 4;
    detach.deviceid = m_barrierDevice;
    xcb_input_xi_change_hierarchy(m_watch, 1,
                                  reinterpret_cast<const xcb_input_hierarchy_change_t *>(&detach));
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } selection = {{m_barrierDevice, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE};
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_watch)).data;
    xcb_input_xi_select_events(m_watch, screen->root, 1, &selection.head);
    Owned(xcb_get_input_focus_reply(m_watch, xcb_get_input_focus(m_watch), nullptr));
    if (!PassBarrier()) {
        *reason = "the barrier's key never reached X.org";
        return false;
    }
    return true;
}

bool CGuestX11Fixture::Sync() {
    // Whatever the server sent the library before the barrier is in its socket after the
    // client's round trip.
    return PassBarrier() && CXvfbFixture::Sync();
}

bool CGuestX11Fixture::PassBarrier() {
    m_devices.SendBarrier();
    pollfd readable = {xcb_get_file_descriptor(m_watch), POLLIN, 0};
    while (true) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_watch)) {
            const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
            const bool barrier =
                (event->response_type & 0x7F) == XCB_GE_GENERIC &&
                generic->extension == m_inputOpcode &&
                generic->event_type == XCB_INPUT_RAW_KEY_RELEASE &&
                reinterpret_cast<const xcb_input_raw_key_release_event_t *>(event)->deviceid ==
                    m_barrierDevice;
            std::free(event);
            if (barrier) {
                return true;
            }
        }
        if (xcb_connection_has_error(m_watch) ||
            poll(&readable, 1, kBarrierTimeoutMilliseconds) != 1) {
            return false;
        }
    }
}

} // namespace frameinput::testing
