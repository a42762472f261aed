// The live window on headless sway: its virtual keyboard delivers as it answers.
#include "live_desktop.h"
#include "sway_compositor.h"
#include "wayland_clients.h"

namespace frameinput::testing {
namespace {

class CSwayLiveDesktop : public ILiveDesktop {
public:
    const char *Name() const override { return "sway"; }
    bool Start(std::string *reason) override {
        return m_sway.Start(reason) && m_injector.Open(m_sway.Socket(), reason);
    }
    const std::string &Socket() const override { return m_sway.Socket(); }
    void Key(uint32_t evdevCode, bool down) override {
        if (down) {
            m_injector.PressKey(evdevCode);
        } else {
            m_injector.ReleaseKey(evdevCode);
        }
    }
    bool Sync(wl_display *) override { return m_injector.Sync(); }

private:
    CSwayCompositor m_sway;
    CInjector m_injector;
};

} // namespace

std::unique_ptr<ILiveDesktop> CreateLiveDesktop() { return std::make_unique<CSwayLiveDesktop>(); }

} // namespace frameinput::testing
