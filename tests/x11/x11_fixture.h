// A host on its own Xvfb: a focused window of its own, the library's keyboard and mouse on it, and
// a second client that injects input.
#pragma once

#include <gtest/gtest.h>

#include "support/library_devices.h"
#include "support/real_components.h"

#include <cstdlib>
#include <memory>

#include "x_server.h"

namespace frameinput::testing {

class X11Test : public ::testing::Test, public CLibraryDevices {
protected:
    void SetUp() override {
        std::string reason;
        if (!m_server.Start(&reason)) {
            FRAMEINPUT_SKIP_WITHOUT_COMPONENT("needs an X server for end-to-end input: " << reason);
        }
        setenv("DISPLAY", m_server.Display().c_str(), 1);
        m_client = std::make_unique<XClient>(m_server.Display());
        ASSERT_TRUE(m_client->Connected()) << "no XTest on " << m_server.Display();
        m_window = m_client->CreateWindow();
        m_client->Focus(m_window);
        CreateDevices(reinterpret_cast<HINSTANCE>(1));
    }

    void TearDown() override { ReleaseDevices(false); }

    HWND DeviceWindow() const override { return AsWindowHandle(m_window); }

    XvfbServer m_server;
    std::unique_ptr<XClient> m_client;
    xcb_window_t m_window = XCB_NONE;
};

} // namespace frameinput::testing
