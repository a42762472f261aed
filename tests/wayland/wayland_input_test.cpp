// Keys, motion, wheel and buttons through the public interface, injected on a real compositor.
#include <linux/input-event-codes.h>

#include <ostream>

#include "wayland_fixture.h"

namespace frameinput::testing {
namespace {

struct KeyCase {
    const char *name;
    uint32_t evdevCode;
    int keyCode;
};
void PrintTo(const KeyCase &value, std::ostream *out) { *out << value.name; }

class WaylandKeyCodeTest : public CWaylandTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(WaylandKeyCodeTest, KeyLandsOnItsDirectInputCode) {
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    m_injector.PressKey(GetParam().evdevCode);
    Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{GetParam().keyCode});
    m_injector.ReleaseKey(GetParam().evdevCode);
    Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WaylandKeyCodeTest,
    ::testing::Values(KeyCase{"A", KEY_A, 0x1E}, KeyCase{"Escape", KEY_ESC, 0x01},
                      KeyCase{"LeftShift", KEY_LEFTSHIFT, 0x2A},
                      KeyCase{"RightCtrl", KEY_RIGHTCTRL, 0x9D},
                      KeyCase{"RightAlt", KEY_RIGHTALT, 0xB8},
                      KeyCase{"KeypadEnter", KEY_KPENTER, 0x9C},
                      KeyCase{"KeypadSlash", KEY_KPSLASH, 0xB5}, KeyCase{"F12", KEY_F12, 0x58},
                      KeyCase{"Up", KEY_UP, 0xC8}, KeyCase{"Delete", KEY_DELETE, 0xD3},
                      KeyCase{"Pause", KEY_PAUSE, 0xC5}, KeyCase{"PrintScreen", KEY_SYSRQ, 0xB7},
                      KeyCase{"LeftMeta", KEY_LEFTMETA, 0xDB}, KeyCase{"OEM102", KEY_102ND, 0x56}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return info.param.name; });

TEST_F(CWaylandTest, KeyTappedBetweenUpdatesShowsDownThenUp) {
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    m_injector.TapKey(KEY_SPACE);
    Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x39});
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{});
}

TEST_F(CWaylandTest, KeyHeldBeforeTheKeyboardExistedReadsDown) {
    ReleaseDevices(true);
    m_injector.PressKey(KEY_LEFTSHIFT);
    Sync();
    // The library's wl_keyboard learns of the key only from its enter event.
    CreateDevices(m_host.Instance());
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x2A});
    m_injector.ReleaseKey(KEY_LEFTSHIFT);
    Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{});
}

struct MotionCase {
    const char *name;
    std::vector<std::array<double, 2>> steps;
    Deltas expected;
};
void PrintTo(const MotionCase &value, std::ostream *out) { *out << value.name; }

class WaylandMotionTest : public CWaylandTest, public ::testing::WithParamInterface<MotionCase> {};

