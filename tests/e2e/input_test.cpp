// Keys, buttons, motion and the wheel through the public interface, injected on a real server.
#include <linux/input-event-codes.h>

#include <array>
#include <ostream>
#include <vector>

#include "e2e/end_to_end_test.h"

namespace frameinput::testing {
namespace {

struct KeyCase : NamedCase {
    uint32_t evdevCode;
    int keyCode;
};

using CKeyCodeTest = CTableTest<KeyCase>;

TEST_P(CKeyCodeTest, KeyLandsOnItsDirectInputCode) {
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    Fixture().PressKey(GetParam().evdevCode);
    Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{GetParam().keyCode});
    Fixture().ReleaseKey(GetParam().evdevCode);
    Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CKeyCodeTest,
    ::testing::Values(
        KeyCase{{"A"}, KEY_A, 0x1E}, KeyCase{{"Escape"}, KEY_ESC, 0x01},
        KeyCase{{"LeftShift"}, KEY_LEFTSHIFT, 0x2A}, KeyCase{{"RightShift"}, KEY_RIGHTSHIFT, 0x36},
        KeyCase{{"LeftCtrl"}, KEY_LEFTCTRL, 0x1D}, KeyCase{{"RightCtrl"}, KEY_RIGHTCTRL, 0x9D},
        KeyCase{{"RightAlt"}, KEY_RIGHTALT, 0xB8}, KeyCase{{"KeypadEnter"}, KEY_KPENTER, 0x9C},
        KeyCase{{"KeypadSlash"}, KEY_KPSLASH, 0xB5}, KeyCase{{"KeypadDot"}, KEY_KPDOT, 0x53},
        KeyCase{{"F11"}, KEY_F11, 0x57}, KeyCase{{"F12"}, KEY_F12, 0x58},
        KeyCase{{"Up"}, KEY_UP, 0xC8}, KeyCase{{"Left"}, KEY_LEFT, 0xCB},
        KeyCase{{"Right"}, KEY_RIGHT, 0xCD}, KeyCase{{"Down"}, KEY_DOWN, 0xD0},
        KeyCase{{"Home"}, KEY_HOME, 0xC7}, KeyCase{{"PageDown"}, KEY_PAGEDOWN, 0xD1},
        KeyCase{{"Insert"}, KEY_INSERT, 0xD2}, KeyCase{{"Delete"}, KEY_DELETE, 0xD3},
        KeyCase{{"Pause"}, KEY_PAUSE, 0xC5}, KeyCase{{"PrintScreen"}, KEY_SYSRQ, 0xB7},
        KeyCase{{"LeftMeta"}, KEY_LEFTMETA, 0xDB}, KeyCase{{"Menu"}, KEY_COMPOSE, 0xDD},
        KeyCase{{"OEM102"}, KEY_102ND, 0x56}),
    CaseName());

TEST_F(CEndToEndTest, KeyTappedBetweenUpdatesShowsDownThenUp) {
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    TapKey(KEY_SPACE);
    Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x39});
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{});
}

TEST_F(CEndToEndTest, KeyHeldBeforeAcquireReadsDown) {
    Fixture().PressKey(KEY_LEFTSHIFT);
    Sync();
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x2A});
    Fixture().ReleaseKey(KEY_LEFTSHIFT);
    Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{});
}

TEST_F(CEndToEndTest, KeyHeldBeforeTheKeyboardExistedReadsDown) {
    ReleaseDevices(true);
    Fixture().PressKey(KEY_RIGHTSHIFT);
    Sync();
    CreateDevices(Fixture().Instance());
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x36});
    Fixture().ReleaseKey(KEY_RIGHTSHIFT);
    Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{});
}

TEST_F(CEndToEndTest, KeysGoOnlyToTheKeyboardAndMotionOnlyToTheMouse) {
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    ASSERT_EQ(AcquireMouse(), S_OK);
    Fixture().PressKey(KEY_Q);
    Fixture().MoveBy(5, 6);
    Sync();
    // The keyboard's read may drain the mouse's events too; the mouse still gets them.
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x10});
    const MouseRead mouse = ReadMouse();
    EXPECT_EQ(mouse.result, S_OK);
    EXPECT_EQ(mouse.deltas, (Deltas{5, 6, 0}));
    Fixture().ReleaseKey(KEY_Q);
}

struct MotionCase : NamedCase {
    std::vector<std::array<double, 2>> steps;
    Deltas expected;
    bool fractional;
    bool pastTheEdge = false;
};

