// The keyboard's update: key lists, their order, hold timing and the shift keys.
#include "support/scripted_fixture.h"

#include <cstring>

namespace {

using frameinput::testing::CallbackCall;
using frameinput::testing::Calls;
using frameinput::testing::CScriptedTest;
using frameinput::testing::RecordKeys;

using Keys = std::vector<uint8_t>;

constexpr uint8_t kDown = 0x80;
constexpr uint8_t kA = 0x1E, kS = 0x1F, kD = 0x20, kLeftShift = 0x2A, kRightShift = 0x36;
constexpr uint8_t kRightControl = 0x9D;

// The four lists of one update, as the callbacks received them.
struct KeyLists {
    Keys repeat, held, released, pressed;
};

class Keyboard : public CScriptedTest {
protected:
    void SetUp() override {
        CScriptedTest::SetUp();
        ASSERT_EQ(system->CreateKeyboard(&keyboard), S_OK);
        RegisterAll(keyboard);
        ASSERT_EQ(keyboard->Acquire(), S_OK);
    }
    void TearDown() override {
        if (keyboard != nullptr) {
            keyboard->Release();
        }
        CScriptedTest::TearDown();
    }

    static void RegisterAll(IKeyboard *target) {
        target->SetCallback(INPUT_EVENT_RELEASED, RecordKeys<INPUT_EVENT_RELEASED>);
        target->SetCallback(INPUT_EVENT_REPEAT, RecordKeys<INPUT_EVENT_REPEAT>);
        target->SetCallback(INPUT_EVENT_PRESSED, RecordKeys<INPUT_EVENT_PRESSED>);
        target->SetCallback(INPUT_EVENT_HELD, RecordKeys<INPUT_EVENT_HELD>);
    }

    // Lets `seconds` pass on the virtual counter, then updates `target` and collects its lists.
    KeyLists Step(double seconds, IKeyboard *target = nullptr) {
        FiScriptedAdvanceSeconds(seconds);
        Calls().clear();
        EXPECT_EQ((target ? target : keyboard)->Update(nullptr), S_OK);
        KeyLists lists;
        for (const CallbackCall &call : Calls()) {
            switch (call.kind) {
            case INPUT_EVENT_REPEAT:
                lists.repeat = call.items;
                break;
            case INPUT_EVENT_HELD:
                lists.held = call.items;
                break;
            case INPUT_EVENT_RELEASED:
                lists.released = call.items;
                break;
            case INPUT_EVENT_PRESSED:
                lists.pressed = call.items;
                break;
            default:
                ADD_FAILURE() << "the keyboard raised kind " << call.kind;
            }
        }
        return lists;
    }

