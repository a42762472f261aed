// The scripted platform with and without the platform's rules: what each answers where the native
// libraries refuse, taps and latches, focus and windows, and what the forced answers still do.
#include <frameinput/keys.h>

#include "support/scripted_fixture.h"

namespace {

using frameinput::testing::CallbackCall;
using frameinput::testing::Calls;
using frameinput::testing::CScriptedTest;
using frameinput::testing::RecordButtons;
using frameinput::testing::RecordKeys;

HWND Window(uintptr_t handle) { return reinterpret_cast<HWND>(handle); }

const HWND kWindow = Window(0x100);
const HWND kOtherWindow = Window(0x200);
constexpr uint32_t kForeground = INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_FOREGROUND;
constexpr uint32_t kExclusive = INPUT_LEVEL_EXCLUSIVE | INPUT_LEVEL_FOREGROUND;

// A keyboard and a mouse on an input system made under the given rules, reporting their presses
// and releases.
class CRulesFixture : public CScriptedTest {
protected:
    void Start(FiScriptedRules rules) {
        // The base made its system with no rules; this one is made under `rules`.
        system->Release();
        system = nullptr;
        FiScriptedSetRules(rules);
        ASSERT_EQ(CreateInputSystem(frameinput::testing::TestInstance(), &system), S_OK);
        ASSERT_EQ(system->CreateKeyboard(&keyboard), S_OK);
        ASSERT_EQ(system->CreateMouse(&mouse), S_OK);
        keyboard->SetCallback(INPUT_EVENT_PRESSED, RecordKeys<INPUT_EVENT_PRESSED>);
        keyboard->SetCallback(INPUT_EVENT_RELEASED, RecordKeys<INPUT_EVENT_RELEASED>);
        mouse->SetCallback(INPUT_EVENT_PRESSED, RecordButtons<INPUT_EVENT_PRESSED>);
        mouse->SetCallback(INPUT_EVENT_RELEASED, RecordButtons<INPUT_EVENT_RELEASED>);
    }

    void TearDown() override {
        if (keyboard != nullptr) {
            keyboard->Release();
        }
        if (mouse != nullptr) {
            mouse->Release();
        }
        CScriptedTest::TearDown();
    }

    // The key codes that the keyboard's callbacks of `kind` received, in order, since the last
    // look.
    static std::vector<uint8_t> Keys(InputEventKind kind) {
        std::vector<uint8_t> keys;
        for (const CallbackCall &call : Calls()) {
            if (call.kind == kind && call.deltas.empty()) { // the mouse's carry motion
                keys.insert(keys.end(), call.items.begin(), call.items.end());
            }
        }
        return keys;
    }

    static std::vector<uint8_t> Pressed() { return Keys(INPUT_EVENT_PRESSED); }

