#include "x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>

#include <xcb/xtest.h>

namespace frameinput::testing {

namespace {

// Xvfb writes its display number to this descriptor once it accepts connections.
constexpr int kDisplayDescriptor = 3;
constexpr int kStartTimeoutMilliseconds = 20000;

[[noreturn]] void RunXvfb(int displayPipe, const std::vector<std::string> &command) {
    // A test process that dies takes its server with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (displayPipe != kDisplayDescriptor) {
        dup2(displayPipe, kDisplayDescriptor);
        close(displayPipe);
    }
    const int quiet = open("/dev/null", O_RDWR);
    if (quiet >= 0) {
        dup2(quiet, STDIN_FILENO);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
    }
    if (command.empty()) {
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset", "-screen", "0",
               "1024x768x24", static_cast<char *>(nullptr));
        _exit(127);
    }
    std::vector<char *> arguments;
    for (const std::string &argument : command) {
        arguments.push_back(const_cast<char *>(argument.c_str()));
    }
    char displayfd[] = "-displayfd";
    char descriptor[] = "3";
    arguments.insert(arguments.end(), {displayfd, descriptor, nullptr});
    execvp(arguments[0], arguments.data());
    _exit(127);
}

} // namespace

bool CXvfbServer::Start(std::string *reason) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *reason = "no pipe for Xvfb's display number";
        return false;
    }
    const pid_t pid = Spawn();
    if (pid == 0) {
        close(fds[0]);
        // The write end must survive exec: dup2 onto descriptor 3 clears close-on-exec.
        if (fds[1] == kDisplayDescriptor) {
            fcntl(fds[1], F_SETFD, 0);
        }
        RunXvfb(fds[1], m_command);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        *reason = "fork failed";
        return false;
    }
    std::string number;
    pollfd readable = {fds[0], POLLIN, 0};
    while (poll(&readable, 1, kStartTimeoutMilliseconds) == 1) {
        char digit;
        if (read(fds[0], &digit, 1) != 1 || digit == '\n') {
            break;
        }
        number += digit;
    }
    close(fds[0]);
    if (number.empty()) {
        Kill();
        *reason = m_command.empty() ? "Xvfb could not be started (is the xvfb package installed?)"
                                    : m_command[0] + " could not be started";
        return false;
    }
    m_display = ":" + number;
    return true;
}

CXClient::CXClient(const std::string &display) {
    int screenNumber = 0;
    m_connection = xcb_connect(display.c_str(), &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int index = 0; index < screenNumber; ++index) {
        xcb_screen_next(&screens);
    }
    m_root = screens.data->root;
}

CXClient::~CXClient() { xcb_disconnect(m_connection); }

bool CXClient::Connected() const {
    return xcb_connection_has_error(m_connection) == 0 &&
           xcb_get_extension_data(m_connection, &xcb_test_id)->present;
}

xcb_window_t CXClient::CreateWindow(xcb_window_t parent, int16_t x, int16_t y) {
    const xcb_window_t window = xcb_generate_id(m_connection);
    const bool topLevel = parent == XCB_NONE;
    // Painted: Xwayland gives a compositor a window to show only once something is drawn in it.
    const uint32_t background = 0;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, topLevel ? m_root : parent,
                      topLevel ? x : 10, topLevel ? y : 10, topLevel ? 400 : 100,
                      topLevel ? 300 : 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL, &background);
    xcb_map_window(m_connection, window);
    Sync();
    return window;
}

void CXClient::DestroyWindow(xcb_window_t window) {
    xcb_destroy_window(m_connection, window);
    Sync();
}

void CXClient::Focus(xcb_window_t window) {
    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    Sync();
}

void CXClient::PressKey(uint32_t evdevCode) {
    xcb_test_fake_input(m_connection, XCB_KEY_PRESS, static_cast<uint8_t>(evdevCode + 8),
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

void CXClient::ReleaseKey(uint32_t evdevCode) {
    xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, static_cast<uint8_t>(evdevCode + 8),
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

void CXClient::PressButton(uint8_t button) {
    xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                        0);
}

void CXClient::ReleaseButton(uint8_t button) {
    xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                        0);
}

void CXClient::Click(uint8_t button) {
    PressButton(button);
    ReleaseButton(button);
}

void CXClient::MoveBy(int16_t dx, int16_t dy) {
    // Detail 1 makes the motion relative: the deltas arrive as they are, unclipped by the screen.
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 1, XCB_CURRENT_TIME, XCB_NONE, dx, dy, 0);
}

PointerPosition CXClient::Pointer() {
    xcb_query_pointer_reply_t *reply =
        xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr);
    const PointerPosition position =
        reply != nullptr ? PointerPosition{reply->root_x, reply->root_y} : PointerPosition{-1, -1};
    std::free(reply);
    return position;
}

void CXClient::MoveTo(int16_t x, int16_t y) {
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, x, y, 0);
    Sync();
}

uint8_t CXClient::GrabPointer(xcb_window_t window) {
    xcb_grab_pointer_reply_t *reply = xcb_grab_pointer_reply(
        m_connection,
        xcb_grab_pointer(m_connection, 0, window, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                         XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    const uint8_t status = reply != nullptr ? reply->status : 0xFF;
    std::free(reply);
    return status;
}

uint8_t CXClient::GrabKeyboard(xcb_window_t window) {
    xcb_grab_keyboard_reply_t *reply =
        xcb_grab_keyboard_reply(m_connection,
                                xcb_grab_keyboard(m_connection, 0, window, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr);
    const uint8_t status = reply != nullptr ? reply->status : 0xFF;
    std::free(reply);
    return status;
}

void CXClient::Ungrab() {
    xcb_ungrab_pointer(m_connection, XCB_CURRENT_TIME);
    xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
    Sync();
}

void CXClient::Sync() {
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

} // namespace frameinput::testing
