// The mouse's update: scaled motion, button timing and double-clicks.
#include "support/scripted_fixture.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using frameinput::testing::CallbackCall;
using frameinput::testing::Calls;
using frameinput::testing::CScriptedTest;
using frameinput::testing::RecordButtons;

using Flags = std::vector<uint8_t>;
using Motion = std::vector<int32_t>;

constexpr uint8_t kDown = 0x80;
const Flags kNone(8, 0);

Flags Only(int button) {
    Flags flags(8, 0);
    flags[button] = 0x80;
    return flags;
}

// The five arrays of one update and the motion they came with.
struct MouseEvents {
    Flags repeat = kNone, held = kNone, released = kNone, pressed = kNone, doubleClick = kNone;
    Motion motion;
};

class Mouse : public CScriptedTest {
protected:
    void SetUp() override {
        CScriptedTest::SetUp();
        ASSERT_EQ(system->CreateMouse(&mouse), S_OK);
        RegisterAll(mouse);
        ASSERT_EQ(mouse->Acquire(), S_OK);
    }
    void TearDown() override {
        if (mouse != nullptr) {
            mouse->Release();
        }
        CScriptedTest::TearDown();
    }

    static void RegisterAll(IMouse *target) {
        target->SetCallback(INPUT_EVENT_RELEASED, RecordButtons<INPUT_EVENT_RELEASED>);
        target->SetCallback(INPUT_EVENT_REPEAT, RecordButtons<INPUT_EVENT_REPEAT>);
        target->SetCallback(INPUT_EVENT_PRESSED, RecordButtons<INPUT_EVENT_PRESSED>);
        target->SetCallback(INPUT_EVENT_HELD, RecordButtons<INPUT_EVENT_HELD>);
        target->SetCallback(INPUT_EVENT_DOUBLECLICK, RecordButtons<INPUT_EVENT_DOUBLECLICK>);
    }

    MouseEvents Step(double seconds, IMouse *target = nullptr) {
        FiScriptedAdvanceSeconds(seconds);
        Calls().clear();
        EXPECT_EQ((target ? target : mouse)->Update(nullptr, nullptr), S_OK);
        MouseEvents events;
        for (const CallbackCall &call : Calls()) {
            EXPECT_EQ(call.items.size(), 8u);
            events.motion = call.deltas;
            switch (call.kind) {
            case INPUT_EVENT_REPEAT:
                events.repeat = call.items;
                break;
            case INPUT_EVENT_HELD:
                events.held = call.items;
                break;
            case INPUT_EVENT_RELEASED:
                events.released = call.items;
                break;
            case INPUT_EVENT_PRESSED:
                events.pressed = call.items;
                break;
            case INPUT_EVENT_DOUBLECLICK:
                events.doubleClick = call.items;
                break;
            }
        }
        return events;
    }

    // Presses or releases the left button, then updates after `seconds`.
    MouseEvents Left(uint8_t state, double seconds) {
        FiScriptedSetMouseButton(0, state);
        return Step(seconds);
    }

    IMouse *mouse = nullptr;
};

TEST_F(Mouse, CallsTheFiveKindsInTheirFixedOrderWithTheMotion) {
    FiScriptedMoveMouse(3, -4, 120);
    Step(0.1);
    std::vector<InputEventKind> order;
    for (const CallbackCall &call : Calls()) {
        order.push_back(call.kind);
        EXPECT_EQ(call.deltas, (Motion{3, -4, 120}));
    }
    EXPECT_EQ(order, (std::vector<InputEventKind>{INPUT_EVENT_REPEAT, INPUT_EVENT_HELD,
                                                  INPUT_EVENT_RELEASED, INPUT_EVENT_PRESSED,
                                                  INPUT_EVENT_DOUBLECLICK}));
}

