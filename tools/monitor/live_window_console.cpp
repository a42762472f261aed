// The live "window" with no display server, for the evdev library: there is nothing to draw in,
// so each frame shows only as the monitor's lines on its terminal, and the handles are the
// non-null tokens that library takes.
#include "live_window.h"

namespace frameinput::monitor {

namespace {

class CConsoleLiveWindow final : public ILiveWindow {
public:
    HWND Handle() const override { return reinterpret_cast<HWND>(static_cast<uintptr_t>(1)); }
    HINSTANCE Instance() const override {
        return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(1));
    }
    State Pump() override { return State::Open; }
    void Show(const FrameReport &) override {}
    WindowArea RowArea(int) const override { return {}; }
    bool Snapshot(WindowImage &) override { return false; }
};

} // namespace

std::unique_ptr<ILiveWindow> OpenConsoleWindow() { return std::make_unique<CConsoleLiveWindow>(); }

} // namespace frameinput::monitor
