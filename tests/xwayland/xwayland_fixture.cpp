#include "xwayland_fixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <xcb/xinput.h>

namespace frameinput::testing {

namespace {

constexpr char kHostClass[] = "frameinput-host";
constexpr char kOtherAppId[] = "frameinput-other";
constexpr int kWaitMilliseconds = 20000;

// A key DirectInput has no code for, so the library leaves it out: its raw release reaching the
// host's connection says that everything injected before it has reached X clients. (A round trip
// on the Wayland side does not: Xwayland reads its Wayland events in its own time.)
constexpr uint32_t kMarkerKey = KEY_PROG1;

int64_t NowMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int PidDescriptorOf(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// Waits until the process behind `pidDescriptor` has ended.
bool WaitUntilGone(int pidDescriptor) {
    pollfd gone = {pidDescriptor, POLLIN, 0};
    return pidDescriptor >= 0 && poll(&gone, 1, kWaitMilliseconds) == 1;
}

// A process's name and state, from /proc/<pid>/stat: "pid (name) state ...".
struct ProcessStatus {
    std::string name;
    char state;
};

bool ReadStatus(pid_t pid, ProcessStatus *status) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t open = line.find('(');
    const size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 2 >= line.size()) {
        return false;
    }
    status->name = line.substr(open + 1, close - open - 1);
    status->state = line[close + 2];
    return true;
}

bool IsStopped(pid_t pid) {
    ProcessStatus status;
    return ReadStatus(pid, &status) && status.state == 'T';
}

// The Xwayland serving `display` (":N", unique on the machine). wlroots starts it detached from
// the compositor, whose child it is not; its first argument is the display.
pid_t FindXwayland(const std::string &display) {
    DIR *processes = opendir("/proc");
    pid_t found = -1;
    while (const dirent *entry = processes != nullptr ? readdir(processes) : nullptr) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        ProcessStatus status;
        if (pid <= 0 || !ReadStatus(pid, &status) || status.name != "Xwayland") {
            continue;
        }
        std::ifstream commandLine("/proc/" + std::to_string(pid) + "/cmdline");
        std::string program;
        std::string first;
        if (std::getline(commandLine, program, '\0') && std::getline(commandLine, first, '\0') &&
            first == display) {
            found = pid;
            break;
        }
    }
    if (processes != nullptr) {
        closedir(processes);
    }
    return found;
}

// Runs in a child as Xwayland's user: adds `user` to the server's list of admitted local users,
// as `xhost +si:localuser:<user>` would.
[[noreturn]] void AdmitAs(uid_t uid, gid_t gid, const std::string &display, const char *user) {
    if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) {
        _exit(126);
    }
    xcb_connection_t *connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection)) {
        _exit(125);
    }
    std::string address = "localuser";
    address += '\0';
    address += user;
    xcb_generic_error_t *error = xcb_request_check(
        connection,
        xcb_change_hosts_checked(connection, XCB_HOST_MODE_INSERT, XCB_FAMILY_SERVER_INTERPRETED,
                                 static_cast<uint16_t>(address.size()),
                                 reinterpret_cast<const uint8_t *>(address.data())));
    const bool admitted = error == nullptr;
    std::free(error);
    xcb_disconnect(connection);
    _exit(admitted ? 0 : 124);
}

} // namespace

CXwaylandFixture::CXwaylandFixture()
    : CInjectedFixture(
          "Xwayland",
          {{Capability::BackgroundInput,
            "Xwayland has input only while one of its windows has the focus; raw events stop "
            "while a Wayland window has it"},
           {Capability::SmoothScrolling,
            "the X11 library reads only the wheel buttons Xwayland makes of each 10.0 of smooth "
            "scrolling, not its scroll valuators"}}) {}

CXwaylandFixture::~CXwaylandFixture() { StopServer(); }

bool CXwaylandFixture::StartServer(std::string *reason) {
    // Where sway looks for it: wlroots has the path built in.
    if (access("/usr/bin/Xwayland", X_OK) != 0) {
        *reason = "Xwayland is not installed (Debian: xwayland)";
        return false;
    }
    if (!m_sway.Start(reason)) {
        return false;
    }
    if (CSwayCompositor::User() != geteuid() && !AdmitTestUser(reason)) {
        return false;
    }
    // The library finds its server where a host's would: in DISPLAY.
    setenv("DISPLAY", m_sway.XDisplay().c_str(), 1);
    return true;
}

