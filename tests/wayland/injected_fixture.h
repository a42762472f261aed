// A fixture whose input comes through sway's virtual keyboard and pointer, whatever client the
// host is (a Wayland one, or an X one under Xwayland).
#pragma once

#include <initializer_list>
#include <memory>

#include "e2e/server_fixture.h"
#include "wayland_clients.h"

namespace frameinput::testing {

class CInjectedFixture : public CServerFixture {
public:
    void PressKey(uint32_t evdevCode) override { m_injector->PressKey(evdevCode); }
    void ReleaseKey(uint32_t evdevCode) override { m_injector->ReleaseKey(evdevCode); }
    void PressButton(int index) override { m_injector->PressButton(LinuxButtonCode(index)); }
    void ReleaseButton(int index) override { m_injector->ReleaseButton(LinuxButtonCode(index)); }
    void MoveBy(double dx, double dy) override { m_injector->MoveBy(dx, dy); }
    void Scroll(int notches) override { m_injector->Scroll(-notches); }
    void ScrollSmoothly(double distance) override { m_injector->ScrollSmoothly(-distance); }

    CInjector &Injector() { return *m_injector; }

protected:
    using CServerFixture::CServerFixture;

    // The middle of the 1024 by 768 output, which the host's window fills while it is alone.
    static constexpr uint32_t kCentreX = 512;
    static constexpr uint32_t kCentreY = 384;

    std::unique_ptr<CInjector> m_injector;
};

} // namespace frameinput::testing
