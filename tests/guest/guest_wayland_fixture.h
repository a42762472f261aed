// The end-to-end fixture on sway inside the test guest: the Wayland fixture's host window and
// compositor, sway reading the kernel's devices through libinput on a seat of seatd's, and input
// from those devices (see CGuestDevices).
#pragma once

#include <string>

#include "guest_injected.h"
#include "seatd_process.h"
#include "sway_fixture.h"
#include "sway_ipc.h"

namespace frameinput::testing {

class CGuestWaylandFixture : public CGuestInjected<CSwayFixture> {
public:
    CGuestWaylandFixture();

    bool StartServer(std::string *reason) override;
    void StopServer() override;

    // Every device's events have reached the host's connection: sway ran the barrier's binding.
    bool Sync() override;

private:
    // Waits until sway lists every device.
    bool WatchDevices(std::string *reason);
    bool PassBarrier();

    CSeatd m_seatd;
    CSwayIpc m_bindings;
};

} // namespace frameinput::testing
