// What the X11 tests stand on: an Xvfb of their own, and a client that plays the host and injects
// input through XTest.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <xcb/xcb.h>

#include <frameinput/frameinput.h>

// Relative: the benchmark builds this harness with only its own folder on the include path.
#include "../support/server_process.h"

namespace frameinput::testing {

// An Xvfb on a display number that it chose itself, stopped when this ends.
class CXvfbServer : public CServerProcess {
public:
    CXvfbServer() = default;
    // Another X server that takes Xvfb's -displayfd: its program and arguments before that.
    explicit CXvfbServer(std::vector<std::string> command) : m_command(std::move(command)) {}

    // Starts it and waits until it accepts connections; false, with the reason, if it cannot.
    bool Start(std::string *reason);
    const std::string &Display() const { return m_display; }

private:
    std::vector<std::string> m_command;
    std::string m_display;
};

struct PointerPosition {
    int x;
    int y;
};

// A client of the server other than the library: the host's windows, XTest input, a rival's
// grabs.
class CXClient {
public:
    explicit CXClient(const std::string &display);
    ~CXClient();
    CXClient(const CXClient &) = delete;
    CXClient &operator=(const CXClient &) = delete;

    bool Connected() const;
    xcb_connection_t *Handle() const { return m_connection; }
    xcb_window_t Root() const { return m_root; }

    // A mapped window, top-level unless a parent is given; top-level ones are 400 by 300 at
    // (x, y), children 100 by 100 at (10, 10).
    xcb_window_t CreateWindow(xcb_window_t parent = XCB_NONE, int16_t x = 100, int16_t y = 100);
    void DestroyWindow(xcb_window_t window);
    void Focus(xcb_window_t window);

    // Keys by Linux evdev code (X keycode minus 8), buttons by X button number.
    void PressKey(uint32_t evdevCode);
    void ReleaseKey(uint32_t evdevCode);
    void PressButton(uint8_t button);
    void ReleaseButton(uint8_t button);
    void Click(uint8_t button);
    void MoveBy(int16_t dx, int16_t dy);
    void MoveTo(int16_t x, int16_t y);

    // Where the pointer is on the root window, after every request sent before.
    PointerPosition Pointer();

    // Grab results as the server answers them (XCB_GRAB_STATUS_...).
    uint8_t GrabPointer(xcb_window_t window);
    uint8_t GrabKeyboard(xcb_window_t window);
    void Ungrab();

    // One round trip: the server has handled every request sent before, and the events they
    // made are in the library's socket.
    void Sync();

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
};

inline HWND AsWindowHandle(xcb_window_t window) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
}

} // namespace frameinput::testing
