// What no Wayland compositor lets a client do, for the fixtures of every compositor.
#pragma once

#include "e2e/server_fixture.h"

namespace frameinput::testing {

inline constexpr Lack kNoBackgroundInput = {
    Capability::BackgroundInput,
    "a Wayland compositor sends input only to the client with the focus"};
inline constexpr Lack kNoKeyboardHold = {
    Capability::KeyboardHold, "no Wayland protocol lets a client hold the keyboard against others"};
inline constexpr Lack kNoRivalHold = {
    Capability::RivalHold, "no Wayland client can hold a device against the one with the focus"};

} // namespace frameinput::testing
