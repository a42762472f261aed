// The key and button names of keys.h, looked up both ways.
#include <frameinput/keys.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Every code that has a name comes back from its name, and every name is DirectInput's set: 144
// codes of the 256 carry one.
TEST(KeyNamesTest, EveryNamedCodeComesBackFromItsName) {
    int named = 0;
    for (int code = 0; code < 256; ++code) {
        const char *name = InputKeyName(static_cast<uint8_t>(code));
        if (name == nullptr) {
            continue;
        }
        ++named;
        EXPECT_EQ(InputKeyFromName(name), code) << name;
    }
    EXPECT_EQ(named, 144);
    EXPECT_EQ(InputKeyName(0), nullptr) << "0 is no key";
}

struct NamedKey {
    const char *label;
    int code;
    const char *name;
};
void PrintTo(const NamedKey &key, std::ostream *out) { *out << key.label; }

class KeyConstantTest : public ::testing::TestWithParam<NamedKey> {};

// The constants a host writes and the names it reads agree, for the main keys and for the second
// names DirectInput gives some of them (a second name resolves, but a code prints its first).
TEST_P(KeyConstantTest, ConstantAndNameAgree) {
    EXPECT_EQ(InputKeyFromName(GetParam().name), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyConstantTest,
    ::testing::Values(NamedKey{"Escape", INPUT_KEY_ESCAPE, "ESCAPE"},
                      NamedKey{"A", INPUT_KEY_A, "A"}, NamedKey{"Digit0", INPUT_KEY_0, "0"},
                      NamedKey{"LeftShift", INPUT_KEY_LSHIFT, "LSHIFT"},
                      NamedKey{"KeypadEnter", INPUT_KEY_NUMPADENTER, "NUMPADENTER"},
                      NamedKey{"RightControl", INPUT_KEY_RCONTROL, "RCONTROL"},
                      NamedKey{"Pause", INPUT_KEY_PAUSE, "PAUSE"},
                      NamedKey{"MediaSelect", INPUT_KEY_MEDIASELECT, "MEDIASELECT"},
                      NamedKey{"LeftAlt", INPUT_KEY_LALT, "LALT"},
                      NamedKey{"PageDown", INPUT_KEY_PGDN, "PGDN"},
                      NamedKey{"Circumflex", INPUT_KEY_CIRCUMFLEX, "CIRCUMFLEX"}),
    [](const ::testing::TestParamInfo<NamedKey> &info) { return info.param.label; });

TEST(KeyNamesTest, ASecondNamePrintsAsTheFirst) {
    EXPECT_STREQ(InputKeyName(INPUT_KEY_LALT), "LMENU");
    EXPECT_STREQ(InputKeyName(INPUT_KEY_BACKSPACE), "BACK");
}

TEST(KeyNamesTest, WhatIsNoNameGivesNoKey) {
    for (const char *name : {"", "lshift", "LSHIFT ", "DIK_A", "KEY", "BUTTON4"}) {
        EXPECT_EQ(InputKeyFromName(name), 0) << '"' << name << '"';
    }
    EXPECT_EQ(InputKeyFromName(nullptr), 0);
}

TEST(ButtonNamesTest, EveryButtonComesBackFromItsName) {
    for (int button = 0; button < 8; ++button) {
        ASSERT_NE(InputMouseButtonName(button), nullptr) << button;
        EXPECT_EQ(InputMouseButtonFromName(InputMouseButtonName(button)), button);
    }
    EXPECT_STREQ(InputMouseButtonName(INPUT_MOUSE_BUTTON_LEFT), "LEFT");
    EXPECT_STREQ(InputMouseButtonName(INPUT_MOUSE_BUTTON_RIGHT), "RIGHT");
    EXPECT_STREQ(InputMouseButtonName(INPUT_MOUSE_BUTTON_MIDDLE), "MIDDLE");
    EXPECT_STREQ(InputMouseButtonName(INPUT_MOUSE_BUTTON_BACK), "BACK");
    EXPECT_EQ(InputMouseButtonName(-1), nullptr);
    EXPECT_EQ(InputMouseButtonName(8), nullptr);
    EXPECT_EQ(InputMouseButtonFromName("left"), -1);
    EXPECT_EQ(InputMouseButtonFromName(nullptr), -1);
}

} // namespace
