// The events the dispatchers read, and where in each they find the arguments they read.
//
// A dispatcher gets an event as its opcode and an array of decoded arguments, so it depends on
// the protocols' own numbering: events in the order a protocol declares them (the client headers
// number only the requests), arguments in the order of the event's signature. Every argument a
// dispatcher reads is listed in kReadArguments, and tests/wayland_protocol checks each entry
// against the interface's own event table, so that a protocol file that renumbers or changes them
// fails the tests instead of misreading events.
#pragma once

#include <cstdint>

#include <wayland-client.h>

#include "relative-pointer-unstable-v1-client.h"

namespace frameinput::platform::wayland {

enum KeyboardEvent : uint32_t {
    kKeyboardKeymap,
    kKeyboardEnter,
    kKeyboardLeave,
    kKeyboardKey,
    kKeyboardModifiers,
    kKeyboardRepeatInfo,
};

enum PointerEvent : uint32_t {
    kPointerEnter,
    kPointerLeave,
    kPointerMotion,
    kPointerButton,
    kPointerAxis,
    kPointerFrame,
    kPointerAxisSource,
    kPointerAxisStop,
    kPointerAxisDiscrete,
    kPointerAxisValue120,
};

enum RelativePointerEvent : uint32_t {
    kRelativeMotion,
};

// keymap(format, fd, size)
constexpr int kKeymapDescriptor = 1;
// enter(serial, surface, keys) and leave(serial, surface)
constexpr int kKeyboardEnterSurface = 1;
constexpr int kKeyboardEnterKeys = 2;
constexpr int kKeyboardLeaveSurface = 1;
// key(serial, time, key, state)
constexpr int kKeyCode = 2;
constexpr int kKeyState = 3;
// enter(serial, surface, surface_x, surface_y) and leave(serial, surface)
constexpr int kPointerEnterSerial = 0;
constexpr int kPointerEnterSurface = 1;
constexpr int kPointerEnterX = 2;
constexpr int kPointerEnterY = 3;
constexpr int kPointerLeaveSurface = 1;
// motion(time, surface_x, surface_y)
constexpr int kMotionX = 1;
constexpr int kMotionY = 2;
// button(serial, time, button, state)
constexpr int kButtonCode = 2;
constexpr int kButtonState = 3;
// axis(time, axis, value), axis_discrete(axis, discrete) and axis_value120(axis, value120)
constexpr int kAxisAxis = 1;
constexpr int kAxisValue = 2;
constexpr int kAxisDiscreteAxis = 0;
constexpr int kAxisDiscreteSteps = 1;
constexpr int kAxisValue120Axis = 0;
constexpr int kAxisValue120Amount = 1;
// relative_motion(utime_hi, utime_lo, dx, dy, dx_unaccel, dy_unaccel)
constexpr int kRelativeDxUnaccelerated = 4;
constexpr int kRelativeDyUnaccelerated = 5;

// An argument a dispatcher reads: the event by its interface and opcode, the name and the
// argument types (the signature without the versions) the protocol gives that event, then the
// argument's position and the type it is read as.
struct ReadArgument {
    const wl_interface *interface;
    uint32_t opcode;
    const char *event;
    const char *signature;
    int position;
    char type;
};

// The position of an event's one entry where the dispatcher reads none of its arguments.
constexpr int kNoArgument = -1;

constexpr ReadArgument kReadArguments[] = {
    {&wl_keyboard_interface, kKeyboardKeymap, "keymap", "uhu", kKeymapDescriptor, 'h'},
    {&wl_keyboard_interface, kKeyboardEnter, "enter", "uoa", kKeyboardEnterSurface, 'o'},
    {&wl_keyboard_interface, kKeyboardEnter, "enter", "uoa", kKeyboardEnterKeys, 'a'},
    {&wl_keyboard_interface, kKeyboardLeave, "leave", "uo", kKeyboardLeaveSurface, 'o'},
    {&wl_keyboard_interface, kKeyboardKey, "key", "uuuu", kKeyCode, 'u'},
    {&wl_keyboard_interface, kKeyboardKey, "key", "uuuu", kKeyState, 'u'},
    {&wl_pointer_interface, kPointerEnter, "enter", "uoff", kPointerEnterSerial, 'u'},
    {&wl_pointer_interface, kPointerEnter, "enter", "uoff", kPointerEnterSurface, 'o'},
    {&wl_pointer_interface, kPointerEnter, "enter", "uoff", kPointerEnterX, 'f'},
    {&wl_pointer_interface, kPointerEnter, "enter", "uoff", kPointerEnterY, 'f'},
    {&wl_pointer_interface, kPointerLeave, "leave", "uo", kPointerLeaveSurface, 'o'},
    {&wl_pointer_interface, kPointerMotion, "motion", "uff", kMotionX, 'f'},
    {&wl_pointer_interface, kPointerMotion, "motion", "uff", kMotionY, 'f'},
    {&wl_pointer_interface, kPointerButton, "button", "uuuu", kButtonCode, 'u'},
    {&wl_pointer_interface, kPointerButton, "button", "uuuu", kButtonState, 'u'},
    {&wl_pointer_interface, kPointerAxis, "axis", "uuf", kAxisAxis, 'u'},
    {&wl_pointer_interface, kPointerAxis, "axis", "uuf", kAxisValue, 'f'},
    {&wl_pointer_interface, kPointerFrame, "frame", "", kNoArgument, '\0'},
    {&wl_pointer_interface, kPointerAxisDiscrete, "axis_discrete", "ui", kAxisDiscreteAxis, 'u'},
    {&wl_pointer_interface, kPointerAxisDiscrete, "axis_discrete", "ui", kAxisDiscreteSteps, 'i'},
    {&wl_pointer_interface, kPointerAxisValue120, "axis_value120", "ui", kAxisValue120Axis, 'u'},
    {&wl_pointer_interface, kPointerAxisValue120, "axis_value120", "ui", kAxisValue120Amount, 'i'},
    {&zwp_relative_pointer_v1_interface, kRelativeMotion, "relative_motion", "uuffff",
     kRelativeDxUnaccelerated, 'f'},
    {&zwp_relative_pointer_v1_interface, kRelativeMotion, "relative_motion", "uuffff",
     kRelativeDyUnaccelerated, 'f'},
};

} // namespace frameinput::platform::wayland
