// A build without a window system: the monitor replays, and says why it cannot read live input.
#include "live_window.h"

namespace frameinput::monitor {

std::unique_ptr<ILiveWindow> OpenX11Window(std::string &error) {
    error = "no display: this monitor was built without X11 (xcb) support; use --replay FILE";
    return nullptr;
}

} // namespace frameinput::monitor
