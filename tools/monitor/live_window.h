// The monitor's own small window, whose handle its devices take as their cooperative window, and
// which shows each frame's input (the view of live_view.h). One implementation per window system
// sits beside this header: live_window_xcb.cpp on X11, live_window_none.cpp for a build with none,
// and live_window_wayland.cpp on Wayland where the build has it.
#pragma once

#include <frameinput/frameinput.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "session.h"

namespace frameinput::monitor {

struct WindowArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Pixels as red, green and blue bytes, row by row.
struct WindowImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

class ILiveWindow {
public:
    virtual ~ILiveWindow() = default;
    virtual HWND Handle() const = 0;
    // The instance handle the library is created with: the window's wl_display on Wayland; null
    // where any handle serves.
    virtual HINSTANCE Instance() const { return nullptr; }
    enum class State { Open, Closed, DisplayLost };
    // Handles what the window system sent and tells whether the window is still there.
    virtual State Pump() = 0;

    // Shows one frame: sends the drawing of what changed since the frame before and returns
    // without waiting for the window system, so that drawing never holds up the frame loop.
    virtual void Show(const FrameReport &report) = 0;
    // Where a row of the view (ViewRow) is drawn, in window pixels.
    virtual WindowArea RowArea(int row) const = 0;
    // The window's pixels as the window system has them after everything shown so far; waits
    // for it, so it is for tests and screenshots, not for the frame loop. False if it cannot.
    virtual bool Snapshot(WindowImage &image) = 0;
};

// A window on the X display that DISPLAY names, for the X11 library; null with one line saying why
// when no display serves (or this build has no window system).
std::unique_ptr<ILiveWindow> OpenX11Window(std::string &error);

// The terminal alone, for the evdev library: no display, handles that are tokens. Only in a build
// with that library (FRAMEINPUT_MONITOR_EVDEV).
std::unique_ptr<ILiveWindow> OpenConsoleWindow();

// A window on the Wayland display that WAYLAND_DISPLAY names, for the Wayland library; null with
// one line saying why. Only in a build with Wayland (FRAMEINPUT_MONITOR_WAYLAND).
std::unique_ptr<ILiveWindow> OpenWaylandWindow(std::string &error);

} // namespace frameinput::monitor
