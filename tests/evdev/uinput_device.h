// A keyboard or mouse made through uinput, as the kernel's own device: what it writes reaches
// every reader of its event node before the write returns, and destroying it unplugs it.
#pragma once

#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace frameinput::testing {

class CUinputDevice {
public:
    enum class Kind { Keyboard, Mouse, HiResMouse };

    // Null, with why in `error`, where uinput cannot make it (no /dev/uinput, no permission).
    static std::unique_ptr<CUinputDevice> Create(Kind kind, const std::string &name,
                                                 std::string *error);
    ~CUinputDevice();
    CUinputDevice(const CUinputDevice &) = delete;
    CUinputDevice &operator=(const CUinputDevice &) = delete;

    // The event node, /dev/input/eventN.
    std::string Node() const;

    // Each call is one frame, ended by SYN_REPORT.
    void Press(unsigned int code) { Frame({{EV_KEY, code, 1}}); }
    void Release(unsigned int code) { Frame({{EV_KEY, code, 0}}); }
    void Move(int dx, int dy) { Frame({{EV_REL, REL_X, dx}, {EV_REL, REL_Y, dy}}); }
    // Whole notches: on a hi-res mouse with the REL_WHEEL_HI_RES value of 120 each beside them,
    // as the kernel sends them.
    void Turn(int notches);
    // Part of a notch on a hi-res mouse, in 120ths, with no REL_WHEEL.
    void TurnFinely(int amount) { Frame({{EV_REL, REL_WHEEL_HI_RES, amount}}); }

    struct Event {
        unsigned int type;
        unsigned int code;
        int value;
    };
    void Frame(std::initializer_list<Event> events);

private:
    CUinputDevice(libevdev *description, libevdev_uinput *device, Kind kind)
        : m_description(description), m_device(device), m_kind(kind) {}

    libevdev *m_description;
    libevdev_uinput *m_device;
    Kind m_kind;
};

} // namespace frameinput::testing
