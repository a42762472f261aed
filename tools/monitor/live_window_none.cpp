// A build without a window system: the monitor replays, and says why it cannot read live input.
#include "live_window.h"

namespace monitor {

std::unique_ptr<LiveWindow> LiveWindow::Open(std::string &error) {
    error = "no display: this monitor was built without X11 (xcb) support; use --replay FILE";
    return nullptr;
}

} // namespace monitor
