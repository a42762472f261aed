// The end-to-end fixture under Xwayland: a headless sway of the test's own with its X server, the
// host's window an X window on it, and input injected on the Wayland side, as a player's desktop
// would deliver it to an X11 game.
#pragma once

#include <sys/types.h>

#include <memory>

#include "injected_fixture.h"
#include "sway_compositor.h"
#include "x_server.h"

namespace frameinput::testing {

class CXwaylandFixture : public CInjectedFixture {
public:
    CXwaylandFixture();
    ~CXwaylandFixture() override;

    bool StartServer(std::string *reason) override;
    void StopServer() override;
    // Xwayland is sway's child, not the test's: it goes with sway, and is waited for here.
    void KillServer() override;
    // The library speaks to Xwayland, which answers whatever sway does: both stop.
    void PauseServer() override;
    void ResumeServer() override;

    bool CreateHostWindow(std::string *reason) override;
    // X ignores the instance; any handle serves.
    HINSTANCE Instance() const override { return reinterpret_cast<HINSTANCE>(1); }
    HWND Window() const override { return AsWindowHandle(m_window); }
    // An id no client of this server has made.
    HWND ForeignWindow() const override { return AsWindowHandle(0x7FFFFF); }
    void DestroyWindow() override;

    // The other window is a native Wayland toplevel, which takes the focus as it maps; sway's
    // focus command brings it back to the X window.
    bool FocusElsewhere() override;
    bool FocusHost() override;

    bool Held(HeldDevice device) override;
    bool TakeByRival(HeldDevice device) override;
    void ReleaseRival() override { Rival().Ungrab(); }

    // The host's X connection is not the library's: nothing of its waits there.
    void DispatchHost() override {}
    bool Sync() override;

private:
    CServerProcess &Process() override { return m_sway; }

    // Lets clients of the test's user in: Xwayland admits only its own user's.
    bool AdmitTestUser(std::string *reason);
    // Waits until the host's window has, or has lost, the X focus, as the X clients see it.
    bool WaitForXFocus(bool focused);
    // Whether a raw press and release of the marker key reached the host's X connection.
    bool WaitForMarker();
    CXClient &Rival();
    uint8_t RivalGrab(HeldDevice device);

    CSwayCompositor m_sway{true};
    // Xwayland's process (found by its display once a client made sway start it); its pid
    // descriptor tells when it is gone.
    pid_t m_xwayland = -1;
    int m_xwaylandDescriptor = -1;
    std::unique_ptr<CXClient> m_client;
    std::unique_ptr<CXClient> m_rival;
    std::unique_ptr<CHostWindow> m_other;
    xcb_window_t m_window = XCB_NONE;
    bool m_hostFocused = false;
};

} // namespace frameinput::testing
