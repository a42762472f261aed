// A second reader of a client's keyboard, on that client's own connection with a queue of the
// test's own: it sees the keys that reach the client's focused window, whatever the client does.
#pragma once

#include <cstdint>

struct wl_display;
struct wl_event_queue;
struct wl_keyboard;
struct wl_registry;
struct wl_seat;

namespace frameinput::testing {

class CKeyWitness {
public:
    CKeyWitness() = default;
    ~CKeyWitness();
    CKeyWitness(const CKeyWitness &) = delete;
    CKeyWitness &operator=(const CKeyWitness &) = delete;

    // Reads `display`, which stays the client's; false if its seat has no keyboard.
    bool Open(wl_display *display);
    // Waits until one of the client's surfaces has the keyboard focus.
    bool WaitForFocus();
    // The key releases seen so far, and a wait until `evdevCode` is released after the first
    // `releasesBefore` of them.
    int Releases() const { return m_releases; }
    bool WaitForRelease(uint32_t evdevCode, int releasesBefore);

private:
    struct SListeners;
    template <class TDone> bool DispatchUntil(TDone done);

    wl_display *m_display = nullptr;
    wl_event_queue *m_queue = nullptr;
    wl_display *m_wrapper = nullptr;
    wl_registry *m_registry = nullptr;
    wl_seat *m_seat = nullptr;
    wl_keyboard *m_keyboard = nullptr;
    bool m_focused = false;
    uint32_t m_lastReleased = 0;
    int m_releases = 0;
};

} // namespace frameinput::testing
