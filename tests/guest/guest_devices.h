// The input devices of a guest fixture: uinput devices the fixture makes (a keyboard, two mice,
// one with a high-resolution wheel, a tablet), or QEMU's USB keyboard, mouse and tablet driven
// over QMP, chosen by the guest test's environment:
//   FRAMEINPUT_GUEST_INJECT=qmp    keys, buttons, motion and the wheel through usb-kbd and
//                                  usb-mouse (whole notches only; the keys QmpKeyName knows);
//   FRAMEINPUT_GUEST_TABLET=usb    the absolute pointer through usb-tablet.
// Beside them a barrier keyboard, whose key the fixture watches for: a window system reads the
// devices that became readable in that order, so once the barrier's key is seen, so was every
// uinput event written before it. (QEMU's USB devices are polled: the barrier waits for them
// first.)
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "qmp_port.h"
#include "uinput_device.h"

namespace frameinput::testing {

// The barrier keyboard's one key.
constexpr uint32_t kBarrierKey = 194; // KEY_F24

class CGuestDevices {
public:
    // Makes the devices; false, with the reason.
    bool Create(std::string *reason);
    // The devices the window system must list before anything is injected.
    const std::vector<std::string> &Names() const { return m_names; }
    const std::string &BarrierName() const { return m_barrier.Name(); }

    void PressKey(uint32_t evdevCode) { Key(evdevCode, true); }
    void ReleaseKey(uint32_t evdevCode) { Key(evdevCode, false); }
    // Buttons by Linux code (BTN_...).
    void PressButton(uint32_t buttonCode) { Button(buttonCode, true); }
    void ReleaseButton(uint32_t buttonCode) { Button(buttonCode, false); }
    // Whole units, taken in turn by the two mice (through QMP, by the one).
    void MoveBy(int dx, int dy);
    // Whole notches, positive away from the user: REL_WHEEL with REL_WHEEL_HI_RES.
    void Scroll(int notches);
    // Parts of a notch on the high-resolution wheel alone, 120 a notch.
    void ScrollHighResolution(int value);
    // The tablet's axes at fractions of their ranges.
    void MoveAbsolute(double x, double y);
    // Presses and releases the barrier's key.
    void SendBarrier();

private:
    void Key(uint32_t evdevCode, bool down);
    void Button(uint32_t buttonCode, bool down);

    bool m_qmpInput = false;
    bool m_usbTablet = false;
    CQmpPort m_qmp;
    CUinputDevice m_keyboard;
    std::array<CUinputDevice, 2> m_mice;
    CUinputDevice m_tablet;
    CUinputDevice m_barrier;
    size_t m_nextMouse = 0;
    bool m_qmpSent = false;
    std::vector<std::string> m_names;
};

} // namespace frameinput::testing

namespace frameinput::testing {

// A guest fixture, for the checks that drive its devices directly.
class IGuestFixture {
public:
    virtual CGuestDevices &Devices() = 0;

protected:
    ~IGuestFixture() = default;
};

} // namespace frameinput::testing
