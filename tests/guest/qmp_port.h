// QEMU's USB keyboard, mouse and tablet driven from inside the guest: QMP input events written to
// the virtio port that the guest runner relays to QEMU's monitor on the host.
#pragma once

#include <cstdint>
#include <string>

namespace frameinput::testing {

class CQmpPort {
public:
    CQmpPort() = default;
    ~CQmpPort();
    CQmpPort(const CQmpPort &) = delete;
    CQmpPort &operator=(const CQmpPort &) = delete;

    // Opens the port named by FRAMEINPUT_GUEST_QMP; false, with the reason, where there is none.
    bool Open(std::string *reason);

    // Keys by Linux evdev code (those QmpKeyName knows), buttons by Linux code (BTN_...).
    // Around a button's change the guest is left 120 ms: under TCG a press and a release sent
    // closer reach the guest closer still, and libinput's debounce merges them.
    void Key(uint32_t evdevCode, bool down);
    void Button(uint32_t buttonCode, bool down);
    void MoveBy(int dx, int dy);
    // Whole notches, positive away from the user.
    void Scroll(int notches);
    // The tablet's axes, 0 to 32767.
    void MoveTo(int x, int y);

private:
    // One input-send-event with these events (a JSON array's items); false where QEMU refused.
    bool SendEvents(const std::string &events);

    int m_descriptor = -1;
};

// QMP's name of an evdev key code ("a", "shift", ...), or null where the fixture maps none.
const char *QmpKeyName(uint32_t evdevCode);

} // namespace frameinput::testing