using CMotionTest = CTableTest<MotionCase>;

TEST_P(CMotionTest, RelativeMotionIsSummedExactly) {
    if (GetParam().fractional) {
        FRAMEINPUT_REQUIRE_CAPABILITY(Capability::FractionalMotion);
    }
    if (GetParam().pastTheEdge) {
        FRAMEINPUT_REQUIRE_CAPABILITY(Capability::PointerStopsAtEdge);
    }
    ASSERT_EQ(AcquireMouse(), S_OK);
    for (const auto &step : GetParam().steps) {
        Fixture().MoveBy(step[0], step[1]);
    }
    Sync();
    EXPECT_EQ(ReadMouse().deltas, GetParam().expected);
    EXPECT_EQ(ReadMouse().deltas, (Deltas{0, 0, 0}));
    // Wherever the pointer ended up, the next motion counts in full.
    Fixture().MoveBy(-10, 10);
    Sync();
    EXPECT_EQ(ReadMouse().deltas, (Deltas{-10, 10, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Motion, CMotionTest,
    ::testing::Values(
        // Identical events in the same millisecond are separate motions, never one repeated.
        MotionCase{{"IdenticalDeltas"},
                   {{3, -4}, {3, -4}, {3, -4}, {3, -4}, {3, -4}, {-1, 2}},
                   {14, -18, 0},
                   false},
        MotionCase{{"Fractions"},
                   {{0.5, -0.25}, {0.5, -0.25}, {0.5, -0.25}, {0.5, -0.25}},
                   {2, -1, 0},
                   true},
        // The pointer stops at the screen's edge; relative motion does not.
        MotionCase{{"PastTheScreenEdge"},
                   {{-2000, 1500}, {-2000, 1500}, {-2000, 1500}, {-2000, 1500}},
                   {-8000, 6000, 0},
                   false,
                   true}),
    CaseName());

TEST_F(CEndToEndTest, FractionsLeftOverAreCarriedToTheNextUpdate) {
    FRAMEINPUT_REQUIRE_CAPABILITY(Capability::FractionalMotion);
    ASSERT_EQ(AcquireMouse(), S_OK);
    for (int step = 0; step < 3; ++step) {
        Fixture().MoveBy(0.5, -0.75);
    }
    Sync();
    const Deltas first = ReadMouse().deltas;
    Fixture().MoveBy(0.5, -0.75);
    Sync();
    const Deltas second = ReadMouse().deltas;
    // However the library rounds a part, the parts add up to the whole.
    EXPECT_EQ(first[0] + second[0], 2);
    EXPECT_EQ(first[1] + second[1], -3);
}

// An absolute device's motion is relative motion in screen pixels: the change of its axes scaled
// from their range to the screen, with nothing for where the device was before its first event.
TEST_F(CEndToEndTest, AbsolutePointerMovesByItsChangeScaledToTheScreen) {
    FRAMEINPUT_REQUIRE_CAPABILITY(Capability::AbsolutePointer);
    ASSERT_EQ(AcquireMouse(), S_OK);
    Fixture().MoveAbsolute(0.5, 0.5);
    Sync();
    const Deltas first = ReadMouse().deltas;
    EXPECT_NEAR(first[0], 0, 1) << "the device's first event moved the pointer";
    EXPECT_NEAR(first[1], 0, 1) << "the device's first event moved the pointer";
    const std::array<double, 2> path[] = {{0.55, 0.5}, {0.6, 0.44}, {0.57, 0.45}, {0.45, 0.58}};
    std::array<double, 2> from = {0.5, 0.5};
    std::array<double, 2> expected = {0, 0};
    std::array<int32_t, 2> moved = {0, 0};
    for (const auto &to : path) {
        Fixture().MoveAbsolute(to[0], to[1]);
        Sync();
        const Deltas deltas = ReadMouse().deltas;
        moved = {moved[0] + deltas[0], moved[1] + deltas[1]};
        expected = {expected[0] + (to[0] - from[0]) * Fixture().ScreenWidth(),
                    expected[1] + (to[1] - from[1]) * Fixture().ScreenHeight()};
        from = to;
        EXPECT_NEAR(moved[0], expected[0], 1) << "at " << to[0] << ", " << to[1];
        EXPECT_NEAR(moved[1], expected[1], 1) << "at " << to[0] << ", " << to[1];
    }
}

TEST_F(CEndToEndTest, WheelNotchesAreMultiplesOf120AwayPositive) {
    FRAMEINPUT_REQUIRE_CAPABILITY(Capability::WheelNotches);
    ASSERT_EQ(AcquireMouse(), S_OK);
    Fixture().Scroll(3);
    Sync();
    EXPECT_EQ(ReadMouse().deltas, (Deltas{0, 0, 360}));
    Fixture().Scroll(-1);
    Fixture().Scroll(-1);
    Sync();
    const MouseRead toward = ReadMouse();
    EXPECT_EQ(toward.deltas, (Deltas{0, 0, -240}));
    EXPECT_EQ(toward.buttons, Buttons{});
}

// One step of scrolling: whole notches, or a smooth distance in Wayland's axis units.
struct ScrollStep {
    int notches;
    double distance;
};

struct ScrollCase : NamedCase {
    std::vector<ScrollStep> steps;
    int32_t wheel;
    bool fractions; // steps of less than 1/12, which only an exact distance adds up
};

using CSmoothScrollTest = CTableTest<ScrollCase>;

// A touchpad scrolls with no notch; the wheel still turns, in 120ths, 120 for a notch's worth.
TEST_P(CSmoothScrollTest, SmoothScrollingTurnsTheWheelOnceByItsDistance) {
    FRAMEINPUT_REQUIRE_CAPABILITY(Capability::SmoothScrolling);
    bool notches = false;
    for (const ScrollStep &step : GetParam().steps) {
        notches = notches || step.notches != 0;
    }
    if (notches) {
        FRAMEINPUT_REQUIRE_CAPABILITY(Capability::WheelNotches);
    }
    if (GetParam().fractions) {
        FRAMEINPUT_REQUIRE_CAPABILITY(Capability::ExactScrollDistance);
    }
    ASSERT_EQ(AcquireMouse(), S_OK);
    for (const ScrollStep &step : GetParam().steps) {
        if (step.notches != 0) {
            Fixture().Scroll(step.notches);
        } else {
            Fixture().ScrollSmoothly(step.distance);
        }
    }
    Sync();
    const MouseRead mouse = ReadMouse();
    EXPECT_EQ(mouse.deltas, (Deltas{0, 0, GetParam().wheel}));
    EXPECT_EQ(mouse.buttons, Buttons{});
}

INSTANTIATE_TEST_SUITE_P(
    Scrolling, CSmoothScrollTest,
    ::testing::Values(
        ScrollCase{{"NotchesWorth"}, {{0, 10}, {0, -20}, {0, 30}}, 240, false},
        // 2.5 is 30 and 0.125 is 1.5: the halves add up.
        ScrollCase{{"Fractions"},
                   {{0, 2.5}, {0, 0.125}, {0, 2.5}, {0, 0.125}, {0, -0.125}, {0, 0.125}},
                   63,
                   true},
        // A notch comes with its own axis value, which must not count again.
        ScrollCase{{"BesideNotches"}, {{2, 0}, {0, 2.5}, {-1, 0}, {0, -5}}, 90, false}),
    CaseName());

TEST_F(CEndToEndTest, SmoothScrollingLeftOverIsCarriedToTheNextUpdate) {
    FRAMEINPUT_REQUIRE_CAPABILITY(Capability::SmoothScrolling);
    FRAMEINPUT_REQUIRE_CAPABILITY(Capability::ExactScrollDistance);
    ASSERT_EQ(AcquireMouse(), S_OK);
    for (int step = 0; step < 3; ++step) {
        Fixture().ScrollSmoothly(-0.125);
    }
    Sync();
    const int32_t first = ReadMouse().deltas[2];
    for (int step = 0; step < 5; ++step) {
        Fixture().ScrollSmoothly(-0.125);
    }
    Sync();
    // However the library rounds a part, the parts add up to the whole.
    EXPECT_EQ(first + ReadMouse().deltas[2], -12);
}

struct ButtonCase : NamedCase {
    int index;
};

using CButtonTest = CTableTest<ButtonCase>;

TEST_P(CButtonTest, ButtonLandsOnItsIndex) {
    ASSERT_EQ(AcquireMouse(), S_OK);
    Fixture().PressButton(GetParam().index);
    Sync();
    Buttons expected{};
    expected[GetParam().index] = 0x80;
    EXPECT_EQ(ReadMouse().buttons, expected);
    Fixture().ReleaseButton(GetParam().index);
    Sync();
    EXPECT_EQ(ReadMouse().buttons, Buttons{});
}

INSTANTIATE_TEST_SUITE_P(Buttons, CButtonTest,
                         ::testing::Values(ButtonCase{{"Left"}, 0}, ButtonCase{{"Right"}, 1},
                                           ButtonCase{{"Middle"}, 2}, ButtonCase{{"Back"}, 3}),
                         CaseName());

TEST_F(CEndToEndTest, ClickBetweenUpdatesShowsDownThenUp) {
    ASSERT_EQ(AcquireMouse(), S_OK);
    Click(0);
    Sync();
    EXPECT_EQ(ReadMouse().buttons, (Buttons{0x80}));
    EXPECT_EQ(ReadMouse().buttons, Buttons{});
}

TEST_F(CEndToEndTest, ButtonHeldBeforeAcquireReadsDown) {
    Fixture().PressButton(3);
    Sync();
    ASSERT_EQ(AcquireMouse(), S_OK);
    EXPECT_EQ(ReadMouse().buttons, (Buttons{0, 0, 0, 0x80}));
    Fixture().ReleaseButton(3);
}

TEST_F(CEndToEndTest, UpdatesMakeNoRoundTrip) {
    FRAMEINPUT_REQUIRE_CAPABILITY(Capability::Pause);
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    ASSERT_EQ(AcquireMouse(), S_OK);
    Fixture().PressKey(KEY_G);
    Fixture().MoveBy(4, 0);
    Sync();
    KeyStates keys;
    MouseRead mouse;
    KeyStates again;
    Fixture().PauseServer();
    const bool finished = FinishWithoutTheServer(
        [&] {
            keys = ReadKeys();
            mouse = ReadMouse();
            again = ReadKeys();
        },
        [&] { Fixture().ResumeServer(); });
    EXPECT_TRUE(finished) << "an update waited for the server";
    EXPECT_EQ(DownKeys(keys), std::vector<int>{0x22});
    EXPECT_EQ(mouse.deltas, (Deltas{4, 0, 0}));
    EXPECT_EQ(DownKeys(again), std::vector<int>{0x22});
    Fixture().ReleaseKey(KEY_G);
}

struct OrderCase : NamedCase {
    // The updates of frame `frame`, in order: 'K' the keyboard's, 'M' the mouse's.
    std::string (*frameUpdates)(int frame);
};

using CUpdateOrderTest = CTableTest<OrderCase>;

// Whatever order and number of updates a host makes, each update has every event that the server
// sent before it began.
TEST_P(CUpdateOrderTest, EveryUpdateHasWhatTheServerSentBeforeIt) {
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    ASSERT_EQ(AcquireMouse(), S_OK);
    std::vector<int> pressedSinceKeyboardUpdate;
    int motionSinceMouseUpdate = 0;
    for (int frame = 0; frame < 8; ++frame) {
        // KEY_1 and on are DirectInput's 0x02 and on too.
        const uint32_t key = KEY_1 + static_cast<uint32_t>(frame);
        TapKey(key);
        Fixture().MoveBy(1, 0);
        Sync();
        pressedSinceKeyboardUpdate.push_back(static_cast<int>(key));
        ++motionSinceMouseUpdate;
        for (char update : GetParam().frameUpdates(frame)) {
            if (update == 'K') {
                EXPECT_EQ(DownKeys(ReadKeys()), pressedSinceKeyboardUpdate) << "frame " << frame;
                pressedSinceKeyboardUpdate.clear();
            } else {
                const MouseRead mouse = ReadMouse();
                EXPECT_EQ(mouse.result, S_OK);
                EXPECT_EQ(mouse.deltas[0], motionSinceMouseUpdate) << "frame " << frame;
                motionSinceMouseUpdate = 0;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Orders, CUpdateOrderTest,
    ::testing::Values(OrderCase{{"KeyboardThenMouse"}, [](int) { return std::string("KM"); }},
                      OrderCase{{"MouseFirst"}, [](int) { return std::string("MK"); }},
                      OrderCase{{"ExtraMouseUpdate"},
                                [](int frame) { return std::string(frame == 2 ? "KMM" : "KM"); }},
                      OrderCase{{"KeyboardSkipped"},
                                [](int frame) { return std::string(frame == 2 ? "M" : "KM"); }},
                      OrderCase{{"MouseTwiceEveryFrame"}, [](int) { return std::string("MKM"); }}),
    CaseName());

} // namespace
} // namespace frameinput::testing
