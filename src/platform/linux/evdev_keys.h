// Linux evdev key codes to DirectInput key codes, for every backend that reads Linux input.
#pragma once

#include <cstdint>

namespace frameinput::platform::linux_keys {

// The DirectInput key code of an evdev key, or 0 for a key that DirectInput has no code for.
// Under the evdev keymap that X servers use on Linux, an X keycode is the evdev code plus 8.
uint8_t EvdevToKeyCode(uint32_t evdevCode);

} // namespace frameinput::platform::linux_keys
