// A test on its own headless sway: the host's window mapped and focused, the pointer over it, and
// an injector with a virtual keyboard and pointer for the whole test.
#pragma once

#include <gtest/gtest.h>

#include "support/real_components.h"

#include <memory>
#include <string>

#include "sway_compositor.h"
#include "wayland_clients.h"

namespace frameinput::testing {

constexpr char kHostAppId[] = "frameinput-host";
constexpr char kOtherAppId[] = "frameinput-other";

class CSwayTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        if (!m_sway.Start(&reason)) {
            FRAMEINPUT_SKIP_WITHOUT_COMPONENT(
                "needs headless sway for end-to-end input: " << reason);
        }
        // The host connects first: sway flushes its clients in the order they came, so the
        // host's events are in its socket by the time the injector's round trip returns.
        ASSERT_TRUE(m_host.Open(m_sway.Socket(), kHostAppId, &reason)) << reason;
        ASSERT_TRUE(m_injector.Open(m_sway.Socket(), &reason)) << reason;
        ASSERT_TRUE(m_host.WaitForKeyboardFocus()) << "the host's window never got focus";
        m_injector.MoveTo(512, 384);
        Sync();
    }

    // Every event the injected input made is queued for the host's connection, the library's
    // queue included; the host's own queue is not dispatched.
    void Sync() {
        ASSERT_TRUE(m_injector.Sync());
        ASSERT_TRUE(m_host.Sync());
    }

    // A second toplevel of another client, which takes the focus as it maps.
    void OpenOtherWindow() {
        std::string reason;
        m_other = std::make_unique<CHostWindow>();
        ASSERT_TRUE(m_other->Open(m_sway.Socket(), kOtherAppId, &reason)) << reason;
        ASSERT_TRUE(m_other->WaitForKeyboardFocus()) << "the other window never got focus";
    }

    void FocusHost() {
        ASSERT_TRUE(m_sway.Command(std::string("[app_id=\"") + kHostAppId + "\"] focus"));
        Sync();
    }

    CSwayCompositor m_sway;
    CHostWindow m_host;
    CInjector m_injector;
    std::unique_ptr<CHostWindow> m_other;
};

} // namespace frameinput::testing
