// The listeners of the library's Wayland objects: each event is handed to the connection, which
// reports it. libwayland calls every listener slot that the bound version can send, so each one
// is filled in, those the library has no use for with a function that does nothing.
#include <unistd.h>

#include "pointer-constraints-unstable-v1-client.h"
#include "relative-pointer-unstable-v1-client.h"
#include "wayland_listeners.h"

namespace frameinput::platform::wayland {

namespace {

CConnection &Of(void *data) { return *static_cast<CConnection *>(data); }

void RegistryGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface,
                    uint32_t version) {
    Of(data).GlobalAdded(registry, name, interface, version);
}

// A seat that goes away takes its devices' events with it; its objects stay inert until released.
void RegistryGlobalRemove(void *, wl_registry *, uint32_t) {}

void SeatCapabilities(void *data, wl_seat *, uint32_t capabilities) {
    Of(data).CapabilitiesChanged(capabilities);
}

void SeatName(void *, wl_seat *, const char *) {}

// The keymap is the host's business; its descriptor must still be closed, or every keyboard
// made (one at each regained capability) would leak one.
void KeyboardKeymap(void *, wl_keyboard *, uint32_t, int32_t fd, uint32_t) { close(fd); }

void KeyboardEnter(void *data, wl_keyboard *, uint32_t, wl_surface *surface, wl_array *keys) {
    Of(data).KeyboardEntered(surface, keys);
}

void KeyboardLeave(void *data, wl_keyboard *, uint32_t, wl_surface *surface) {
    Of(data).KeyboardLeft(surface);
}

void KeyboardKey(void *data, wl_keyboard *, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    Of(data).ReportKey(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
}

// DirectInput reports keys, not what the modifiers make of them; repeats are the library's own.
void KeyboardModifiers(void *, wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void KeyboardRepeatInfo(void *, wl_keyboard *, int32_t, int32_t) {}

void PointerEnter(void *data, wl_pointer *, uint32_t serial, wl_surface *surface, wl_fixed_t x,
                  wl_fixed_t y) {
    Of(data).PointerEntered(surface, serial, x, y);
}

void PointerLeave(void *data, wl_pointer *, uint32_t, wl_surface *surface) {
    Of(data).PointerLeft(surface);
}

void PointerMotion(void *data, wl_pointer *, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    Of(data).PointerMoved(x, y);
}

void PointerButton(void *data, wl_pointer *, uint32_t, uint32_t, uint32_t button, uint32_t state) {
    Of(data).ReportButton(button, state == WL_POINTER_BUTTON_STATE_PRESSED);
}

// The continuous value would count a notch twice beside the discrete one; a source with no
// notches (a touchpad) turns no wheel.
void PointerAxis(void *, wl_pointer *, uint32_t, uint32_t, wl_fixed_t) {}
void PointerFrame(void *, wl_pointer *) {}
void PointerAxisSource(void *, wl_pointer *, uint32_t) {}
void PointerAxisStop(void *, wl_pointer *, uint32_t, uint32_t) {}

// Wayland's positive vertical axis is towards the user; DirectInput's wheel is positive away.
void PointerAxisDiscrete(void *data, wl_pointer *, uint32_t axis, int32_t discrete) {
    if (axis == WL_POINTER_AXIS_VERTICAL_SCROLL) {
        Of(data).ReportWheel(-discrete * emulated::kWheelNotch);
    }
}

void PointerAxisValue120(void *data, wl_pointer *, uint32_t axis, int32_t value120) {
    if (axis == WL_POINTER_AXIS_VERTICAL_SCROLL) {
        Of(data).ReportWheel(-value120);
    }
}

// The unaccelerated deltas: DirectInput's mouse reports the device's own counts.
void RelativeMotion(void *data, zwp_relative_pointer_v1 *, uint32_t, uint32_t, wl_fixed_t,
                    wl_fixed_t, wl_fixed_t dxUnaccelerated, wl_fixed_t dyUnaccelerated) {
    Of(data).ReportMotion(dxUnaccelerated, dyUnaccelerated);
}

// Motion keeps coming through the relative pointer whether locked or not.
void LockedPointerLocked(void *, zwp_locked_pointer_v1 *) {}
void LockedPointerUnlocked(void *, zwp_locked_pointer_v1 *) {}

} // namespace

const wl_registry_listener kRegistryListener = {RegistryGlobal, RegistryGlobalRemove};
const wl_seat_listener kSeatListener = {SeatCapabilities, SeatName};
const wl_keyboard_listener kKeyboardListener = {KeyboardKeymap,    KeyboardEnter,
                                                KeyboardLeave,     KeyboardKey,
                                                KeyboardModifiers, KeyboardRepeatInfo};
const wl_pointer_listener kPointerListener = {
    PointerEnter, PointerLeave,      PointerMotion,   PointerButton,       PointerAxis,
    PointerFrame, PointerAxisSource, PointerAxisStop, PointerAxisDiscrete, PointerAxisValue120};
const zwp_relative_pointer_v1_listener kRelativePointerListener = {RelativeMotion};
const zwp_locked_pointer_v1_listener kLockedPointerListener = {LockedPointerLocked,
                                                               LockedPointerUnlocked};

} // namespace frameinput::platform::wayland
