// The end-to-end fixture on X11: an Xvfb of the test's own, the host's window on it, and input
// injected through XTest by a second client.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "e2e/server_fixture.h"
#include "x_server.h"

namespace frameinput::testing {

class CXvfbFixture : public CServerFixture {
public:
    CXvfbFixture();

    bool StartServer(std::string *reason) override;
    void StopServer() override;

    bool CreateHostWindow(std::string *reason) override;
    // X ignores the instance; any handle serves.
    HINSTANCE Instance() const override { return reinterpret_cast<HINSTANCE>(1); }
    HWND Window() const override { return AsWindowHandle(m_window); }
    // An id no client of this server has made.
    HWND ForeignWindow() const override { return AsWindowHandle(0x7FFFFF); }
    void DestroyWindow() override { m_client->DestroyWindow(m_window); }

    void PressKey(uint32_t evdevCode) override { m_client->PressKey(evdevCode); }
    void ReleaseKey(uint32_t evdevCode) override { m_client->ReleaseKey(evdevCode); }
    void PressButton(int index) override;
    void ReleaseButton(int index) override;
    void MoveBy(double dx, double dy) override;
    void Scroll(int notches) override;
    // Not applicable (Capability::SmoothScrolling).
    void ScrollSmoothly(double) override {}

    bool FocusElsewhere() override;
    bool FocusHost() override;

    bool Held(HeldDevice device) override;
    bool TakeByRival(HeldDevice device) override;
    void ReleaseRival() override { Rival().Ungrab(); }

    // The host's own connection is not the library's: nothing of its waits there.
    void DispatchHost() override {}
    bool Sync() override;

    // For the checks only X11 has.
    const CXvfbServer &Server() const { return m_server; }
    CXClient &Client() { return *m_client; }
    xcb_window_t HostWindow() const { return m_window; }

protected:
    // Another X server in Xvfb's place (see CXvfbServer), with what it lacks.
    CXvfbFixture(const char *name, std::initializer_list<Lack> lacks,
                 std::vector<std::string> server);

private:
    CServerProcess &Process() override { return m_server; }

    CXClient &Rival();
    uint8_t RivalGrab(HeldDevice device);

    CXvfbServer m_server;
    std::unique_ptr<CXClient> m_client;
    std::unique_ptr<CXClient> m_rival;
    xcb_window_t m_window = XCB_NONE;
    xcb_window_t m_otherWindow = XCB_NONE;
    xcb_window_t m_rivalWindow = XCB_NONE;
};

} // namespace frameinput::testing
