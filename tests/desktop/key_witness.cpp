#include "key_witness.h"

#include <unistd.h>

#include <cstring>

#include "dispatch_until.h"

namespace frameinput::testing {

struct CKeyWitness::SListeners {
    static CKeyWitness *Witness(void *data) { return static_cast<CKeyWitness *>(data); }

    static void Global(void *data, wl_registry *registry, uint32_t name, const char *interface,
                       uint32_t) {
        if (std::strcmp(interface, wl_seat_interface.name) == 0 &&
            Witness(data)->m_seat == nullptr) {
            Witness(data)->m_seat =
                static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        }
    }
    static void GlobalRemoved(void *, wl_registry *, uint32_t) {}
    static constexpr wl_registry_listener kRegistry = {Global, GlobalRemoved};

    static void Keymap(void *, wl_keyboard *, uint32_t, int32_t fd, uint32_t) { close(fd); }
    static void Enter(void *data, wl_keyboard *, uint32_t, wl_surface *, wl_array *) {
        Witness(data)->m_focused = true;
    }
    static void Leave(void *data, wl_keyboard *, uint32_t, wl_surface *) {
        Witness(data)->m_focused = false;
    }
    static void Key(void *data, wl_keyboard *, uint32_t, uint32_t, uint32_t key, uint32_t state) {
        CKeyWitness *witness = Witness(data);
        if (state != WL_KEYBOARD_KEY_STATE_RELEASED) {
            return;
        }
        ++witness->m_releases;
        witness->m_lastReleased = key;
    }
    static void Modifiers(void *, wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
    }
    static void RepeatInfo(void *, wl_keyboard *, int32_t, int32_t) {}
    static constexpr wl_keyboard_listener kKeyboard = {Keymap, Enter,     Leave,
                                                       Key,    Modifiers, RepeatInfo};
};

CKeyWitness::~CKeyWitness() {
    if (m_keyboard != nullptr) {
        wl_keyboard_destroy(m_keyboard);
    }
    if (m_seat != nullptr) {
        wl_seat_destroy(m_seat);
    }
    if (m_registry != nullptr) {
        wl_registry_destroy(m_registry);
    }
    if (m_wrapper != nullptr) {
        wl_proxy_wrapper_destroy(m_wrapper);
    }
    if (m_queue != nullptr) {
        wl_event_queue_destroy(m_queue);
    }
}

bool CKeyWitness::Open(wl_display *display) {
    m_display = display;
    m_queue = wl_display_create_queue(display);
    m_wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(m_wrapper), m_queue);
    m_registry = wl_display_get_registry(m_wrapper);
    wl_registry_add_listener(m_registry, &SListeners::kRegistry, this);
    if (wl_display_roundtrip_queue(display, m_queue) < 0 || m_seat == nullptr) {
        return false;
    }
    // Version 1 of the seat: no capability events needed, the keyboard is asked for at once.
    m_keyboard = wl_seat_get_keyboard(m_seat);
    wl_keyboard_add_listener(m_keyboard, &SListeners::kKeyboard, this);
    return wl_display_roundtrip_queue(display, m_queue) >= 0;
}

bool CKeyWitness::WaitForFocus() {
    return DispatchUntil([this] { return m_focused; });
}

bool CKeyWitness::WaitForRelease(uint32_t evdevCode, int releasesBefore) {
    return DispatchUntil([this, evdevCode, releasesBefore] {
        return m_releases > releasesBefore && m_lastReleased == evdevCode;
    });
}

template <class TDone> bool CKeyWitness::DispatchUntil(TDone done) {
    return frameinput::testing::DispatchUntil(m_display, m_queue, done);
}

} // namespace frameinput::testing
