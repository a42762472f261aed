#include "uinput_device.h"

#include <fcntl.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace frameinput::testing {

CUinputDevice::~CUinputDevice() {
    if (m_descriptor >= 0) {
        ioctl(m_descriptor, UI_DEV_DESTROY);
        close(m_descriptor);
    }
}

bool CUinputDevice::Create(const UinputDescription &description, std::string *reason) {
    m_descriptor = open("/dev/uinput", O_WRONLY | O_CLOEXEC);
    if (m_descriptor < 0) {
        *reason = std::string("no /dev/uinput: ") + std::strerror(errno);
        return false;
    }
    bool made = true;
    if (!description.keys.empty()) {
        made = made && ioctl(m_descriptor, UI_SET_EVBIT, EV_KEY) == 0;
    }
    for (uint16_t key : description.keys) {
        made = made && ioctl(m_descriptor, UI_SET_KEYBIT, key) == 0;
    }
    if (!description.relativeAxes.empty()) {
        made = made && ioctl(m_descriptor, UI_SET_EVBIT, EV_REL) == 0;
    }
    for (uint16_t axis : description.relativeAxes) {
        made = made && ioctl(m_descriptor, UI_SET_RELBIT, axis) == 0;
    }
    if (!description.absoluteAxes.empty()) {
        made = made && ioctl(m_descriptor, UI_SET_EVBIT, EV_ABS) == 0;
    }
    for (const AbsoluteAxis &axis : description.absoluteAxes) {
        uinput_abs_setup setup = {};
        setup.code = axis.code;
        setup.absinfo.minimum = axis.minimum;
        setup.absinfo.maximum = axis.maximum;
        made = made && ioctl(m_descriptor, UI_SET_ABSBIT, axis.code) == 0 &&
               ioctl(m_descriptor, UI_ABS_SETUP, &setup) == 0;
    }
    uinput_setup setup = {};
    setup.id.bustype = BUS_VIRTUAL;
    setup.id.vendor = 0x1209;
    setup.id.product = 0x0001;
    std::snprintf(setup.name, sizeof setup.name, "%s", description.name.c_str());
    made = made && ioctl(m_descriptor, UI_DEV_SETUP, &setup) == 0 &&
           ioctl(m_descriptor, UI_DEV_CREATE) == 0;
    if (!made) {
        *reason = "uinput refused " + description.name + ": " + std::strerror(errno);
        return false;
    }
    m_name = description.name;
    return true;
}

void CUinputDevice::Send(std::initializer_list<std::array<int32_t, 3>> events) {
    std::vector<input_event> frame;
    for (const auto &event : events) {
        input_event written = {};
        written.type = static_cast<uint16_t>(event[0]);
        written.code = static_cast<uint16_t>(event[1]);
        written.value = event[2];
        frame.push_back(written);
    }
    input_event report = {};
    report.type = EV_SYN;
    report.code = SYN_REPORT;
    frame.push_back(report);
    const size_t size = frame.size() * sizeof(input_event);
    if (write(m_descriptor, frame.data(), size) != static_cast<ssize_t>(size)) {
        std::perror("uinput write");
    }
}

std::vector<uint16_t> KeyboardKeys() {
    std::vector<uint16_t> keys;
    for (uint16_t key = 1; key < 248; ++key) {
        keys.push_back(key);
    }
    return keys;
}

} // namespace frameinput::testing
