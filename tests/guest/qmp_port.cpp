#include "qmp_port.h"

#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace frameinput::testing {

namespace {

constexpr auto kButtonSettle = std::chrono::milliseconds(120);

struct QmpKey {
    uint32_t evdevCode;
    const char *name;
};

constexpr QmpKey kQmpKeys[] = {
    {KEY_ESC, "esc"},
    {KEY_1, "1"},
    {KEY_2, "2"},
    {KEY_3, "3"},
    {KEY_4, "4"},
    {KEY_5, "5"},
    {KEY_6, "6"},
    {KEY_7, "7"},
    {KEY_8, "8"},
    {KEY_9, "9"},
    {KEY_0, "0"},
    {KEY_Q, "q"},
    {KEY_A, "a"},
    {KEY_G, "g"},
    {KEY_LEFTSHIFT, "shift"},
    {KEY_RIGHTSHIFT, "shift_r"},
    {KEY_LEFTCTRL, "ctrl"},
    {KEY_RIGHTCTRL, "ctrl_r"},
    {KEY_RIGHTALT, "alt_r"},
    {KEY_SPACE, "spc"},
    {KEY_KPENTER, "kp_enter"},
    {KEY_F11, "f11"},
    {KEY_F12, "f12"},
    {KEY_UP, "up"},
    {KEY_DOWN, "down"},
    {KEY_LEFT, "left"},
    {KEY_RIGHT, "right"},
    {KEY_HOME, "home"},
    {KEY_DELETE, "delete"},
};

const char *QmpButtonName(uint32_t buttonCode) {
    switch (buttonCode) {
    case BTN_LEFT:
        return "left";
    case BTN_RIGHT:
        return "right";
    case BTN_MIDDLE:
        return "middle";
    case BTN_SIDE:
        return "side";
    case BTN_EXTRA:
        return "extra";
    default:
        return nullptr;
    }
}

std::string Axis(const char *type, const char *axis, int value) {
    return std::string("{\"type\":\"") + type + "\",\"data\":{\"axis\":\"" + axis +
           "\",\"value\":" + std::to_string(value) + "}}";
}

} // namespace

const char *QmpKeyName(uint32_t evdevCode) {
    for (const QmpKey &key : kQmpKeys) {
        if (key.evdevCode == evdevCode) {
            return key.name;
        }
    }
    return nullptr;
}

CQmpPort::~CQmpPort() {
    if (m_descriptor >= 0) {
        close(m_descriptor);
    }
}

bool CQmpPort::Open(std::string *reason) {
    const char *path = std::getenv("FRAMEINPUT_GUEST_QMP");
    m_descriptor = path != nullptr ? open(path, O_RDWR | O_CLOEXEC) : -1;
    if (m_descriptor < 0) {
        *reason = std::string("no QMP port (FRAMEINPUT_GUEST_QMP): ") +
                  (path != nullptr ? std::strerror(errno) : "not set");
        return false;
    }
    return true;
}

bool CQmpPort::SendEvents(const std::string &events) {
    const std::string command =
        "{\"execute\":\"input-send-event\",\"arguments\":{\"events\":[" + events + "]}}\n";
    if (write(m_descriptor, command.data(), command.size()) !=
        static_cast<ssize_t>(command.size())) {
        return false;
    }
    std::string reply;
    char byte;
    while (read(m_descriptor, &byte, 1) == 1 && byte != '\n') {
        reply += byte;
    }
    if (reply.find("\"return\"") == std::string::npos) {
        std::fprintf(stderr, "QMP refused %s: %s\n", command.c_str(), reply.c_str());
        return false;
    }
    return true;
}

void CQmpPort::Key(uint32_t evdevCode, bool down) {
    const char *name = QmpKeyName(evdevCode);
    if (name == nullptr) {
        std::fprintf(stderr, "no QMP name for key %u\n", evdevCode);
        return;
    }
    SendEvents(std::string("{\"type\":\"key\",\"data\":{\"down\":") + (down ? "true" : "false") +
               ",\"key\":{\"type\":\"qcode\",\"data\":\"" + name + "\"}}}");
}

void CQmpPort::Button(uint32_t buttonCode, bool down) {
    const char *name = QmpButtonName(buttonCode);
    if (name == nullptr) {
        return;
    }
    std::this_thread::sleep_for(kButtonSettle);
    SendEvents(std::string("{\"type\":\"btn\",\"data\":{\"down\":") + (down ? "true" : "false") +
               ",\"button\":\"" + name + "\"}}");
    std::this_thread::sleep_for(kButtonSettle);
}

void CQmpPort::MoveBy(int dx, int dy) {
    SendEvents(Axis("rel", "x", dx) + "," + Axis("rel", "y", dy));
}

void CQmpPort::Scroll(int notches) {
    const char *button = notches > 0 ? "wheel-up" : "wheel-down";
    for (int notch = 0; notch < std::abs(notches); ++notch) {
        for (const char *down : {"true", "false"}) {
            std::this_thread::sleep_for(kButtonSettle);
            SendEvents(std::string("{\"type\":\"btn\",\"data\":{\"down\":") + down +
                       ",\"button\":\"" + button + "\"}}");
        }
    }
}

void CQmpPort::MoveTo(int x, int y) { SendEvents(Axis("abs", "x", x) + "," + Axis("abs", "y", y)); }

} // namespace frameinput::testing
