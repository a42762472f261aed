// The listeners of the library's own Wayland objects; each one's data is the CConnection.
#pragma once

#include "wayland_connection.h"

struct zwp_relative_pointer_v1_listener;
struct zwp_locked_pointer_v1_listener;

namespace frameinput::platform::wayland {

extern const wl_registry_listener kRegistryListener;
extern const wl_seat_listener kSeatListener;
extern const wl_keyboard_listener kKeyboardListener;
extern const wl_pointer_listener kPointerListener;
extern const zwp_relative_pointer_v1_listener kRelativePointerListener;
extern const zwp_locked_pointer_v1_listener kLockedPointerListener;

} // namespace frameinput::platform::wayland
