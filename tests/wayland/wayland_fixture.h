// The library on the host's own display, beside the host's window on its own headless sway.
#pragma once

#include <poll.h>

#include <array>
#include <vector>

#include "support/library_devices.h"
#include "sway_fixture.h"

namespace frameinput::testing {

constexpr uint32_t kNonExclusiveForeground = INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_FOREGROUND;
constexpr uint32_t kExclusiveForeground = INPUT_LEVEL_EXCLUSIVE | INPUT_LEVEL_FOREGROUND;

class CWaylandTest : public CSwayTest, public CLibraryDevices {
protected:
    void SetUp() override {
        CSwayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        CreateDevices(m_host.Instance());
    }

    void TearDown() override { ReleaseDevices(true); }

    HWND DeviceWindow() const override { return m_host.Window(); }

    // The injected input has reached the host's socket, unread: the library's update must read
    // it itself. (The host connected before the injector, so sway wrote the host's events before
    // it answered the injector's round trip.)
    void SyncWithoutReading() {
        ASSERT_TRUE(m_injector.Sync());
        pollfd readable = {m_host.Descriptor(), POLLIN, 0};
        ASSERT_EQ(poll(&readable, 1, 5000), 1) << "nothing came for the host";
    }
};

} // namespace frameinput::testing