    IKeyboard *keyboard = nullptr;
    IMouse *mouse = nullptr;
};

// What the host does, and what each rules answer it.
struct RefusalCase {
    const char *name;
    HRESULT (*call)(IInputDevice *device);
    HRESULT withoutRules;
    HRESULT withRules;
};

void PrintTo(const RefusalCase &refusal, std::ostream *out) { *out << refusal.name; }

class CRefusalTest : public CRulesFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CRefusalTest, AnswersAsTheScriptSaysOrAsTheNativeLibraries) {
    for (FiScriptedRules rules : {FI_SCRIPTED_RULES_NONE, FI_SCRIPTED_RULES_PLATFORM}) {
        SCOPED_TRACE(rules == FI_SCRIPTED_RULES_NONE ? "no rules" : "platform's rules");
        if (keyboard != nullptr) {
            keyboard->Release();
            mouse->Release();
        }
        Start(rules);
        const HRESULT expected =
            rules == FI_SCRIPTED_RULES_NONE ? GetParam().withoutRules : GetParam().withRules;
        EXPECT_EQ(GetParam().call(keyboard), expected) << "keyboard";
        EXPECT_EQ(GetParam().call(mouse), expected) << "mouse";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CRefusalTest,
    ::testing::Values(RefusalCase{"LevelZero",
                                  [](IInputDevice *device) {
                                      return device->SetCooperativeLevel(kWindow, 0);
                                  },
                                  S_OK, INPUT_DIERR_INVALIDPARAM},
                      RefusalCase{"LevelOfEveryFlag",
                                  [](IInputDevice *device) {
                                      return device->SetCooperativeLevel(kWindow, 0xFFFFFFFFu);
                                  },
                                  S_OK, INPUT_DIERR_INVALIDPARAM},
                      RefusalCase{"ExclusiveInBackground",
                                  [](IInputDevice *device) {
                                      return device->SetCooperativeLevel(
                                          kWindow, INPUT_LEVEL_EXCLUSIVE | INPUT_LEVEL_BACKGROUND);
                                  },
                                  S_OK, INPUT_DIERR_UNSUPPORTED},
                      RefusalCase{"SecondAcquire",
                                  [](IInputDevice *device) {
                                      device->Acquire();
                                      return device->Acquire();
                                  },
                                  S_OK, INPUT_S_FALSE},
                      RefusalCase{"ForegroundWithNoWindow",
                                  [](IInputDevice *device) {
                                      return device->SetCooperativeLevel(nullptr, kForeground);
                                  },
                                  S_OK, INPUT_E_HANDLE},
                      RefusalCase{"DestroyedWindow",
                                  [](IInputDevice *device) {
                                      FiScriptedSetWindowExists(kOtherWindow, 0);
                                      return device->SetCooperativeLevel(kOtherWindow, kForeground);
                                  },
                                  S_OK, INPUT_E_HANDLE}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return info.param.name; });

// Both rules, for what they share and where they part.
class CBothRulesTest : public CRulesFixture, public ::testing::WithParamInterface<FiScriptedRules> {
protected:
    void SetUp() override {
        CRulesFixture::SetUp();
        Start(GetParam());
        ASSERT_EQ(keyboard->Acquire(), S_OK);
        ASSERT_EQ(mouse->Acquire(), S_OK);
    }

