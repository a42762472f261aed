// The monitor's own small window, whose handle its devices take as their cooperative window.
#pragma once

#include <frameinput/frameinput.h>

#include <memory>
#include <string>

namespace monitor {

class LiveWindow {
public:
    virtual ~LiveWindow() = default;
    virtual HWND Handle() const = 0;
    enum class State { Open, Closed, DisplayLost };
    // Handles what the window system sent and tells whether the window is still there.
    virtual State Pump() = 0;

    // Null with one line saying why when no display serves (or this build has no window system).
    static std::unique_ptr<LiveWindow> Open(std::string &error);
};

} // namespace monitor
