// The end-to-end fixture on Wayland: a headless sway of the test's own, the host's window mapped
// and focused with the pointer over it, and an injector with a virtual keyboard and pointer for the
// whole test.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "injected_fixture.h"
#include "sway_compositor.h"

namespace frameinput::testing {

class CSwayFixture : public CInjectedFixture {
public:
    CSwayFixture();

    bool StartServer(std::string *reason) override { return m_sway.Start(reason); }
    void StopServer() override;

    bool CreateHostWindow(std::string *reason) override;
    HINSTANCE Instance() const override { return m_host->Instance(); }
    HWND Window() const override { return m_host->Window(); }
    // A live proxy of another class: the display handed over as the surface.
    HWND ForeignWindow() const override { return reinterpret_cast<HWND>(m_host->Display()); }
    // The handle is freed memory from here on: the library may compare it, never read it.
    void DestroyWindow() override;

    // The other window is a toplevel of another client, which takes the focus as it maps.
    bool FocusElsewhere() override;
    bool FocusHost() override;

    bool Held(HeldDevice device) override;
    bool TakeByRival(HeldDevice) override { return false; }
    void ReleaseRival() override {}

    // Events for the host hold descriptors (a keymap) until the host dispatches them.
    void DispatchHost() override { m_host->DispatchPending(); }
    // The host's own queue is not dispatched.
    bool Sync() override { return m_injector->Sync() && m_host->Sync(); }

    // For the checks only Wayland has, and the harness's own.
    CSwayCompositor &Compositor() { return m_sway; }
    CHostWindow &Host() { return *m_host; }

protected:
    // sway on the machine's kernel devices, with `config` added to its configuration (see
    // CSwayCompositor), and what it lacks beside sway's own.
    CSwayFixture(const char *name, std::initializer_list<Lack> lacks, const std::string &config);

private:
    CServerProcess &Process() override { return m_sway; }

    CSwayCompositor m_sway;
    std::unique_ptr<CHostWindow> m_host;
    std::unique_ptr<CHostWindow> m_other;
};

} // namespace frameinput::testing
