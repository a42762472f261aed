// Keys and mouse input through the public interface, injected on a real X server.
#include <linux/input-event-codes.h>

#include <ostream>

#include "x11_fixture.h"

namespace frameinput::testing {
namespace {

struct KeyCase {
    const char *name;
    uint32_t evdevCode;
    int keyCode;
};
void PrintTo(const KeyCase &value, std::ostream *out) { *out << value.name; }

class X11KeyCodeTest : public X11Test, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(X11KeyCodeTest, KeyLandsOnItsDirectInputCode) {
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    m_client->PressKey(GetParam().evdevCode);
    m_client->Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{GetParam().keyCode});
    m_client->ReleaseKey(GetParam().evdevCode);
    m_client->Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(
    Keys, X11KeyCodeTest,
    ::testing::Values(
        KeyCase{"A", KEY_A, 0x1E}, KeyCase{"Escape", KEY_ESC, 0x01},
        KeyCase{"LeftShift", KEY_LEFTSHIFT, 0x2A}, KeyCase{"RightShift", KEY_RIGHTSHIFT, 0x36},
        KeyCase{"LeftCtrl", KEY_LEFTCTRL, 0x1D}, KeyCase{"RightCtrl", KEY_RIGHTCTRL, 0x9D},
        KeyCase{"RightAlt", KEY_RIGHTALT, 0xB8}, KeyCase{"KeypadEnter", KEY_KPENTER, 0x9C},
        KeyCase{"KeypadSlash", KEY_KPSLASH, 0xB5}, KeyCase{"KeypadDot", KEY_KPDOT, 0x53},
        KeyCase{"F11", KEY_F11, 0x57}, KeyCase{"F12", KEY_F12, 0x58}, KeyCase{"Up", KEY_UP, 0xC8},
        KeyCase{"Left", KEY_LEFT, 0xCB}, KeyCase{"Right", KEY_RIGHT, 0xCD},
        KeyCase{"Down", KEY_DOWN, 0xD0}, KeyCase{"Home", KEY_HOME, 0xC7},
        KeyCase{"PageDown", KEY_PAGEDOWN, 0xD1}, KeyCase{"Insert", KEY_INSERT, 0xD2},
        KeyCase{"Delete", KEY_DELETE, 0xD3}, KeyCase{"Pause", KEY_PAUSE, 0xC5},
        KeyCase{"PrintScreen", KEY_SYSRQ, 0xB7}, KeyCase{"LeftMeta", KEY_LEFTMETA, 0xDB},
        KeyCase{"Menu", KEY_COMPOSE, 0xDD}, KeyCase{"OEM102", KEY_102ND, 0x56}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return info.param.name; });

TEST_F(X11Test, KeyPressedAndReleasedBetweenUpdatesShowsDownThenUp) {
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    m_client->PressKey(KEY_SPACE);
    m_client->ReleaseKey(KEY_SPACE);
    m_client->Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x39});
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{});
}

TEST_F(X11Test, KeyHeldBeforeAcquireReadsDown) {
    m_client->PressKey(KEY_LEFTSHIFT);
    m_client->Sync();
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x2A});
    m_client->ReleaseKey(KEY_LEFTSHIFT);
    m_client->Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{});
}

TEST_F(X11Test, KeysGoOnlyToTheKeyboardAndMotionOnlyToTheMouse) {
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    ASSERT_EQ(AcquireMouse(), S_OK);
    m_client->PressKey(KEY_Q);
    m_client->MoveBy(5, 6);
    m_client->Sync();
    // The keyboard's read drains the mouse's events too; the mouse still gets them.
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x10});
    const MouseRead mouse = ReadMouse();
    EXPECT_EQ(mouse.result, S_OK);
    EXPECT_EQ(mouse.deltas, (std::array<int32_t, 3>{5, 6, 0}));
    m_client->ReleaseKey(KEY_Q);
}

TEST_F(X11Test, UpdatesMakeNoRoundTrip) {
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    ASSERT_EQ(AcquireMouse(), S_OK);
    m_client->PressKey(KEY_G);
    m_client->MoveBy(4, 0);
    m_client->Sync();
    KeyStates keys;
    MouseRead mouse;
    KeyStates again;
    m_server.Pause();
    const bool finished = FinishWithoutTheServer(
        [&] {
            keys = ReadKeys();
            mouse = ReadMouse();
            again = ReadKeys();
        },
        [&] { m_server.Resume(); });
    EXPECT_TRUE(finished) << "an update waited for the server";
    EXPECT_EQ(DownKeys(keys), std::vector<int>{0x22});
    EXPECT_EQ(mouse.deltas, (std::array<int32_t, 3>{4, 0, 0}));
    EXPECT_EQ(DownKeys(again), std::vector<int>{0x22});
    m_client->ReleaseKey(KEY_G);
}

