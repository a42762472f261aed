// Names of the DirectInput key codes and of the mouse buttons, as the monitor prints them.
#pragma once

#include <cstdint>

namespace monitor {

// The DIK_ name without its prefix ("LSHIFT" for 0x2A), or null for a code with no key.
const char *KeyName(uint8_t code);

// "LEFT", "RIGHT", "MIDDLE", "BACK" for buttons 0 to 3, "BUTTON4" to "BUTTON7" beyond.
const char *ButtonName(int button);

} // namespace monitor
