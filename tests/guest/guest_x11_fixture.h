// The end-to-end fixture on X.org inside the test guest: the X11 fixture's client and checks on a
// real X server of the test's own (the dummy video driver, udev's devices through the libinput
// driver), with input from kernel devices (see CGuestDevices).
#pragma once

#include <xcb/xcb.h>

#include <string>

#include "guest_injected.h"
#include "xvfb_fixture.h"

namespace frameinput::testing {

class CGuestX11Fixture : public CGuestInjected<CXvfbFixture> {
public:
    CGuestX11Fixture();
    ~CGuestX11Fixture() override;

    bool StartServer(std::string *reason) override;
    void StopServer() override;

    // Every device's events have reached the server's clients: the barrier's key was seen.
    bool Sync() override;

private:
    // Waits until the server lists every device, then floats the barrier, so that only this
    // fixture sees its key.
    bool WatchDevices(std::string *reason);
    // Sends the barrier's key and waits until it is seen.
    bool PassBarrier();

    xcb_connection_t *m_watch = nullptr;
    uint16_t m_barrierDevice = 0;
    uint8_t m_inputOpcode = 0;
};

} // namespace frameinput::testing
