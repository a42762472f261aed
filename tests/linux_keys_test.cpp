// The names of keys.h against the codes that the Linux key table of the X11 and Wayland platforms
// gives Linux keys: a host that tests for INPUT_KEY_NUMPADENTER sees the key a person pressed.
#include <frameinput/keys.h>

#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include "platform/linux/evdev_keys.h"

namespace frameinput::testing {
namespace {

struct LinuxKey {
    const char *label;
    uint32_t evdev;
    const char *name;
};
void PrintTo(const LinuxKey &key, std::ostream *out) { *out << key.label; }

class CLinuxKeyNameTest : public ::testing::TestWithParam<LinuxKey> {};

TEST_P(CLinuxKeyNameTest, TheTableGivesTheCodeOfTheName) {
    const uint8_t code = platform::linux_keys::EvdevToKeyCode(GetParam().evdev);
    ASSERT_NE(InputKeyName(code), nullptr) << "code 0x" << std::hex << int{code};
    EXPECT_STREQ(InputKeyName(code), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CLinuxKeyNameTest,
    ::testing::Values(
        LinuxKey{"Escape", KEY_ESC, "ESCAPE"}, LinuxKey{"A", KEY_A, "A"},
        LinuxKey{"LeftShift", KEY_LEFTSHIFT, "LSHIFT"},
        LinuxKey{"KeypadEnter", KEY_KPENTER, "NUMPADENTER"},
        LinuxKey{"RightControl", KEY_RIGHTCTRL, "RCONTROL"},
        LinuxKey{"RightAlt", KEY_RIGHTALT, "RMENU"}, LinuxKey{"Up", KEY_UP, "UP"},
        LinuxKey{"PageDown", KEY_PAGEDOWN, "NEXT"}, LinuxKey{"Pause", KEY_PAUSE, "PAUSE"},
        LinuxKey{"LeftMeta", KEY_LEFTMETA, "LWIN"}, LinuxKey{"KeypadSlash", KEY_KPSLASH, "DIVIDE"},
        LinuxKey{"F12", KEY_F12, "F12"}, LinuxKey{"PreviousSong", KEY_PREVIOUSSONG, "PREVTRACK"}),
    [](const ::testing::TestParamInfo<LinuxKey> &info) { return info.param.label; });

} // namespace
} // namespace frameinput::testing