    IKeyboard *keyboard = nullptr;
};

TEST_F(Keyboard, CallsTheFourKindsInTheirFixedOrder) {
    FiScriptedSetKey(kA, kDown);
    Step(0.1);
    std::vector<InputEventKind> order;
    for (const CallbackCall &call : Calls()) {
        order.push_back(call.kind);
    }
    EXPECT_EQ(order, (std::vector<InputEventKind>{INPUT_EVENT_REPEAT, INPUT_EVENT_HELD,
                                                  INPUT_EVENT_RELEASED, INPUT_EVENT_PRESSED}));
}

TEST_F(Keyboard, SortsEachKeyIntoOneListByItsTwoReads) {
    FiScriptedSetKey(kA, kDown);
    FiScriptedSetKey(kS, kDown);
    KeyLists first = Step(0.1);
    EXPECT_EQ(first.pressed, (Keys{kA, kS})) << "keys down at the first read are pressed";
    EXPECT_TRUE(first.held.empty() && first.released.empty() && first.repeat.empty());

    FiScriptedSetKey(kS, 0);
    FiScriptedSetKey(kD, kDown);
    KeyLists second = Step(0.1);
    EXPECT_EQ(second.held, Keys{kA});
    EXPECT_EQ(second.released, Keys{kS});
    EXPECT_EQ(second.pressed, Keys{kD});
    EXPECT_TRUE(second.repeat.empty());
}

TEST_F(Keyboard, AReleaseIsReportedOnceAcrossUpdatesWithNoKeyDown) {
    FiScriptedSetKey(kA, kDown);
    Step(0.1);
    FiScriptedSetKey(kA, 0);
    EXPECT_EQ(Step(0.1).released, Keys{kA});
    Step(0.1);
    FiScriptedSetKey(kS, kDown);
    KeyLists next = Step(0.1);
    EXPECT_EQ(next.pressed, Keys{kS});
    EXPECT_TRUE(next.released.empty() && next.held.empty());
}

TEST_F(Keyboard, OnlyBitSevenMeansDown) {
    FiScriptedSetKey(kA, 0x7F);
    FiScriptedSetKey(kS, 0x81);
    EXPECT_EQ(Step(0.1).pressed, Keys{kS});
    uint8_t keys[256];
    ASSERT_EQ(keyboard->Update(keys), S_OK);
    EXPECT_EQ(keys[kA], 0x7F) << "the bytes are copied out raw";
    EXPECT_EQ(keys[kS], 0x81);
}

// Lists come out in ascending key order and hold every key: more than 64 down at once lose none.
TEST_F(Keyboard, ReportsEveryKeyInAscendingOrderEvenWhenAllAreDown) {
    uint8_t all[256];
    std::memset(all, kDown, sizeof all);
    FiScriptedSetKeyboard(all);
    Keys every(256);
    for (int code = 0; code < 256; ++code) {
        every[code] = static_cast<uint8_t>(code);
    }
    EXPECT_EQ(Step(0.1).pressed, every);
    EXPECT_EQ(Step(0.1).held, every);
    FiScriptedSetKeyboard(std::vector<uint8_t>(256, 0).data());
    EXPECT_EQ(Step(0.1).released, every);
}

// Hold times are 32-bit sums compared strictly with 1.0: four steps of 0.25 reach exactly 1.0,
// which does not repeat; the fifth does.
TEST_F(Keyboard, RepeatsOnlyOnceTheHoldTimeExceedsOneSecond) {
    FiScriptedSetKey(kA, kDown);
    EXPECT_EQ(Step(0.25).pressed, Keys{kA});
    for (int update = 1; update <= 4; ++update) {
        KeyLists lists = Step(0.25);
        EXPECT_EQ(lists.held, Keys{kA}) << "update " << update;
        EXPECT_TRUE(lists.repeat.empty()) << "update " << update;
    }
    for (int update = 5; update <= 7; ++update) {
        KeyLists lists = Step(0.25);
        EXPECT_EQ(lists.repeat, Keys{kA}) << "update " << update;
        EXPECT_EQ(lists.held, Keys{kA}) << "update " << update;
    }
}

TEST_F(Keyboard, ShiftKeysRepeatAtEveryHeldUpdate) {
    FiScriptedSetKey(kLeftShift, kDown);
    FiScriptedSetKey(kRightShift, kDown);
    FiScriptedSetKey(kA, kDown);
    KeyLists pressed = Step(0.01);
    EXPECT_EQ(pressed.pressed, (Keys{kA, kLeftShift, kRightShift}));
    EXPECT_TRUE(pressed.repeat.empty()) << "a press is never a repeat, shift included";
    for (int update = 0; update < 3; ++update) {
        KeyLists lists = Step(0.01);
        EXPECT_EQ(lists.repeat, (Keys{kLeftShift, kRightShift}));
        EXPECT_EQ(lists.held, (Keys{kA, kLeftShift, kRightShift}));
    }
}

TEST_F(Keyboard, ReleaseResetsTheHoldTime) {
    FiScriptedSetKey(kA, kDown);
    Step(0.5);
    Step(0.75);                            // 0.75
    ASSERT_EQ(Step(0.5).repeat, Keys{kA}); // 1.25
    FiScriptedSetKey(kA, 0);
    KeyLists released = Step(0.1);
    EXPECT_EQ(released.released, Keys{kA});
    EXPECT_TRUE(released.repeat.empty());
    FiScriptedSetKey(kA, kDown);
    Step(0.1);
    EXPECT_TRUE(Step(0.75).repeat.empty()) << "timing must start again from 0.0";
    EXPECT_EQ(Step(0.5).repeat, Keys{kA});
}

// Time spent unacquired is added to no key: the hold time goes on from where it stood.
TEST_F(Keyboard, APauseAddsNothingToTheHoldTime) {
    FiScriptedSetKey(kA, kDown);
    Step(0.1);
    Step(0.5);
    keyboard->Unacquire();
    Step(5.0);
    ASSERT_EQ(keyboard->Acquire(), S_OK);
    KeyLists resumed = Step(0.25); // 0.75
    EXPECT_EQ(resumed.held, Keys{kA});
    EXPECT_TRUE(resumed.repeat.empty());
    EXPECT_EQ(Step(0.3).repeat, Keys{kA}); // 1.05
}

// Focus lost: the read fails and the library's own re-acquire is refused, so the keyboard reads
// nothing until the host acquires it. Nothing is reported while away; the first read after the
// host's Acquire reports a key let go meanwhile as released, and one still down as held.
TEST_F(Keyboard, KeysLetGoWhileAwayAreReleasedAtTheFirstReadAfterAcquire) {
    FiScriptedSetKey(kA, kDown);
    FiScriptedSetKey(kLeftShift, kDown);
    ASSERT_EQ(Step(0.1).pressed, (Keys{kA, kLeftShift}));
    FiScriptedAnswerNext(FI_CALL_GETDEVICESTATE, FI_DEVICE_KEYBOARD, INPUT_DIERR_INPUTLOST);
    FiScriptedAnswerNext(FI_CALL_ACQUIRE, FI_DEVICE_KEYBOARD, INPUT_DIERR_OTHERAPPHASPRIO);
    Calls().clear();
    ASSERT_EQ(keyboard->Update(nullptr), INPUT_DIERR_OTHERAPPHASPRIO);
    FiScriptedSetKey(kA, 0);
    for (int update = 0; update < 3; ++update) {
        Step(0.1);
        EXPECT_TRUE(Calls().empty()) << "reported while away, update " << update;
    }
    ASSERT_EQ(keyboard->Acquire(), S_OK);
    const KeyLists back = Step(0.1);
    EXPECT_EQ(back.released, Keys{kA});
    EXPECT_EQ(back.held, Keys{kLeftShift});
    EXPECT_TRUE(back.pressed.empty()) << "a key held across the loss is not pressed again";
}

// The first read after the return times the keys still down over the interval since the clock
// was last read: one frame for a host that kept calling Update while away, the whole time away
// for one that did not.
TEST_F(Keyboard, TheFirstReadAfterAnAbsenceWithoutUpdatesTimesItAll) {
    FiScriptedSetKey(kA, kDown);
    Step(0.1);
    FiScriptedAnswerNext(FI_CALL_GETDEVICESTATE, FI_DEVICE_KEYBOARD, INPUT_DIERR_INPUTLOST);
    FiScriptedAnswerNext(FI_CALL_ACQUIRE, FI_DEVICE_KEYBOARD, INPUT_DIERR_OTHERAPPHASPRIO);
    ASSERT_EQ(keyboard->Update(nullptr), INPUT_DIERR_OTHERAPPHASPRIO);
    FiScriptedAdvanceSeconds(2.0);
    ASSERT_EQ(keyboard->Acquire(), S_OK);
    const KeyLists back = Step(0.1);
    EXPECT_EQ(back.held, Keys{kA});
    EXPECT_EQ(back.repeat, Keys{kA}) << "held for 2.2 s in all";
}

// The first update of a new keyboard measures its interval from the keyboard's creation.
TEST_F(Keyboard, CreationRestartsTheSharedClock) {
    keyboard->Release();
    keyboard = nullptr;
    FiScriptedAdvanceSeconds(100.0);
    ASSERT_EQ(system->CreateKeyboard(&keyboard), S_OK);
    RegisterAll(keyboard);
    ASSERT_EQ(keyboard->Acquire(), S_OK);
    FiScriptedSetKey(kA, kDown);
    Step(0.0);
    EXPECT_TRUE(Step(0.9).repeat.empty());
    EXPECT_EQ(Step(0.2).repeat, Keys{kA});
}

// Two keyboards share the clock and the hold times: creating the second one starts every hold
// over, and each update takes its interval from the latest reading by either.
TEST_F(Keyboard, TwoKeyboardsShareTheClockAndTheHoldTimes) {
    FiScriptedSetKey(kA, kDown);
    Step(0.1);
    Step(0.9); // 0.9 on the first keyboard
    IKeyboard *second = nullptr;
    ASSERT_EQ(system->CreateKeyboard(&second), S_OK);
    ASSERT_EQ(second->Acquire(), S_OK);
    EXPECT_TRUE(Step(0.5).repeat.empty()) << "the second keyboard's creation must reset the hold";
    RegisterAll(second);
    EXPECT_EQ(Step(0.0, second).pressed, Keys{kA});
    // The first keyboard's next interval runs from the second one's reading.
    FiScriptedAdvanceSeconds(0.4);
    ASSERT_EQ(second->Update(nullptr), S_OK); // the shared hold: 0.5 + 0.4
    EXPECT_EQ(Step(0.2).repeat, Keys{kA}) << "0.5 + 0.4 + 0.2 exceeds 1.0";
    EXPECT_EQ(second->Release(), 0);
    EXPECT_TRUE(Step(0.9).repeat.empty()) << "the final release must reset the hold";
}

TEST_F(Keyboard, CallbackRegisteredDuringAnUpdateReceivesThatUpdatesList) {
    static IKeyboard *target;
    static Keys receivedByLateCallback;
    target = keyboard;
    receivedByLateCallback.clear();
    keyboard->SetCallback(INPUT_EVENT_PRESSED, nullptr);
    keyboard->SetCallback(INPUT_EVENT_REPEAT, [](const uint8_t *, int32_t) {
        target->SetCallback(INPUT_EVENT_PRESSED, [](const uint8_t *keys, int32_t count) {
            receivedByLateCallback.assign(keys, keys + count);
        });
    });
    FiScriptedSetKey(kD, kDown);
    Step(0.1);
    EXPECT_EQ(receivedByLateCallback, Keys{kD});
}

// The caller's buffer is written after the callbacks, which still see what it held.
TEST_F(Keyboard, CopiesTheStatesOutAfterTheCallbacks) {
    static uint8_t buffer[256];
    static uint8_t seenDuringCallback;
    std::memset(buffer, 0x11, sizeof buffer);
    keyboard->SetCallback(INPUT_EVENT_PRESSED,
                          [](const uint8_t *, int32_t) { seenDuringCallback = buffer[kA]; });
    FiScriptedSetKey(kA, kDown);
    FiScriptedSetKey(kRightControl, kDown);
    ASSERT_EQ(keyboard->Update(buffer), S_OK);
    EXPECT_EQ(seenDuringCallback, 0x11);
    EXPECT_EQ(buffer[kA], kDown);
    EXPECT_EQ(buffer[kRightControl], kDown);
    EXPECT_EQ(buffer[kS], 0);
}

TEST_F(Keyboard, WithoutCallbacksStillReadsAndTimes) {
    for (InputEventKind kind :
         {INPUT_EVENT_RELEASED, INPUT_EVENT_REPEAT, INPUT_EVENT_PRESSED, INPUT_EVENT_HELD}) {
        keyboard->SetCallback(kind, nullptr);
    }
    FiScriptedSetKey(kA, kDown);
    Step(0.1);
    Step(1.5);
    RegisterAll(keyboard);
    EXPECT_EQ(Step(0.1).repeat, Keys{kA}) << "the hold was timed while nobody listened";
}

} // namespace