TEST_P(WaylandMotionTest, RelativeMotionIsSummedExactly) {
    ASSERT_EQ(AcquireMouse(), S_OK);
    for (const auto &step : GetParam().steps) {
        m_injector.MoveBy(step[0], step[1]);
    }
    Sync();
    EXPECT_EQ(ReadMouse().deltas, GetParam().expected);
    EXPECT_EQ(ReadMouse().deltas, (Deltas{0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Motion, WaylandMotionTest,
    ::testing::Values(
        // Identical events in the same millisecond are separate motions, never one repeated.
        MotionCase{"IdenticalDeltas",
                   {{3, -4}, {3, -4}, {3, -4}, {3, -4}, {3, -4}, {-1, 2}},
                   {14, -18, 0}},
        MotionCase{
            "Fractions", {{0.5, -0.25}, {0.5, -0.25}, {0.5, -0.25}, {0.5, -0.25}}, {2, -1, 0}},
        // Surface motion stops at the output's edge; relative motion does not.
        MotionCase{"PastTheOutputEdge",
                   {{-2000, 1500}, {-2000, 1500}, {-2000, 1500}, {-2000, 1500}},
                   {-8000, 6000, 0}}),
    [](const ::testing::TestParamInfo<MotionCase> &info) { return info.param.name; });

TEST_F(CWaylandTest, FractionsLeftOverAreCarriedToTheNextUpdate) {
    ASSERT_EQ(AcquireMouse(), S_OK);
    for (int step = 0; step < 3; ++step) {
        m_injector.MoveBy(0.5, -0.75);
    }
    Sync();
    const Deltas first = ReadMouse().deltas;
    m_injector.MoveBy(0.5, -0.75);
    Sync();
    const Deltas second = ReadMouse().deltas;
    // However the library rounds a part, the parts add up to the whole.
    EXPECT_EQ(first[0] + second[0], 2);
    EXPECT_EQ(first[1] + second[1], -3);
}

TEST_F(CWaylandTest, BurstLargerThanOneReadArrivesWholeInOneUpdate) {
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    ASSERT_EQ(AcquireMouse(), S_OK);
    // 200 motions are more than four of libwayland's 4 KiB reads.
    for (int step = 0; step < 200; ++step) {
        m_injector.MoveBy(step % 2 == 0 ? 3 : -1, 1);
    }
    m_injector.PressKey(KEY_Z);
    SyncWithoutReading();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x2C});
    EXPECT_EQ(ReadMouse().deltas, (Deltas{200, 200, 0}));
    m_injector.ReleaseKey(KEY_Z);
}

TEST_F(CWaylandTest, WheelNotchesAreMultiplesOf120UpPositive) {
    ASSERT_EQ(AcquireMouse(), S_OK);
    m_injector.Scroll(-3);
    Sync();
    EXPECT_EQ(ReadMouse().deltas, (Deltas{0, 0, 360}));
    m_injector.Scroll(1);
    m_injector.Scroll(1);
    Sync();
    const MouseRead down = ReadMouse();
    EXPECT_EQ(down.deltas, (Deltas{0, 0, -240}));
    EXPECT_EQ(down.buttons, Buttons{});
}

struct ButtonCase {
    const char *name;
    uint32_t buttonCode;
    int index;
};
void PrintTo(const ButtonCase &value, std::ostream *out) { *out << value.name; }

class WaylandButtonTest : public CWaylandTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(WaylandButtonTest, ButtonLandsOnItsIndex) {
    ASSERT_EQ(AcquireMouse(), S_OK);
    m_injector.PressButton(GetParam().buttonCode);
    Sync();
    Buttons expected{};
    expected[GetParam().index] = 0x80;
    EXPECT_EQ(ReadMouse().buttons, expected);
    m_injector.ReleaseButton(GetParam().buttonCode);
    Sync();
    EXPECT_EQ(ReadMouse().buttons, Buttons{});
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, WaylandButtonTest,
    ::testing::Values(ButtonCase{"Left", BTN_LEFT, 0}, ButtonCase{"Right", BTN_RIGHT, 1},
                      ButtonCase{"Middle", BTN_MIDDLE, 2}, ButtonCase{"Side", BTN_SIDE, 3}),
    [](const ::testing::TestParamInfo<ButtonCase> &info) { return info.param.name; });

TEST_F(CWaylandTest, ClickBetweenUpdatesShowsDownThenUp) {
    ASSERT_EQ(AcquireMouse(), S_OK);
    m_injector.Click(BTN_LEFT);
    Sync();
    EXPECT_EQ(ReadMouse().buttons, (Buttons{0x80}));
    EXPECT_EQ(ReadMouse().buttons, Buttons{});
}

TEST_F(CWaylandTest, HostStillReceivesEverythingTheLibraryReads) {
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    ASSERT_EQ(AcquireMouse(), S_OK);
    ASSERT_TRUE(m_host.Dispatch());
    const SHostCounts before = m_host.Counts();
    m_injector.TapKey(KEY_H);
    m_injector.TapKey(KEY_J);
    m_injector.Click(BTN_RIGHT);
    for (int step = 0; step < 5; ++step) {
        m_injector.MoveBy(2, 1);
    }
    m_injector.Scroll(1);
    Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), (std::vector<int>{0x23, 0x24}));
    const MouseRead mouse = ReadMouse();
    EXPECT_EQ(mouse.deltas, (Deltas{10, 5, -120}));
    EXPECT_EQ(mouse.buttons, (Buttons{0, 0x80}));
    ASSERT_TRUE(m_host.Dispatch());
    const SHostCounts &after = m_host.Counts();
    EXPECT_EQ(after.keyPresses - before.keyPresses, 2);
    EXPECT_EQ(after.keyReleases - before.keyReleases, 2);
    EXPECT_EQ(after.buttonPresses - before.buttonPresses, 1);
    EXPECT_EQ(after.motions - before.motions, 5);
    EXPECT_EQ(after.axisEvents - before.axisEvents, 1);
    EXPECT_TRUE(m_host.KeyboardFocused());
}

TEST_F(CWaylandTest, HostThatNeverDispatchesDoesNotStallTheLibrary) {
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    ASSERT_EQ(AcquireMouse(), S_OK);
    // The host's queue only grows; every update must still find its own events.
    for (int frame = 0; frame < 20; ++frame) {
        m_injector.TapKey(KEY_N);
        m_injector.MoveBy(1, -1);
        SyncWithoutReading();
        EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x31}) << "frame " << frame;
        EXPECT_EQ(ReadMouse().deltas, (Deltas{1, -1, 0})) << "frame " << frame;
    }
}

TEST_F(CWaylandTest, UpdatesMakeNoRoundTrip) {
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    ASSERT_EQ(AcquireMouse(), S_OK);
    m_injector.PressKey(KEY_G);
    m_injector.MoveBy(4, 0);
    Sync();
    KeyStates keys;
    MouseRead mouse;
    KeyStates again;
    m_sway.Pause();
    const bool finished = FinishWithoutTheServer(
        [&] {
            keys = ReadKeys();
            mouse = ReadMouse();
            again = ReadKeys();
        },
        [&] { m_sway.Resume(); });
    EXPECT_TRUE(finished) << "an update waited for the compositor";
    EXPECT_EQ(DownKeys(keys), std::vector<int>{0x22});
    EXPECT_EQ(mouse.deltas, (Deltas{4, 0, 0}));
    EXPECT_EQ(DownKeys(again), std::vector<int>{0x22});
    m_injector.ReleaseKey(KEY_G);
}

} // namespace
} // namespace frameinput::testing