bool CXwaylandFixture::AdmitTestUser(std::string *reason) {
    const passwd *user = getpwuid(geteuid());
    if (user == nullptr) {
        *reason = "the test's user has no name to admit to Xwayland";
        return false;
    }
    const std::string name = user->pw_name;
    const pid_t child = fork();
    if (child == 0) {
        AdmitAs(CSwayCompositor::User(), CSwayCompositor::Group(), m_sway.XDisplay(), name.c_str());
    }
    const int descriptor = child > 0 ? PidDescriptorOf(child) : -1;
    int status = -1;
    if (child > 0 && !WaitUntilGone(descriptor)) {
        kill(child, SIGKILL);
    }
    if (child > 0) {
        waitpid(child, &status, 0);
    }
    if (descriptor >= 0) {
        close(descriptor);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *reason = "Xwayland did not admit the test's user (status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

void CXwaylandFixture::StopServer() {
    m_other.reset();
    m_injector.reset();
    m_rival.reset();
    m_client.reset();
    m_sway.Stop();
    // It ends once sway is gone; waited for, so that no test leaves it behind.
    if (m_xwaylandDescriptor >= 0) {
        if (!WaitUntilGone(m_xwaylandDescriptor)) {
            kill(m_xwayland, SIGKILL);
        }
        close(m_xwaylandDescriptor);
        m_xwaylandDescriptor = -1;
    }
    m_xwayland = -1;
    m_hostFocused = false;
}

void CXwaylandFixture::KillServer() {
    m_sway.Kill();
    if (m_xwayland > 0) {
        kill(m_xwayland, SIGKILL);
        WaitUntilGone(m_xwaylandDescriptor);
    }
}

void CXwaylandFixture::PauseServer() {
    m_sway.Pause();
    if (m_xwayland > 0) {
        kill(m_xwayland, SIGSTOP);
        const int64_t deadline = NowMilliseconds() + kWaitMilliseconds;
        while (!IsStopped(m_xwayland) && NowMilliseconds() < deadline) {
            sched_yield();
        }
    }
}

void CXwaylandFixture::ResumeServer() {
    if (m_xwayland > 0) {
        kill(m_xwayland, SIGCONT);
    }
    m_sway.Resume();
}

bool CXwaylandFixture::CreateHostWindow(std::string *reason) {
    m_client = std::make_unique<CXClient>(m_sway.XDisplay());
    xcb_connection_t *connection = m_client->Handle();
    if (xcb_connection_has_error(connection)) {
        *reason = "cannot connect to Xwayland on " + m_sway.XDisplay();
        return false;
    }
    m_xwayland = FindXwayland(m_sway.XDisplay());
    if (m_xwayland <= 0) {
        *reason = "no Xwayland process serves " + m_sway.XDisplay();
        return false;
    }
    m_xwaylandDescriptor = PidDescriptorOf(m_xwayland);
    m_injector = std::make_unique<CInjector>();
    if (!m_injector->Open(m_sway.Socket(), reason)) {
        return false;
    }
    // Raw events below XInput 2.1 stop under any grab, the library's own included.
    std::free(xcb_input_xi_query_version_reply(
        connection, xcb_input_xi_query_version(connection, 2, 2), nullptr));
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } raw = {{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE};
    xcb_input_xi_select_events(connection, m_client->Root(), 1, &raw.head);

    m_window = m_client->CreateWindow();
    // Named for sway's focus command: "instance\0class\0".
    const std::string names = std::string(kHostClass) + '\0' + kHostClass + '\0';
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_CLASS,
                        XCB_ATOM_STRING, 8, static_cast<uint32_t>(names.size()), names.data());
    const uint32_t focusChanges = XCB_EVENT_MASK_FOCUS_CHANGE;
    xcb_change_window_attributes(connection, m_window, XCB_CW_EVENT_MASK, &focusChanges);
    m_client->Sync();
    if (!WaitForXFocus(true)) {
        *reason = "the host's X window never got focus";
        return false;
    }
    m_injector->MoveTo(kCentreX, kCentreY);
    if (!Sync()) {
        *reason = "Xwayland stopped answering";
        return false;
    }
    return true;
}

bool CXwaylandFixture::WaitForXFocus(bool focused) {
    xcb_connection_t *connection = m_client->Handle();
    const int64_t deadline = NowMilliseconds() + kWaitMilliseconds;
    while (xcb_connection_has_error(connection) == 0) {
        const auto focus =
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        const bool now = focus != nullptr && focus->focus == m_window;
        std::free(focus);
        if (now == focused) {
            m_hostFocused = focused;
            return true;
        }
        // Each focus event is a change worth looking at again.
        bool changed = false;
        while (xcb_generic_event_t *event = xcb_poll_for_queued_event(connection)) {
            changed = true;
            std::free(event);
        }
        const int64_t left = deadline - NowMilliseconds();
        if (changed) {
            continue;
        }
        pollfd readable = {xcb_get_file_descriptor(connection), POLLIN, 0};
        if (left <= 0 || poll(&readable, 1, static_cast<int>(left)) != 1) {
            return false;
        }
        std::free(xcb_poll_for_event(connection));
    }
    return false;
}

bool CXwaylandFixture::WaitForMarker() {
    m_injector->PressKey(kMarkerKey);
    m_injector->ReleaseKey(kMarkerKey);
    if (!m_injector->Sync()) {
        return false;
    }
    xcb_connection_t *connection = m_client->Handle();
    const int64_t deadline = NowMilliseconds() + kWaitMilliseconds;
    while (xcb_connection_has_error(connection) == 0) {
        xcb_generic_event_t *event = xcb_poll_for_event(connection);
        if (event == nullptr) {
            pollfd readable = {xcb_get_file_descriptor(connection), POLLIN, 0};
            const int64_t left = deadline - NowMilliseconds();
            if (left <= 0 || poll(&readable, 1, static_cast<int>(left)) != 1) {
                return false;
            }
            continue;
        }
        const auto *raw = reinterpret_cast<const xcb_input_raw_key_release_event_t *>(event);
        const bool marker = (event->response_type & 0x7F) == XCB_GE_GENERIC &&
                            raw->event_type == XCB_INPUT_RAW_KEY_RELEASE &&
                            raw->detail == kMarkerKey + 8;
        std::free(event);
        if (marker) {
            return true;
        }
    }
    return false;
}

bool CXwaylandFixture::Sync() {
    if (!m_injector->Sync()) {
        return false;
    }
    // While a Wayland window has the focus nothing injected goes to X at all.
    if (m_hostFocused && !WaitForMarker()) {
        return false;
    }
    // And what the library asked of Xwayland before is answered, as for the host's own request.
    m_client->Sync();
    return xcb_connection_has_error(m_client->Handle()) == 0;
}

void CXwaylandFixture::DestroyWindow() {
    m_client->DestroyWindow(m_window);
    m_hostFocused = false;
    m_injector->Sync();
}

bool CXwaylandFixture::FocusElsewhere() {
    if (m_other == nullptr) {
        std::string reason;
        m_other = std::make_unique<CHostWindow>();
        if (!m_other->Open(m_sway.Socket(), kOtherAppId, &reason)) {
            return false;
        }
    } else if (!m_sway.Command(std::string("[app_id=\"") + kOtherAppId + "\"] focus")) {
        return false;
    }
    return m_other->WaitForKeyboardFocus() && WaitForXFocus(false) && Sync();
}

bool CXwaylandFixture::FocusHost() {
    return m_sway.Command(std::string("[class=\"") + kHostClass + "\"] focus") &&
           WaitForXFocus(true) && Sync();
}

CXClient &CXwaylandFixture::Rival() {
    if (m_rival == nullptr) {
        m_rival = std::make_unique<CXClient>(m_sway.XDisplay());
    }
    return *m_rival;
}

// On the root window: a window of its own would take the focus as sway maps it.
uint8_t CXwaylandFixture::RivalGrab(HeldDevice device) {
    return device == HeldDevice::Keyboard ? Rival().GrabKeyboard(Rival().Root())
                                          : Rival().GrabPointer(Rival().Root());
}

bool CXwaylandFixture::Held(HeldDevice device) {
    const uint8_t status = RivalGrab(device);
    if (status == XCB_GRAB_STATUS_SUCCESS) {
        Rival().Ungrab();
    }
    return status == XCB_GRAB_STATUS_ALREADY_GRABBED;
}

bool CXwaylandFixture::TakeByRival(HeldDevice device) {
    return RivalGrab(device) == XCB_GRAB_STATUS_SUCCESS;
}

} // namespace frameinput::testing
