// The end-to-end fixture on X.org inside the test guest: the X11 fixture's client and checks on a
// real X server of the test's own (the dummy video driver, udev's devices through the libinput
// driver), with input from kernel devices (see CGuestDevices).
#pragma once

#include <xcb/xcb.h>

#include <cmath>
#include <string>

#include "guest_devices.h"
#include "xvfb_fixture.h"

namespace frameinput::testing {

class CGuestX11Fixture : public CXvfbFixture, public IGuestFixture {
public:
    CGuestX11Fixture();
    ~CGuestX11Fixture() override;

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
    // Every device's events have reached the server's clients: the barrier's key was seen.
    bool Sync() override;

    CGuestDevices &Devices() override { return m_devices; }

private:
    bool InjectsAbsolute() const override { return true; }
    // Waits until the server lists every device, then floats the barrier, so that only this
    // fixture sees its key.
    bool WatchDevices(std::string *reason);
    // Sends the barrier's key and waits until it is seen.
    bool PassBarrier();

    CGuestDevices m_devices;
    xcb_connection_t *m_watch = nullptr;
    uint16_t m_barrierDevice = 0;
    uint8_t m_inputOpcode = 0;
};

} // namespace frameinput::testing
