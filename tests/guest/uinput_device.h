// Kernel input devices made through /dev/uinput, which exists inside the test guest: evdev devices
// that the window system reads through udev and libinput as it reads real ones.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace frameinput::testing {

struct AbsoluteAxis {
    uint16_t code;
    int32_t minimum;
    int32_t maximum;
};

// What a device has: its name, and its key (buttons too), relative and absolute codes.
struct UinputDescription {
    std::string name;
    std::vector<uint16_t> keys;
    std::vector<uint16_t> relativeAxes;
    std::vector<AbsoluteAxis> absoluteAxes;
};

class CUinputDevice {
public:
    CUinputDevice() = default;
    ~CUinputDevice();
    CUinputDevice(const CUinputDevice &) = delete;
    CUinputDevice &operator=(const CUinputDevice &) = delete;

    // Makes the device; false, with the reason, where there is no uinput.
    bool Create(const UinputDescription &description, std::string *reason);
    const std::string &Name() const { return m_name; }

    // One frame: the events, then SYN_REPORT, written at once.
    void Send(std::initializer_list<std::array<int32_t, 3>> events);

private:
    int m_descriptor = -1;
    std::string m_name;
};

// Every key code a keyboard device has: those of X's keycodes, 8 to 255, minus 8.
std::vector<uint16_t> KeyboardKeys();

} // namespace frameinput::testing
