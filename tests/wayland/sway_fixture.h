// The end-to-end fixture on Wayland: a headless sway of the test's own, the host's window mapped
// and focused with the pointer over it, and an injector with a virtual keyboard and pointer for the
// whole test.
#pragma once

#include <memory>

#include "e2e/server_fixture.h"
#include "sway_compositor.h"
#include "wayland_clients.h"

namespace frameinput::testing {

class CSwayFixture : public CServerFixture {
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

    void PressKey(uint32_t evdevCode) override { m_injector->PressKey(evdevCode); }
    void ReleaseKey(uint32_t evdevCode) override { m_injector->ReleaseKey(evdevCode); }
    void PressButton(int index) override;
    void ReleaseButton(int index) override;
    void MoveBy(double dx, double dy) override { m_injector->MoveBy(dx, dy); }
    void Scroll(int notches) override { m_injector->Scroll(-notches); }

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
    CInjector &Injector() { return *m_injector; }

private:
    CServerProcess &Process() override { return m_sway; }

    CSwayCompositor m_sway;
    std::unique_ptr<CHostWindow> m_host;
    std::unique_ptr<CInjector> m_injector;
    std::unique_ptr<CHostWindow> m_other;
};

} // namespace frameinput::testing