    bool HasRules() const { return GetParam() == FI_SCRIPTED_RULES_PLATFORM; }
};

TEST_P(CBothRulesTest, ATapIsReportedDownByTheNextReadOnly) {
    FiScriptedTapKey(INPUT_KEY_A);
    FiScriptedTapMouseButton(1);
    EXPECT_EQ(keyboard->Update(nullptr), S_OK);
    uint8_t buttons[8] = {};
    EXPECT_EQ(mouse->Update(nullptr, buttons), S_OK);
    EXPECT_EQ(Pressed(), (std::vector<uint8_t>{INPUT_KEY_A}));
    EXPECT_EQ(buttons[1], 0x80);
    Calls().clear();
    EXPECT_EQ(keyboard->Update(nullptr), S_OK);
    EXPECT_EQ(mouse->Update(nullptr, buttons), S_OK);
    EXPECT_EQ(Keys(INPUT_EVENT_RELEASED), (std::vector<uint8_t>{INPUT_KEY_A}));
    EXPECT_EQ(buttons[1], 0x00);
}

TEST_P(CBothRulesTest, ATapOfAHeldKeyReleasesItAfterTheNextRead) {
    FiScriptedSetKey(INPUT_KEY_LSHIFT, 0x80);
    EXPECT_EQ(keyboard->Update(nullptr), S_OK);
    FiScriptedTapKey(INPUT_KEY_LSHIFT);
    uint8_t keys[256];
    EXPECT_EQ(keyboard->Update(keys), S_OK);
    EXPECT_EQ(keys[INPUT_KEY_LSHIFT], 0x80);
    EXPECT_EQ(keyboard->Update(keys), S_OK);
    EXPECT_EQ(keys[INPUT_KEY_LSHIFT], 0x00);
}

// Set down and up between two reads: lost with no rules, latched by the platform's rules.
TEST_P(CBothRulesTest, AKeySetDownAndUpBetweenReadsIsLatchedOnlyUnderTheRules) {
    FiScriptedSetKey(INPUT_KEY_SPACE, 0x80);
    FiScriptedSetKey(INPUT_KEY_SPACE, 0x00);
    FiScriptedSetMouseButton(0, 0x80);
    FiScriptedSetMouseButton(0, 0x00);
    uint8_t buttons[8] = {};
    EXPECT_EQ(keyboard->Update(nullptr), S_OK);
    EXPECT_EQ(mouse->Update(nullptr, buttons), S_OK);
    EXPECT_EQ(Pressed(),
              HasRules() ? std::vector<uint8_t>{INPUT_KEY_SPACE} : std::vector<uint8_t>{});
    EXPECT_EQ(buttons[0], HasRules() ? 0x80 : 0x00);
}

TEST_P(CBothRulesTest, MotionAndWheelAreSummedUntilTheNextRead) {
    FiScriptedMoveMouse(3, -4, 120);
    FiScriptedMoveMouse(-1, 1, -240);
    int32_t deltas[3] = {};
    EXPECT_EQ(mouse->Update(deltas, nullptr), S_OK);
    EXPECT_EQ(deltas[0], 2);
    EXPECT_EQ(deltas[1], -3);
    EXPECT_EQ(deltas[2], -120);
    EXPECT_EQ(mouse->Update(deltas, nullptr), S_OK);
    EXPECT_EQ(deltas[0], 0);
    EXPECT_EQ(deltas[2], 0);
}

TEST_P(CBothRulesTest, ResetReleasesTheKeysAndEndsTheRulesForLaterObjects) {
    FiScriptedSetKey(INPUT_KEY_W, 0x80);
    EXPECT_EQ(keyboard->Update(nullptr), S_OK);
    FiScriptedReset();
    EXPECT_EQ(FiScriptedGetRules(), FI_SCRIPTED_RULES_NONE);
    EXPECT_EQ(keyboard->Update(nullptr), S_OK);
    EXPECT_EQ(Keys(INPUT_EVENT_RELEASED), (std::vector<uint8_t>{INPUT_KEY_W}));
    // The objects made before keep their rules.
    EXPECT_EQ(keyboard->Acquire(), HasRules() ? INPUT_S_FALSE : S_OK);
}

INSTANTIATE_TEST_SUITE_P(Rules, CBothRulesTest,
                         ::testing::Values(FI_SCRIPTED_RULES_NONE, FI_SCRIPTED_RULES_PLATFORM),
                         [](const ::testing::TestParamInfo<FiScriptedRules> &info) {
                             return info.param == FI_SCRIPTED_RULES_NONE ? "None" : "Platform";
                         });

// A recording of a host whose reads the platform answered replays to the same callbacks under the
// rules: its states become events, and its failed read a forced loss.
TEST_F(CRulesFixture, AReplayGivesTheSameCallbacksUnderEitherRules) {
    const std::string text = "frameinput-recording 1\ncounter 10000000\n"
                             "frame 166667\n"
                             "keyboard read ok 1E 2A\n"
                             "mouse read ok 5 -3 120 80 00 00 00\n"
                             "frame 166667\n"
                             "keyboard read 0x8007001E\n"
                             "keyboard acquire ok\n"
                             "mouse read ok 0 0 0 00 00 00 00\n"
                             "frame 166667\n"
                             "keyboard read ok 2A\n"
                             "mouse read ok 0 1 0 00 80 00 00\n"
                             "end 3\n";
    std::vector<CallbackCall> calls[2];
    for (FiScriptedRules rules : {FI_SCRIPTED_RULES_NONE, FI_SCRIPTED_RULES_PLATFORM}) {
        if (keyboard != nullptr) {
            keyboard->Release();
            mouse->Release();
        }
        FiScriptedReset();
        Start(rules);
        ASSERT_EQ(keyboard->Acquire(), S_OK);
        ASSERT_EQ(mouse->Acquire(), S_OK);
        Calls().clear();
        FiScriptedReplay *replay = FiScriptedReplayLoad(text.data(), text.size(), nullptr);
        ASSERT_NE(replay, nullptr);
        while (FiScriptedReplayStep(replay)) {
            keyboard->Update(nullptr);
            mouse->Update(nullptr, nullptr);
        }
        FiScriptedReplayFree(replay);
        calls[rules] = Calls();
    }
    EXPECT_EQ(calls[FI_SCRIPTED_RULES_PLATFORM], calls[FI_SCRIPTED_RULES_NONE]);
    EXPECT_FALSE(Keys(INPUT_EVENT_RELEASED).empty());
}

// The platform's rules alone: devices on kWindow in the foreground.
class CPlatformRulesTest : public CRulesFixture {
protected:
    void SetUp() override {
        CRulesFixture::SetUp();
        Start(FI_SCRIPTED_RULES_PLATFORM);
        ASSERT_EQ(keyboard->SetCooperativeLevel(kWindow, kForeground), S_OK);
        ASSERT_EQ(mouse->SetCooperativeLevel(kWindow, kForeground), S_OK);
        FiScriptedSetFocus(kWindow);
        ASSERT_EQ(keyboard->Acquire(), S_OK);
        ASSERT_EQ(mouse->Acquire(), S_OK);
    }
};

TEST_F(CPlatformRulesTest, FocusLossDropsWhatHappensAwayAndRegainSeedsWhatIsHeld) {
    FiScriptedSetKey(INPUT_KEY_A, 0x80);
    EXPECT_EQ(keyboard->Update(nullptr), S_OK);
    FiScriptedSetFocus(kOtherWindow);
    // The read reports the loss, and the library's own Acquire finds focus away.
    EXPECT_EQ(keyboard->Update(nullptr), INPUT_DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(mouse->Update(nullptr, nullptr), INPUT_DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(keyboard->Acquire(), INPUT_DIERR_OTHERAPPHASPRIO);
    FiScriptedTapKey(INPUT_KEY_B);
    FiScriptedSetKey(INPUT_KEY_C, 0x80);
    FiScriptedSetFocus(kWindow);
    Calls().clear();
    ASSERT_EQ(keyboard->Acquire(), S_OK);
    uint8_t keys[256];
    EXPECT_EQ(keyboard->Update(keys), S_OK);
    EXPECT_EQ(keys[INPUT_KEY_A], 0x80) << "held through the loss: part of the new start";
    EXPECT_EQ(keys[INPUT_KEY_B], 0x00) << "tapped while away: never the device's";
    EXPECT_EQ(Pressed(), (std::vector<uint8_t>{INPUT_KEY_C}));
}

TEST_F(CPlatformRulesTest, FocusThatLeavesAndComesBackBetweenReadsKeepsTheAcquisition) {
    FiScriptedSetFocus(nullptr);
    FiScriptedTapKey(INPUT_KEY_Q);
    FiScriptedSetFocus(kWindow);
    EXPECT_EQ(keyboard->Update(nullptr), S_OK);
    EXPECT_EQ(Pressed(), (std::vector<uint8_t>{INPUT_KEY_Q}));
}

TEST_F(CPlatformRulesTest, ADestroyedWindowEndsTheAcquisitionForGood) {
    FiScriptedSetWindowExists(kWindow, 0);
    EXPECT_EQ(keyboard->Update(nullptr), INPUT_E_HANDLE);
    EXPECT_EQ(keyboard->Acquire(), INPUT_E_HANDLE);
    FiScriptedSetWindowExists(kWindow, 1);
    EXPECT_EQ(keyboard->Acquire(), INPUT_E_HANDLE) << "until the level names the window again";
    EXPECT_EQ(keyboard->SetCooperativeLevel(kWindow, kForeground), S_OK);
    EXPECT_EQ(keyboard->Acquire(), S_OK);
}

// A forced loss ends the acquisition as a real one does: the re-acquisition starts afresh, so a
// press from before it is not reported.
TEST_F(CPlatformRulesTest, AForcedLossEndsTheAcquisition) {
    FiScriptedTapKey(INPUT_KEY_E);
    FiScriptedAnswerNext(FI_CALL_GETDEVICESTATE, FI_DEVICE_KEYBOARD, INPUT_DIERR_INPUTLOST);
    EXPECT_EQ(keyboard->Update(nullptr), S_OK) << "the library's own Acquire succeeds";
    EXPECT_EQ(keyboard->Update(nullptr), S_OK);
    EXPECT_EQ(Pressed(), std::vector<uint8_t>{});
}

TEST_F(CPlatformRulesTest, AForcedAcquireFailureLeavesTheDeviceNotAcquired) {
    FiScriptedAnswerNext(FI_CALL_ACQUIRE, FI_DEVICE_KEYBOARD, INPUT_DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(keyboard->Acquire(), INPUT_DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(keyboard->Acquire(), S_OK) << "not INPUT_S_FALSE: the failure ended it";
    FiScriptedSetResult(FI_CALL_ACQUIRE, FI_DEVICE_MOUSE, INPUT_S_FALSE);
    EXPECT_EQ(mouse->Unacquire(), S_OK);
    EXPECT_EQ(mouse->Acquire(), S_OK) << "a forced success lets the rules answer";
}

TEST_F(CPlatformRulesTest, AnExclusiveGrabIsOneInputSystemsAtATime) {
    ASSERT_EQ(keyboard->Unacquire(), S_OK);
    ASSERT_EQ(keyboard->SetCooperativeLevel(kWindow, kExclusive), S_OK);
    ASSERT_EQ(keyboard->Acquire(), S_OK);
    IInputSystem *other = nullptr;
    ASSERT_EQ(CreateInputSystem(frameinput::testing::TestInstance(), &other), S_OK);
    IKeyboard *rival = nullptr;
    ASSERT_EQ(other->CreateKeyboard(&rival), S_OK);
    ASSERT_EQ(rival->SetCooperativeLevel(kWindow, kExclusive), S_OK);
    EXPECT_EQ(rival->Acquire(), INPUT_DIERR_OTHERAPPHASPRIO);
    ASSERT_EQ(keyboard->Unacquire(), S_OK);
    EXPECT_EQ(rival->Acquire(), S_OK);
    rival->Release();
    other->Release();
}

TEST_F(CPlatformRulesTest, FailedAllocationsFailTheLibrarysObjectsOnly) {
    FiScriptedFailAllocations(1);
    IKeyboard *second = nullptr;
    EXPECT_EQ(system->CreateKeyboard(&second), E_OUTOFMEMORY);
    EXPECT_EQ(second, nullptr);
    ASSERT_EQ(system->CreateKeyboard(&second), S_OK);
    EXPECT_EQ(FiScriptedLiveDevices(FI_DEVICE_KEYBOARD), 2);
    second->Release();
}

TEST_F(CPlatformRulesTest, TheLogRecordsTheRulesAnswers) {
    FiScriptedClearLog();
    EXPECT_EQ(keyboard->Acquire(), INPUT_S_FALSE);
    FiScriptedRecord record;
    ASSERT_EQ(FiScriptedLogAt(0, &record), 1);
    EXPECT_EQ(record.call, FI_CALL_ACQUIRE);
    EXPECT_EQ(record.device, FI_DEVICE_KEYBOARD);
    EXPECT_EQ(record.result, INPUT_S_FALSE);
}

} // namespace
