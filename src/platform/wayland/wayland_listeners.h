// How the events of the library's own Wayland objects reach the CWaylandWindowSystem, which is each
// one's data.
#pragma once

#include "wayland_window_system.h"

struct zwp_locked_pointer_v1_listener;

namespace frameinput::platform::wayland {

// The objects that are set up once or change rarely listen the usual way.
extern const wl_registry_listener kRegistryListener;
extern const wl_seat_listener kSeatListener;
extern const zwp_locked_pointer_v1_listener kLockedPointerListener;

// The keyboard, the pointer and the relative pointer carry every key and motion. They get a
// dispatcher in place of a listener: libwayland then hands over the decoded arguments directly
// instead of building a foreign call for each event, which cost about as much as the decoding.
void DispatchKeyboard(wl_keyboard *keyboard, CWaylandWindowSystem &system);
void DispatchPointer(wl_pointer *pointer, CWaylandWindowSystem &system);
void DispatchRelativePointer(zwp_relative_pointer_v1 *relativePointer,
                             CWaylandWindowSystem &system);

} // namespace frameinput::platform::wayland
