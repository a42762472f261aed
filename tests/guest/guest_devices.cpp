#include "guest_devices.h"

#include <linux/input-event-codes.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace frameinput::testing {

namespace {

// QEMU's usb-tablet reports 0 to 32767 on both axes; the uinput tablet does the same.
constexpr int32_t kTabletMaximum = 32767;
constexpr auto kUsbSettle = std::chrono::milliseconds(250);

bool EnvironmentIs(const char *name, const char *value) {
    const char *set = std::getenv(name);
    return set != nullptr && std::strcmp(set, value) == 0;
}

int32_t TabletValue(double fraction) {
    return static_cast<int32_t>(std::lround(fraction * kTabletMaximum));
}

} // namespace

bool CGuestDevices::Create(std::string *reason) {
    m_qmpInput = EnvironmentIs("FRAMEINPUT_GUEST_INJECT", "qmp");
    m_usbTablet = EnvironmentIs("FRAMEINPUT_GUEST_TABLET", "usb");
    if ((m_qmpInput || m_usbTablet) && !m_qmp.Open(reason)) {
        return false;
    }
    const std::vector<uint16_t> buttons = {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA};
    const UinputDescription descriptions[] = {
        {"frameinput keyboard", KeyboardKeys(), {}, {}},
        {"frameinput mouse", buttons, {REL_X, REL_Y, REL_WHEEL, REL_WHEEL_HI_RES}, {}},
        {"frameinput second mouse", {BTN_LEFT, BTN_RIGHT}, {REL_X, REL_Y}, {}},
        {"frameinput tablet",
         {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE},
         {},
         {{ABS_X, 0, kTabletMaximum}, {ABS_Y, 0, kTabletMaximum}}},
        {"frameinput barrier", {static_cast<uint16_t>(kBarrierKey)}, {}, {}},
    };
    CUinputDevice *devices[] = {&m_keyboard, &m_mice[0], &m_mice[1], &m_tablet, &m_barrier};
    for (size_t index = 0; index < std::size(devices); ++index) {
        if (!devices[index]->Create(descriptions[index], reason)) {
            return false;
        }
        m_names.push_back(descriptions[index].name);
    }
    if (m_qmpInput) {
        m_names.insert(m_names.end(), {"QEMU QEMU USB Keyboard", "QEMU QEMU USB Mouse"});
    }
    if (m_usbTablet) {
        m_names.push_back("QEMU QEMU USB Tablet");
    }
    return true;
}

void CGuestDevices::Key(uint32_t evdevCode, bool down) {
    if (m_qmpInput) {
        m_qmp.Key(evdevCode, down);
        m_qmpSent = true;
        return;
    }
    m_keyboard.Send({{EV_KEY, static_cast<int32_t>(evdevCode), down ? 1 : 0}});
}

void CGuestDevices::Button(uint32_t buttonCode, bool down) {
    if (m_qmpInput) {
        m_qmp.Button(buttonCode, down);
        m_qmpSent = true;
        return;
    }
    m_mice[0].Send({{EV_KEY, static_cast<int32_t>(buttonCode), down ? 1 : 0}});
}

void CGuestDevices::MoveBy(int dx, int dy) {
    if (m_qmpInput) {
        m_qmp.MoveBy(dx, dy);
        m_qmpSent = true;
        return;
    }
    m_mice[m_nextMouse].Send({{EV_REL, REL_X, dx}, {EV_REL, REL_Y, dy}});
    m_nextMouse = (m_nextMouse + 1) % m_mice.size();
}

void CGuestDevices::Scroll(int notches) {
    if (m_qmpInput) {
        m_qmp.Scroll(notches);
        m_qmpSent = true;
        return;
    }
    const int step = notches > 0 ? 1 : -1;
    for (int notch = 0; notch < std::abs(notches); ++notch) {
        m_mice[0].Send({{EV_REL, REL_WHEEL, step}, {EV_REL, REL_WHEEL_HI_RES, 120 * step}});
    }
}

void CGuestDevices::ScrollHighResolution(int value) {
    m_mice[0].Send({{EV_REL, REL_WHEEL_HI_RES, value}});
}

void CGuestDevices::MoveAbsolute(double x, double y) {
    if (m_usbTablet) {
        m_qmp.MoveTo(TabletValue(x), TabletValue(y));
        m_qmpSent = true;
        return;
    }
    m_tablet.Send({{EV_ABS, ABS_X, TabletValue(x)}, {EV_ABS, ABS_Y, TabletValue(y)}});
}

void CGuestDevices::SendBarrier() {
    if (m_qmpSent) {
        // Several of the USB devices' polling intervals, for what QEMU has queued for them.
        std::this_thread::sleep_for(kUsbSettle);
        m_qmpSent = false;
    }
    m_barrier.Send({{EV_KEY, static_cast<int32_t>(kBarrierKey), 1}});
    m_barrier.Send({{EV_KEY, static_cast<int32_t>(kBarrierKey), 0}});
}

} // namespace frameinput::testing