TEST_F(Mouse, SortsEachButtonIntoOneArray) {
    FiScriptedSetMouseButton(0, kDown);
    FiScriptedSetMouseButton(1, kDown);
    MouseEvents first = Step(0.1);
    EXPECT_EQ(first.pressed, (Flags{kDown, kDown, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(first.doubleClick, kNone) << "no press since creation can complete a double-click";
    FiScriptedSetMouseButton(1, 0);
    FiScriptedSetMouseButton(3, kDown);
    MouseEvents second = Step(0.1);
    EXPECT_EQ(second.held, Only(0));
    EXPECT_EQ(second.released, Only(1));
    EXPECT_EQ(second.pressed, Only(3));
    EXPECT_EQ(second.repeat, kNone);
}

// Updates exactly 0.1 s apart. The time since release is a 32-bit sum tested strictly against
// 0.3f; three 32-bit steps of 0.1 add up to exactly 0.3f, which is too late.
struct ClickCase {
    const char *name;
    int updatesBetweenReleaseAndPress;
    bool doubleClick;
};

void PrintTo(const ClickCase &c, std::ostream *out) { *out << c.name; }

class DoubleClickWindow : public Mouse, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(DoubleClickWindow, SecondPressCompletesOnlyWithinTheWindow) {
    const ClickCase c = GetParam();
    Left(kDown, 0.1);
    Left(0, 0.1);
    for (int update = 1; update < c.updatesBetweenReleaseAndPress; ++update) {
        Step(0.1);
    }
    MouseEvents press = Left(kDown, 0.1);
    EXPECT_EQ(press.pressed, Only(0));
    EXPECT_EQ(press.doubleClick, c.doubleClick ? Only(0) : kNone);
}

INSTANTIATE_TEST_SUITE_P(
    Mouse, DoubleClickWindow,
    ::testing::Values(ClickCase{"NextUpdate", 1, true}, ClickCase{"TwoUpdatesLater", 2, true},
                      ClickCase{"ThreeUpdatesLaterIsExactlyTheWindow", 3, false},
                      ClickCase{"FourUpdatesLater", 4, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Mouse, ALatePressBecomesTheNewFirstClick) {
    Left(kDown, 0.1);
    Left(0, 0.1);
    Step(0.1);
    Step(0.1);
    ASSERT_EQ(Left(kDown, 0.1).doubleClick, kNone); // exactly 0.3f after the release
    Left(0, 0.1);
    EXPECT_EQ(Left(kDown, 0.1).doubleClick, Only(0));
}

TEST_F(Mouse, RapidClickingRaisesEverySecondPress) {
    std::vector<bool> doubleClicks;
    for (int press = 1; press <= 6; ++press) {
        doubleClicks.push_back(Left(kDown, 0.05).doubleClick == Only(0));
        Left(0, 0.05);
    }
    EXPECT_EQ(doubleClicks, (std::vector<bool>{false, true, false, true, false, true}));
}

TEST_F(Mouse, HowLongTheFirstClickWasHeldPlaysNoPart) {
    Left(kDown, 0.1);
    for (int update = 0; update < 20; ++update) {
        Step(0.1);
    }
    ASSERT_EQ(Step(0.1).repeat, Only(0));
    Left(0, 0.1);
    EXPECT_EQ(Left(kDown, 0.1).doubleClick, Only(0));
}

TEST_F(Mouse, RepeatsOnlyOnceTheHoldTimeExceedsOneSecond) {
    FiScriptedSetMouseButton(2, kDown);
    EXPECT_EQ(Step(0.25).pressed, Only(2));
    for (int update = 1; update <= 4; ++update) {
        MouseEvents events = Step(0.25);
        EXPECT_EQ(events.held, Only(2)) << "update " << update;
        EXPECT_EQ(events.repeat, kNone) << "update " << update;
    }
    for (int update = 5; update <= 6; ++update) {
        MouseEvents events = Step(0.25);
        EXPECT_EQ(events.repeat, Only(2)) << "update " << update;
        EXPECT_EQ(events.held, Only(2)) << "update " << update;
    }
}

struct ScaleCase {
    const char *name;
    int32_t raw;
    float factor;
    int32_t scaled;
};

void PrintTo(const ScaleCase &c, std::ostream *out) { *out << c.name; }

class MotionScaling : public Mouse, public ::testing::WithParamInterface<ScaleCase> {};

// Motion is multiplied in double precision and truncated toward zero, on each axis alike, and no
// fraction is carried to the next update.
TEST_P(MotionScaling, ScalesAndTruncatesEachAxis) {
    const ScaleCase c = GetParam();
    for (MouseAxis axis : {MOUSE_AXIS_X, MOUSE_AXIS_Y, MOUSE_AXIS_Z}) {
        mouse->SetSensitivity(axis, c.factor);
    }
    for (int update = 0; update < 2; ++update) {
        FiScriptedMoveMouse(c.raw, c.raw, c.raw);
        int32_t deltas[3] = {-7, -7, -7};
        ASSERT_EQ(mouse->Update(deltas, nullptr), S_OK);
        EXPECT_EQ(Motion(deltas, deltas + 3), Motion(3, c.scaled)) << "update " << update;
    }
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Mouse, MotionScaling,
    ::testing::Values(
        ScaleCase{"DefaultPassesThrough", -1234567, 1.0f, -1234567},
        ScaleCase{"ZeroStopsTheAxis", 99, 0.0f, 0}, ScaleCase{"MinusOneReverses", 5, -1.0f, -5},
        ScaleCase{"MinusHalfTruncatesTowardZero", 3, -0.5f, -1},
        ScaleCase{"HalfOfOneIsNothing", 1, 0.5f, 0},
        ScaleCase{"HalfOfMinusOneIsNothing", -1, 0.5f, 0}, ScaleCase{"HalfOfThree", 3, 0.5f, 1},
        ScaleCase{"HalfOfMinusThree", -3, 0.5f, -1},
        // 0.7f lies just below 0.7: the double product is 6.99999988
        ScaleCase{"ProductInDoublePrecision", 10, 0.7f, 6},
        // 2^31 keeps the low 32 bits of its 64-bit truncation
        ScaleCase{"BeyondThirtyTwoBitsWraps", 1 << 30, 2.0f, std::numeric_limits<int32_t>::min()},
        ScaleCase{"BeyondSixtyFourBitsIsZero", 1000, 1e30f, 0},
        ScaleCase{"InfinityIsZero", 1, kInfinity, 0}, ScaleCase{"NotANumberIsZero", 1, kNaN, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Mouse, SensitivityTakesAxesZeroToTwoOnly) {
    for (MouseAxis axis : {MOUSE_AXIS_X, MOUSE_AXIS_Y, MOUSE_AXIS_Z}) {
        EXPECT_EQ(mouse->GetSensitivity(axis), 1.0f);
    }
    const MouseAxis outside[] = {static_cast<MouseAxis>(3), static_cast<MouseAxis>(-1)};
    for (MouseAxis axis : outside) {
        mouse->SetSensitivity(axis, 5.0f);
        EXPECT_EQ(mouse->GetSensitivity(axis), 0.0f);
    }
    mouse->SetSensitivity(MOUSE_AXIS_Y, -2.5f);
    EXPECT_EQ(mouse->GetSensitivity(MOUSE_AXIS_Y), -2.5f);
    EXPECT_EQ(mouse->GetSensitivity(MOUSE_AXIS_X), 1.0f);
    EXPECT_EQ(mouse->GetSensitivity(MOUSE_AXIS_Z), 1.0f);
}

TEST_F(Mouse, CopiesFourButtonsAndZeroesTheOtherFour) {
    const uint8_t raw[4] = {0x81, 0x00, 0x7F, 0xFF};
    FiScriptedSetMouseButtons(raw);
    FiScriptedMoveMouse(1, 2, 3);
    int32_t deltas[3];
    uint8_t buttons[8];
    std::memset(buttons, 0xEE, sizeof buttons);
    ASSERT_EQ(mouse->Update(deltas, buttons), S_OK);
    EXPECT_EQ(Flags(buttons, buttons + 8), (Flags{0x81, 0, 0x7F, 0xFF, 0, 0, 0, 0}));
    EXPECT_EQ(Motion(deltas, deltas + 3), (Motion{1, 2, 3}));
    EXPECT_EQ(Step(0.1).held, (Flags{kDown, 0, 0, kDown, 0, 0, 0, 0})) << "bit 7 alone counts";
}

// A failed read leaves the buffers and the last motion alone; the callbacks of the next good read
// compare with the last good one.
TEST_F(Mouse, FailedReadKeepsTheLastGoodState) {
    FiScriptedMoveMouse(10, 20, 0);
    FiScriptedSetMouseButton(0, kDown);
    Step(0.1);
    FiScriptedAnswerNext(FI_CALL_GETDEVICESTATE, FI_DEVICE_MOUSE, INPUT_DIERR_INPUTLOST);
    int32_t deltas[3] = {-7, -7, -7};
    uint8_t buttons[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    ASSERT_EQ(mouse->Update(deltas, buttons), S_OK); // re-acquired
    EXPECT_EQ(Motion(deltas, deltas + 3), (Motion{-7, -7, -7}));
    EXPECT_EQ(Flags(buttons, buttons + 8), Flags(8, 9));
    MouseEvents next = Step(0.1);
    EXPECT_EQ(next.held, Only(0)) << "the failed read must not have moved the button states";
    EXPECT_EQ(next.motion, (Motion{0, 0, 0}));
}

TEST_F(Mouse, CreationKeepsTheClockRunningButForgetsPendingClicks) {
    Left(kDown, 0.1);
    Left(0, 0.1); // a first click, pending
    IMouse *second = nullptr;
    ASSERT_EQ(system->CreateMouse(&second), S_OK);
    EXPECT_EQ(Left(kDown, 0.05).doubleClick, kNone) << "creation must forget the pending click";
    Left(0, 0.05);
    // The second mouse's first interval runs from the first one's latest reading, not from its
    // creation: a hold started now on the first mouse...
    Left(kDown, 0.05);
    FiScriptedAdvanceSeconds(0.6);
    ASSERT_EQ(second->Acquire(), S_OK);
    ASSERT_EQ(second->Update(nullptr, nullptr), S_OK); // its own first read: pressed, hold 0.0
    EXPECT_EQ(Step(0.6).repeat, kNone) << "...is timed 0.0 + 0.6 by the shared table";
    EXPECT_EQ(Step(0.5).repeat, Only(0));
    EXPECT_EQ(second->Release(), 0);
    EXPECT_EQ(Step(0.9).repeat, kNone) << "a final release must clear the hold times";
}

TEST_F(Mouse, CallbackRegisteredDuringAnUpdateReceivesThatUpdatesDoubleClick) {
    static IMouse *target;
    static Flags received;
    target = mouse;
    received.clear();
    mouse->SetCallback(INPUT_EVENT_DOUBLECLICK, nullptr);
    Left(kDown, 0.1);
    Left(0, 0.1);
    mouse->SetCallback(INPUT_EVENT_REPEAT, [](const uint8_t *, int32_t, const int32_t *) {
        target->SetCallback(INPUT_EVENT_DOUBLECLICK,
                            [](const uint8_t *buttons, int32_t count, const int32_t *) {
                                received.assign(buttons, buttons + count);
                            });
    });
    Left(kDown, 0.1);
    EXPECT_EQ(received, Only(0));
}

TEST_F(Mouse, CopiesOutAfterTheCallbacks) {
    static int32_t deltas[3];
    static int32_t seenDuringCallback;
    deltas[0] = 42;
    mouse->SetCallback(INPUT_EVENT_PRESSED, [](const uint8_t *, int32_t, const int32_t *motion) {
        seenDuringCallback = deltas[0];
        EXPECT_EQ(motion[0], 5) << "callbacks get this update's scaled motion";
    });
    FiScriptedMoveMouse(5, 0, 0);
    ASSERT_EQ(mouse->Update(deltas, nullptr), S_OK);
    EXPECT_EQ(seenDuringCallback, 42);
    EXPECT_EQ(deltas[0], 5);
}

} // namespace