TEST_F(X11Test, RelativeMotionIsSummedExactlyIncludingIdenticalDeltas) {
    ASSERT_EQ(AcquireMouse(), S_OK);
    for (int step = 0; step < 5; ++step) {
        m_client->MoveBy(3, -4);
    }
    m_client->MoveBy(-1, 2);
    m_client->Sync();
    EXPECT_EQ(ReadMouse().deltas, (std::array<int32_t, 3>{14, -18, 0}));
    EXPECT_EQ(ReadMouse().deltas, (std::array<int32_t, 3>{0, 0, 0}));
}

TEST_F(X11Test, MotionPastTheScreenEdgeIsNotClipped) {
    ASSERT_EQ(AcquireMouse(), S_OK);
    for (int step = 0; step < 4; ++step) {
        m_client->MoveBy(-2000, 1500);
    }
    m_client->Sync();
    EXPECT_EQ(ReadMouse().deltas, (std::array<int32_t, 3>{-8000, 6000, 0}));
    m_client->MoveBy(-10, 10);
    m_client->Sync();
    EXPECT_EQ(ReadMouse().deltas, (std::array<int32_t, 3>{-10, 10, 0}));
}

TEST_F(X11Test, WheelNotchesAreMultiplesOf120) {
    ASSERT_EQ(AcquireMouse(), S_OK);
    m_client->Click(4);
    m_client->Click(4);
    m_client->Click(4);
    m_client->Sync();
    EXPECT_EQ(ReadMouse().deltas, (std::array<int32_t, 3>{0, 0, 360}));
    m_client->Click(5);
    m_client->Sync();
    const MouseRead down = ReadMouse();
    EXPECT_EQ(down.deltas, (std::array<int32_t, 3>{0, 0, -120}));
    EXPECT_EQ(down.buttons, (std::array<uint8_t, 8>{}));
}

struct ButtonCase {
    const char *name;
    uint8_t xButton;
    int index;
};
void PrintTo(const ButtonCase &value, std::ostream *out) { *out << value.name; }

class X11ButtonTest : public X11Test, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(X11ButtonTest, ButtonLandsOnItsIndex) {
    ASSERT_EQ(AcquireMouse(), S_OK);
    m_client->PressButton(GetParam().xButton);
    m_client->Sync();
    std::array<uint8_t, 8> expected{};
    expected[GetParam().index] = 0x80;
    EXPECT_EQ(ReadMouse().buttons, expected);
    m_client->ReleaseButton(GetParam().xButton);
    m_client->Sync();
    EXPECT_EQ(ReadMouse().buttons, (std::array<uint8_t, 8>{}));
}

INSTANTIATE_TEST_SUITE_P(Buttons, X11ButtonTest,
                         ::testing::Values(ButtonCase{"Left", 1, 0}, ButtonCase{"Right", 3, 1},
                                           ButtonCase{"Middle", 2, 2}, ButtonCase{"Back", 8, 3}),
                         [](const ::testing::TestParamInfo<ButtonCase> &info) {
                             return info.param.name;
                         });

TEST_F(X11Test, ClickBetweenUpdatesShowsDownThenUp) {
    ASSERT_EQ(AcquireMouse(), S_OK);
    m_client->Click(1);
    m_client->Sync();
    EXPECT_EQ(ReadMouse().buttons, (std::array<uint8_t, 8>{0x80}));
    EXPECT_EQ(ReadMouse().buttons, (std::array<uint8_t, 8>{}));
}

TEST_F(X11Test, ButtonHeldBeforeAcquireReadsDown) {
    m_client->PressButton(8);
    m_client->Sync();
    ASSERT_EQ(AcquireMouse(), S_OK);
    EXPECT_EQ(ReadMouse().buttons, (std::array<uint8_t, 8>{0, 0, 0, 0x80}));
    m_client->ReleaseButton(8);
}

} // namespace
} // namespace frameinput::testing
