#include "uinput_device.h"

#include <cstring>

namespace frameinput::testing {

std::unique_ptr<CUinputDevice> CUinputDevice::Create(Kind kind, const std::string &name,
                                                     std::string *error) {
    libevdev *description = libevdev_new();
    libevdev_set_name(description, name.c_str());
    libevdev_enable_event_type(description, EV_KEY);
    if (kind == Kind::Keyboard) {
        // Every key below KEY_MICMUTE, as a full keyboard reports them.
        for (unsigned int code = KEY_ESC; code < KEY_MICMUTE; ++code) {
            libevdev_enable_event_code(description, EV_KEY, code, nullptr);
        }
    } else {
        for (unsigned int code = BTN_LEFT; code <= BTN_TASK; ++code) {
            libevdev_enable_event_code(description, EV_KEY, code, nullptr);
        }
        libevdev_enable_event_type(description, EV_REL);
        for (unsigned int code : {REL_X, REL_Y, REL_WHEEL}) {
            libevdev_enable_event_code(description, EV_REL, code, nullptr);
        }
        if (kind == Kind::HiResMouse) {
            libevdev_enable_event_code(description, EV_REL, REL_WHEEL_HI_RES, nullptr);
        }
    }
    libevdev_uinput *device = nullptr;
    const int status =
        libevdev_uinput_create_from_device(description, LIBEVDEV_UINPUT_OPEN_MANAGED, &device);
    if (status != 0) {
        *error = std::string("uinput: ") + std::strerror(-status);
        libevdev_free(description);
        return nullptr;
    }
    return std::unique_ptr<CUinputDevice>(new CUinputDevice(description, device, kind));
}

CUinputDevice::~CUinputDevice() {
    libevdev_uinput_destroy(m_device);
    libevdev_free(m_description);
}

std::string CUinputDevice::Node() const {
    const char *node = libevdev_uinput_get_devnode(m_device);
    return node != nullptr ? node : "";
}

void CUinputDevice::Turn(int notches) {
    if (m_kind == Kind::HiResMouse) {
        Frame({{EV_REL, REL_WHEEL, notches}, {EV_REL, REL_WHEEL_HI_RES, notches * 120}});
    } else {
        Frame({{EV_REL, REL_WHEEL, notches}});
    }
}

void CUinputDevice::Frame(std::initializer_list<Event> events) {
    for (const Event &event : events) {
        libevdev_uinput_write_event(m_device, event.type, event.code, event.value);
    }
    libevdev_uinput_write_event(m_device, EV_SYN, SYN_REPORT, 0);
}

} // namespace frameinput::testing
