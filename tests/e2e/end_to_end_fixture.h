// What the end-to-end suite needs from a real window system: a server or compositor of the test's
// own, a window for the host, and input injected from outside the library.
//
// The suite's checks are written once against this interface; each window system the libraries
// run on is one implementation of it, built with the checks into a test program of its own.
#pragma once

#include <linux/input-event-codes.h>

#include <cstdint>
#include <memory>
#include <string>

#include <frameinput/frameinput.h>

namespace frameinput::testing {

// What some servers cannot do; a check that needs one of these is not applicable where it is
// missing, and says so by name.
enum class Capability {
    // Motion by less than a whole unit.
    FractionalMotion,
    // The wheel turned by whole notches.
    WheelNotches,
    // Scrolling with no notch, as a touchpad scrolls.
    SmoothScrolling,
    // A smooth scroll's distance delivered as it was sent, to wl_fixed's last 1/256.
    ExactScrollDistance,
    // Input reaching the host while another window has the focus.
    BackgroundInput,
    // The exclusive keyboard held against every other client.
    KeyboardHold,
    // Another client holding a device, so that the library's exclusive acquire must wait.
    RivalHold,
    // The server stopped and resumed while the host runs.
    Pause,
    // The pointer stopped at the screen's edge, so that however far it moves it stays over the
    // host's window.
    PointerStopsAtEdge,
    // A pointing device with absolute axes, as a tablet or a virtual machine's pointer has.
    AbsolutePointer,
};

enum class HeldDevice { Keyboard, Mouse };

class IEndToEndFixture {
public:
    virtual ~IEndToEndFixture() = default;

    // The name a not-applicable check gives, as in "not applicable on sway".
    virtual const char *Name() const = 0;
    // Why this server cannot serve `capability`, or null where it can.
    virtual const char *Lacks(Capability capability) const = 0;

    // Starts the server and waits until it accepts clients; false, with the reason, where it is
    // missing or will not start (the test skips, or fails where components are required).
    virtual bool StartServer(std::string *reason) = 0;
    // Stops it and leaves nothing behind; the host and the injector go with it.
    virtual void StopServer() = 0;
    // Ends it at once, as a crash would, while the host's handles stay as they are.
    virtual void KillServer() = 0;
    // Stops it answering anything, and lets it go on again (see Capability::Pause).
    virtual void PauseServer() = 0;
    virtual void ResumeServer() = 0;

    // Maps the host's window, gives it the focus and the pointer, and readies the injector; false,
    // with the reason, where that fails on a running server (the test fails).
    virtual bool CreateHostWindow(std::string *reason) = 0;
    // The handles the host gives the library: for CreateInputSystem and SetCooperativeLevel.
    virtual HINSTANCE Instance() const = 0;
    virtual HWND Window() const = 0;
    // A handle of the right kind that is no window of this server.
    virtual HWND ForeignWindow() const = 0;
    // Destroys the host's window; the library still holds its handle.
    virtual void DestroyWindow() = 0;

    // Keys by Linux evdev code (KEY_...).
    virtual void PressKey(uint32_t evdevCode) = 0;
    virtual void ReleaseKey(uint32_t evdevCode) = 0;
    // Buttons by DirectInput's index: 0 left, 1 right, 2 middle, 3 and 4 the side buttons.
    virtual void PressButton(int index) = 0;
    virtual void ReleaseButton(int index) = 0;
    // Relative motion in DirectInput's sense (positive y is down); fractions only where the server
    // has Capability::FractionalMotion.
    virtual void MoveBy(double dx, double dy) = 0;
    // Whole wheel notches in DirectInput's sense: positive rolls away from the user (see
    // Capability::WheelNotches).
    virtual void Scroll(int notches) = 0;
    // An absolute pointing device moved to `x` and `y`, fractions of its axes' ranges from 0 to
    // 1, which span the screen; its first move puts it where the pointer is, at the screen's
    // centre (see Capability::AbsolutePointer).
    virtual void MoveAbsolute(double x, double y) = 0;
    // The screen's size in pixels.
    virtual int ScreenWidth() const { return 1024; }
    virtual int ScreenHeight() const { return 768; }
    // Scrolling with no notch, as a touchpad's, by `distance` in Wayland's units of
    // wl_pointer.axis: 10 is one notch's worth on the libraries' scale. Positive is away from the
    // user, as for Scroll (see Capability::SmoothScrolling).
    virtual void ScrollSmoothly(double distance) = 0;

    // A window of another client takes the focus, and the host's window takes it back; false if
    // the focus never moved.
    virtual bool FocusElsewhere() = 0;
    virtual bool FocusHost() = 0;

    // Whether the library's exclusive device holds it now: no other client can take it, and the
    // pointer does not move on the desktop. May inject input, which the caller's next read of the
    // device then drains.
    virtual bool Held(HeldDevice device) = 0;
    // Another client takes the device, and gives it back (see Capability::RivalHold); false if it
    // could not take it.
    virtual bool TakeByRival(HeldDevice device) = 0;
    virtual void ReleaseRival() = 0;

    // The host handles what is queued for its own part of the connection, as its frame would.
    virtual void DispatchHost() = 0;

    // Every event the injected input made is queued for the host's connection, where the
    // library's next update finds it; false where the server stopped answering.
    virtual bool Sync() = 0;
};

// The Linux button code (BTN_...) of DirectInput's button `index`: Linux numbers them in the same
// order (left, right, middle, side, extra), for the injectors that take Linux codes.
inline uint32_t LinuxButtonCode(int index) { return BTN_LEFT + static_cast<uint32_t>(index); }

// The fixture of this test program, defined for it by frameinput_e2e_fixture() in CMake.
std::unique_ptr<IEndToEndFixture> CreateFixture();

} // namespace frameinput::testing
