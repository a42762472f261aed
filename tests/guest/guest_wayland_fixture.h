// The end-to-end fixture on sway inside the test guest: the Wayland fixture's host window and
// compositor, sway reading the kernel's devices through libinput on a seat of seatd's, and input
// from those devices (see CGuestDevices).
#pragma once

#include <cmath>
#include <string>

#include "guest_devices.h"
#include "seatd_process.h"
#include "sway_fixture.h"
#include "sway_ipc.h"

namespace frameinput::testing {

class CGuestWaylandFixture : public CSwayFixture, public IGuestFixture {
public:
    CGuestWaylandFixture();

    bool StartServer(std::string *reason) override;
    void StopServer() override;

    void PressKey(uint32_t evdevCode) override { m_devices.PressKey(evdevCode); }
    void ReleaseKey(uint32_t evdevCode) override { m_devices.ReleaseKey(evdevCode); }
    void PressButton(int index) override { m_devices.PressButton(LinuxButtonCode(index)); }
    void ReleaseButton(int index) override { m_devices.ReleaseButton(LinuxButtonCode(index)); }
    void MoveBy(double dx, double dy) override {
        m_devices.MoveBy(static_cast<int>(std::lround(dx)), static_cast<int>(std::lround(dy)));
    }
    void Scroll(int notches) override { m_devices.Scroll(notches); }
    void MoveAbsolute(double x, double y) override { m_devices.MoveAbsolute(x, y); }
    // Every device's events have reached the host's connection: sway ran the barrier's binding.
    bool Sync() override;

    CGuestDevices &Devices() override { return m_devices; }

private:
    bool InjectsAbsolute() const override { return true; }
    // Waits until sway lists every device.
    bool WatchDevices(std::string *reason);
    bool PassBarrier();

    CSeatd m_seatd;
    CGuestDevices m_devices;
    CSwayIpc m_bindings;
};

} // namespace frameinput::testing
