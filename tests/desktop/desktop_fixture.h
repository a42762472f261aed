// The end-to-end fixture on a desktop's own compositor (GNOME's, KDE's): the compositor headless
// on a bus of its own, the host's window fullscreen and focused with the pointer over it, an
// injector of the desktop's own kind for the whole test, and the focus moved by a window of
// another client that opens and closes.
#pragma once

#include <memory>

#include "desktop_compositor.h"
#include "e2e/server_fixture.h"
#include "wayland_clients.h"

namespace frameinput::testing {

// Input injected the way a desktop allows, on a connection of its own kept for the whole test.
class IDesktopInjector {
public:
    virtual ~IDesktopInjector() = default;

    virtual bool Open(std::string *reason) = 0;
    // Keys by evdev code, buttons by Linux button code (BTN_...).
    virtual void Key(uint32_t evdevCode, bool down) = 0;
    virtual void Button(uint32_t buttonCode, bool down) = 0;
    virtual void MoveBy(double dx, double dy) = 0;
    // Whole notches on the vertical axis in Wayland's sense: positive scrolls down.
    virtual void Scroll(int32_t notches) = 0;
    // Continuous scrolling on the vertical axis with no notch (a touchpad's), in Wayland's units.
    virtual void ScrollSmoothly(double distance) = 0;
    // The pointer to the output's top left corner.
    virtual void Home() = 0;
    // Every request so far has been taken by the compositor (not always delivered: see
    // CDesktopFixture's marked sync).
    virtual bool Sync() = 0;
};

class CDesktopFixture : public CServerFixture {
public:
    bool StartServer(std::string *reason) override { return Compositor().Start(reason); }
    void StopServer() override;

    bool CreateHostWindow(std::string *reason) override;
    // The host's window alone, before the compositor has any input device: no key and no motion
    // was sent, and the pointer is where the compositor put it.
    bool CreateColdHostWindow(std::string *reason);
    HINSTANCE Instance() const override { return m_host->Instance(); }
    HWND Window() const override { return m_host->Window(); }
    HWND ForeignWindow() const override { return reinterpret_cast<HWND>(m_host->Display()); }
    void DestroyWindow() override;

    void PressKey(uint32_t evdevCode) override { Inject().Key(evdevCode, true); }
    void ReleaseKey(uint32_t evdevCode) override { Inject().Key(evdevCode, false); }
    void PressButton(int index) override;
    void ReleaseButton(int index) override;
    void MoveBy(double dx, double dy) override { Inject().MoveBy(dx, dy); }
    void Scroll(int notches) override { Inject().Scroll(-notches); }
    void ScrollSmoothly(double distance) override { Inject().ScrollSmoothly(-distance); }

    // Another client's window opens and takes the focus; closing it gives the focus back.
    bool FocusElsewhere() override;
    bool FocusHost() override;

    bool Held(HeldDevice device) override;
    bool TakeByRival(HeldDevice) override { return false; }
    void ReleaseRival() override {}

    void DispatchHost() override { m_host->DispatchPending(); }
    bool Sync() override;

    CHostWindow &Host() { return *m_host; }

protected:
    // With `markedSync`, the compositor hands input on later than it answers the injector, and a
    // sync ends when a key the library does not map has reached the focused window of the test.
    CDesktopFixture(const char *name, std::initializer_list<Lack> lacks, bool markedSync);

    virtual CDesktopCompositor &Compositor() = 0;
    virtual std::unique_ptr<IDesktopInjector> CreateInjector() = 0;

private:
    CServerProcess &Process() override { return Compositor(); }
    bool OpenHost(bool warm, std::string *reason);
    // The injector, once the compositor has taken every request the host's connection made (the
    // library's relative pointer or lock among them): the compositor reads the two connections in
    // no set order.
    IDesktopInjector &Inject();
    bool HomePointer();

    bool m_markedSync;
    bool m_hostRequestsTaken = false;
    std::unique_ptr<CHostWindow> m_host;
    std::unique_ptr<IDesktopInjector> m_injector;
    std::unique_ptr<CHostWindow> m_other;
};

} // namespace frameinput::testing
