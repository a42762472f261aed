// The events of the library's Wayland objects, each handed to the window system, which reports it.
// libwayland calls every listener slot that the bound version can send, so each listener is
// filled in, those the library has no use for with a function that does nothing; a dispatcher
// simply passes over the events it has no use for.
#include <unistd.h>

#include "pointer-constraints-unstable-v1-client.h"
#include "relative-pointer-unstable-v1-client.h"
#include "wayland_events.h"
#include "wayland_listeners.h"

namespace frameinput::platform::wayland {

namespace {

CWaylandWindowSystem &SystemOf(void *data) { return *static_cast<CWaylandWindowSystem *>(data); }

// A dispatcher's data comes back const; it is the window system given to it, never a constant.
CWaylandWindowSystem &SystemOf(const void *data) { return SystemOf(const_cast<void *>(data)); }

wl_surface *SurfaceArgument(const wl_argument &argument) {
    return reinterpret_cast<wl_surface *>(argument.o);
}

void RegistryGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface,
                    uint32_t version) {
    SystemOf(data).GlobalAdded(registry, name, interface, version);
}

// A seat that goes away takes its devices' events with it; its objects stay inert until released.
void RegistryGlobalRemove(void *, wl_registry *, uint32_t) {}

void SeatCapabilities(void *data, wl_seat *, uint32_t capabilities) {
    SystemOf(data).CapabilitiesChanged(capabilities);
}

void SeatName(void *, wl_seat *, const char *) {}

// Modifiers and repeat information are left alone: DirectInput reports keys, not what the
// modifiers make of them, and repeats are the library's own.
int KeyboardDispatcher(const void *data, void *, uint32_t opcode, const wl_message *,
                       wl_argument *arguments) {
    switch (opcode) {
    case kKeyboardKeymap:
        // The keymap is the host's business; its descriptor must still be closed, or every
        // keyboard made (one at each regained capability) would leak one.
        close(arguments[kKeymapDescriptor].h);
        break;
    case kKeyboardEnter:
        SystemOf(data).KeyboardEntered(SurfaceArgument(arguments[kKeyboardEnterSurface]),
                                       arguments[kKeyboardEnterKeys].a);
        break;
    case kKeyboardLeave:
        SystemOf(data).KeyboardLeft(SurfaceArgument(arguments[kKeyboardLeaveSurface]));
        break;
    case kKeyboardKey:
        SystemOf(data).ReportKey(arguments[kKeyCode].u,
                                 arguments[kKeyState].u == WL_KEYBOARD_KEY_STATE_PRESSED);
        break;
    default:
        break;
    }
    return 0;
}

// Only the vertical axis turns DirectInput's wheel; horizontal scrolling has no axis of its own.
int PointerDispatcher(const void *data, void *, uint32_t opcode, const wl_message *,
                      wl_argument *arguments) {
    switch (opcode) {
    case kPointerEnter:
        SystemOf(data).PointerEntered(SurfaceArgument(arguments[kPointerEnterSurface]),
                                      arguments[kPointerEnterSerial].u, arguments[kPointerEnterX].f,
                                      arguments[kPointerEnterY].f);
        break;
    case kPointerLeave:
        SystemOf(data).PointerLeft(SurfaceArgument(arguments[kPointerLeaveSurface]));
        break;
    case kPointerMotion:
        SystemOf(data).PointerMoved(arguments[kMotionX].f, arguments[kMotionY].f);
        break;
    case kPointerButton:
        SystemOf(data).ReportButton(arguments[kButtonCode].u,
                                    arguments[kButtonState].u == WL_POINTER_BUTTON_STATE_PRESSED);
        break;
    case kPointerAxis:
        if (arguments[kAxisAxis].u == WL_POINTER_AXIS_VERTICAL_SCROLL) {
            SystemOf(data).ReportScroll(arguments[kAxisValue].f);
        }
        break;
    case kPointerFrame:
        SystemOf(data).PointerFrameEnded();
        break;
    case kPointerAxisDiscrete:
        if (arguments[kAxisDiscreteAxis].u == WL_POINTER_AXIS_VERTICAL_SCROLL) {
            SystemOf(data).ReportNotches(arguments[kAxisDiscreteSteps].i * emulated::kWheelNotch);
        }
        break;
    case kPointerAxisValue120:
        if (arguments[kAxisValue120Axis].u == WL_POINTER_AXIS_VERTICAL_SCROLL) {
            SystemOf(data).ReportNotches(arguments[kAxisValue120Amount].i);
        }
        break;
    default:
        break;
    }
    return 0;
}

// The unaccelerated deltas: DirectInput's mouse reports the
// device's own counts.
int RelativePointerDispatcher(const void *data, void *, uint32_t opcode, const wl_message *,
                              wl_argument *arguments) {
    if (opcode == kRelativeMotion) {
        SystemOf(data).ReportMotion(arguments[kRelativeDxUnaccelerated].f,
                                    arguments[kRelativeDyUnaccelerated].f);
    }
    return 0;
}

// Motion keeps coming through the relative pointer whether locked or not.
void LockedPointerLocked(void *, zwp_locked_pointer_v1 *) {}
void LockedPointerUnlocked(void *, zwp_locked_pointer_v1 *) {}

template <class Object>
void AddDispatcher(Object *object, wl_dispatcher_func_t dispatcher, CWaylandWindowSystem &system) {
    wl_proxy_add_dispatcher(reinterpret_cast<wl_proxy *>(object), dispatcher, &system, &system);
}

} // namespace

const wl_registry_listener kRegistryListener = {RegistryGlobal, RegistryGlobalRemove};
const wl_seat_listener kSeatListener = {SeatCapabilities, SeatName};
const zwp_locked_pointer_v1_listener kLockedPointerListener = {LockedPointerLocked,
                                                               LockedPointerUnlocked};

void DispatchKeyboard(wl_keyboard *keyboard, CWaylandWindowSystem &system) {
    AddDispatcher(keyboard, KeyboardDispatcher, system);
}

void DispatchPointer(wl_pointer *pointer, CWaylandWindowSystem &system) {
    AddDispatcher(pointer, PointerDispatcher, system);
}

void DispatchRelativePointer(zwp_relative_pointer_v1 *relativePointer,
                             CWaylandWindowSystem &system) {
    AddDispatcher(relativePointer, RelativePointerDispatcher, system);
}

} // namespace frameinput::platform::wayland
