// What keyboards and mice share: acquisition, the cooperative level, the frame of Update, the
// final release, and the releases and updates a host makes from inside a callback.
#include "support/device_fixture.h"

#include <functional>

namespace {

using frameinput::testing::Calls;
using frameinput::testing::CDeviceTest;
using frameinput::testing::CDeviceTestOf;
using frameinput::testing::DeviceKind;
using frameinput::testing::DeviceKindName;
using frameinput::testing::Outputs;

constexpr HRESULT kFalse = 1;

using Device = CDeviceTest;

TEST_P(Device, SetCooperativeLevelPassesEverythingThroughUnchanged) {
    HWND window = reinterpret_cast<HWND>(0x5150);
    EXPECT_EQ(device->SetCooperativeLevel(window, 0xDEADBEEF), S_OK);
    FiScriptedSetResult(FI_CALL_SETCOOPERATIVELEVEL, Scripted(), INPUT_DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, 6), INPUT_DIERR_OTHERAPPHASPRIO);
    const auto records = Log();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].handle, window);
    EXPECT_EQ(records[0].value, 0xDEADBEEFu);
    EXPECT_EQ(records[1].handle, nullptr);
    EXPECT_EQ(records[1].value, 6u);
}

// Acquisition follows the sign of DirectInput's answer, which comes back unchanged.
TEST_P(Device, AcquireFollowsTheSignOfTheResult) {
    Outputs outputs;
    PressSomething();
    FiScriptedAnswerNext(FI_CALL_ACQUIRE, Scripted(), kFalse);
    EXPECT_EQ(device->Acquire(), kFalse);
    EXPECT_EQ(Update(outputs), S_OK);
    EXPECT_FALSE(OutputsAre(outputs, 0)) << "a non-zero success must count as acquired";

    FiScriptedAnswerNext(FI_CALL_ACQUIRE, Scripted(), INPUT_DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(device->Acquire(), INPUT_DIERR_OTHERAPPHASPRIO);
    outputs.Fill();
    FiScriptedClearLog();
    EXPECT_EQ(Update(outputs), S_OK);
    EXPECT_TRUE(OutputsAre(outputs, 0)) << "a failed Acquire must leave the device unacquired";
    EXPECT_EQ(CountCalls(FI_CALL_GETDEVICESTATE), 0u);
}

TEST_P(Device, UnacquireAlwaysCallsDirectInputAndSucceeds) {
    FiScriptedSetResult(FI_CALL_UNACQUIRE, Scripted(), INPUT_DIERR_NOTACQUIRED);
    EXPECT_EQ(device->Unacquire(), S_OK) << "on a device that was never acquired";
    ASSERT_EQ(device->Acquire(), S_OK);
    EXPECT_EQ(device->Unacquire(), S_OK);
    EXPECT_EQ(CountCalls(FI_CALL_UNACQUIRE), 2u);
    Outputs outputs;
    FiScriptedClearLog();
    EXPECT_EQ(Update(outputs), S_OK);
    EXPECT_TRUE(OutputsAre(outputs, 0));
    EXPECT_EQ(CountCalls(FI_CALL_GETDEVICESTATE), 0u);
}

TEST_P(Device, UpdateBeforeAcquireZeroesOutputsAndCallsNothing) {
    RegisterAll();
    PressSomething();
    Outputs outputs;
    EXPECT_EQ(Update(outputs), S_OK);
    EXPECT_TRUE(OutputsAre(outputs, 0));
    EXPECT_EQ(UpdateWithoutOutputs(), S_OK);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(Log().empty()) << "nothing is read from a device that is not acquired";
}

TEST_P(Device, FailedReadWithAGoodReacquireReadsAgainAtTheNextUpdate) {
    RegisterAll();
    ASSERT_EQ(device->Acquire(), S_OK);
    PressSomething();
    FiScriptedAnswerNext(FI_CALL_GETDEVICESTATE, Scripted(), INPUT_DIERR_INPUTLOST);
    FiScriptedAnswerNext(FI_CALL_ACQUIRE, Scripted(), kFalse);
    Outputs outputs;
    EXPECT_EQ(Update(outputs), kFalse) << "the re-acquire's result is the update's";
    EXPECT_TRUE(OutputsAre(outputs, Outputs::kUntouched));
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Update(outputs), S_OK);
    EXPECT_FALSE(Calls().empty()) << "the device must be read again after a good re-acquire";
    EXPECT_FALSE(OutputsAre(outputs, 0));
}

TEST_P(Device, FailedReadWithABadReacquireStopsReadingUntilTheHostAcquires) {
    RegisterAll();
    ASSERT_EQ(device->Acquire(), S_OK);
    FiScriptedAnswerNext(FI_CALL_GETDEVICESTATE, Scripted(), INPUT_DIERR_INPUTLOST);
    FiScriptedAnswerNext(FI_CALL_ACQUIRE, Scripted(), INPUT_DIERR_OTHERAPPHASPRIO);
    Outputs outputs;
    EXPECT_EQ(Update(outputs), INPUT_DIERR_OTHERAPPHASPRIO);
    EXPECT_TRUE(OutputsAre(outputs, Outputs::kUntouched));
    FiScriptedClearLog();
    EXPECT_EQ(Update(outputs), S_OK);
    EXPECT_TRUE(OutputsAre(outputs, 0));
    EXPECT_TRUE(Log().empty()) << "no further attempt without the host";
    EXPECT_TRUE(Calls().empty());
    ASSERT_EQ(device->Acquire(), S_OK);
    EXPECT_EQ(Update(outputs), S_OK);
    EXPECT_FALSE(Calls().empty());
}

TEST_P(Device, EveryRegisteredCallbackIsCalledEvenWithNothingToReport) {
    RegisterAll();
    ASSERT_EQ(device->Acquire(), S_OK);
    ASSERT_EQ(UpdateWithoutOutputs(), S_OK);
    const size_t kinds = IsKeyboard() ? 4 : 5;
    ASSERT_EQ(Calls().size(), kinds);
    for (const auto &call : Calls()) {
        if (IsKeyboard()) {
            EXPECT_TRUE(call.items.empty()) << call;
        } else {
            EXPECT_EQ(call.items, std::vector<uint8_t>(8, 0)) << call;
            EXPECT_EQ(call.deltas, std::vector<int32_t>(3, 0)) << call;
        }
    }
}

TEST_P(Device, KindsOutsideTheRangeChangeNothing) {
    RegisterAll();
    for (uint32_t kind : {IsKeyboard() ? 4u : 5u, 0xFFFFFFFFu, 0x80000000u}) {
        if (IsKeyboard()) {
            keyboard->SetCallback(static_cast<InputEventKind>(kind), nullptr);
        } else {
            mouse->SetCallback(static_cast<InputEventKind>(kind), nullptr);
        }
    }
    ASSERT_EQ(device->Acquire(), S_OK);
    ASSERT_EQ(UpdateWithoutOutputs(), S_OK);
    EXPECT_EQ(Calls().size(), IsKeyboard() ? 4u : 5u);
}

TEST_P(Device, NullCallbackEndsARegistration) {
    RegisterAll();
    if (IsKeyboard()) {
        keyboard->SetCallback(INPUT_EVENT_HELD, nullptr);
    } else {
        mouse->SetCallback(INPUT_EVENT_HELD, nullptr);
    }
    ASSERT_EQ(device->Acquire(), S_OK);
    ASSERT_EQ(UpdateWithoutOutputs(), S_OK);
    for (const auto &call : Calls()) {
        EXPECT_NE(call.kind, INPUT_EVENT_HELD);
    }
    EXPECT_EQ(Calls().size(), IsKeyboard() ? 3u : 4u);
}

// The final release gives back the owner, then the DirectInput device, without unacquiring it.
TEST_P(Device, FinalReleaseReleasesTheDeviceWithoutUnacquiring) {
    ASSERT_EQ(device->Acquire(), S_OK);
    FiScriptedClearLog();
    EXPECT_EQ(device->AddRef(), 2);
    EXPECT_EQ(device->Release(), 1);
    EXPECT_TRUE(Log().empty()) << "a release that leaves references must do nothing";
    EXPECT_EQ(device->Release(), 0);
    device = nullptr;
    const auto records = Log();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].call, FI_CALL_DEVICE_RELEASE);
    EXPECT_EQ(records[0].device, Scripted());
    EXPECT_EQ(FiScriptedLiveDevices(Scripted()), 0);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, Device,
                         ::testing::Values(DeviceKind::Keyboard, DeviceKind::Mouse),
                         DeviceKindName);

// What a host may do from inside one of a device's callbacks: release that device, the other one
// or the system, and call Update. Each case names the device and the callback that does it.
struct CallbackCase {
    const char *name;
    DeviceKind device;
    InputEventKind kind;
};

void PrintTo(const CallbackCase &callback, std::ostream *out) { *out << callback.name; }

// The order in which an update calls its callbacks; the keyboard stops before the double-click.
constexpr InputEventKind kCallOrder[] = {INPUT_EVENT_REPEAT, INPUT_EVENT_HELD, INPUT_EVENT_RELEASED,
                                         INPUT_EVENT_PRESSED, INPUT_EVENT_DOUBLECLICK};

// Callbacks are plain functions: what the callback under test does comes to it from here, and
// runs once, after the callback has recorded its call.
InputEventKind g_actingKind;
std::function<void()> g_inCallback;

void RunInCallback() {
    std::function<void()> act = std::move(g_inCallback);
    g_inCallback = nullptr;
    if (act) {
        act();
    }
}

void INPUT_CDECL ActOnKeys(const uint8_t *keys, int32_t count) {
    Calls().push_back({g_actingKind, std::vector<uint8_t>(keys, keys + count), {}});
    RunInCallback();
}

void INPUT_CDECL ActOnButtons(const uint8_t *buttons, int32_t count, const int32_t *deltas) {
    Calls().push_back({g_actingKind, std::vector<uint8_t>(buttons, buttons + count),
                       std::vector<int32_t>(deltas, deltas + 3)});
    RunInCallback();
}

// The device under test is `device`, and the other kind is made beside it.
class CInsideCallbackTest : public CDeviceTestOf<CallbackCase> {
protected:
    void SetUp() override {
        CDeviceTestOf::SetUp();
        if (IsKeyboard()) {
            ASSERT_EQ(system->CreateMouse(&mouse), S_OK);
            other = mouse;
        } else {
            ASSERT_EQ(system->CreateKeyboard(&keyboard), S_OK);
            other = keyboard;
        }
        ASSERT_EQ(device->Acquire(), S_OK);
        ASSERT_EQ(other->Acquire(), S_OK);
        // Every callback of the tested device records; the one under test also acts.
        RegisterAll();
        g_actingKind = GetParam().kind;
        g_inCallback = nullptr;
        if (IsKeyboard()) {
            keyboard->SetCallback(g_actingKind, ActOnKeys);
        } else {
            mouse->SetCallback(g_actingKind, ActOnButtons);
        }
        // Something down, so that a successful update has states to copy out.
        PressSomething();
    }

    void TearDown() override {
        g_inCallback = nullptr;
        if (other != nullptr) {
            EXPECT_EQ(other->Release(), 0);
        }
        CDeviceTestOf::TearDown();
    }

    FiScriptedDevice OtherKind() const {
        return IsKeyboard() ? FI_DEVICE_MOUSE : FI_DEVICE_KEYBOARD;
    }
    HRESULT UpdateOther() {
        return IsKeyboard() ? mouse->Update(nullptr, nullptr) : keyboard->Update(nullptr);
    }

    // The kinds whose callbacks ran, in the order they ran.
    static std::vector<InputEventKind> CalledKinds() {
        std::vector<InputEventKind> kinds;
        for (const auto &call : Calls()) {
            kinds.push_back(call.kind);
        }
        return kinds;
    }
    // The kinds an update calls, all of them or up to and including the one under test.
    std::vector<InputEventKind> KindsInOrder(bool upToTheTested = false) const {
        std::vector<InputEventKind> kinds;
        for (InputEventKind kind : kCallOrder) {
            if (kind == INPUT_EVENT_DOUBLECLICK && IsKeyboard()) {
                break;
            }
            kinds.push_back(kind);
            if (upToTheTested && kind == GetParam().kind) {
                break;
            }
        }
        return kinds;
    }

    // The states the update copied out: what PressSomething put down.
    bool CopiedOut(const Outputs &outputs) const {
        return IsKeyboard() ? outputs.keys[0x1E] == 0x80 : outputs.buttons[0] == 0x80;
    }
    size_t ReadsOf(FiScriptedDevice kind) const {
        size_t reads = 0;
        for (const FiScriptedRecord &record : Log()) {
            reads += record.call == FI_CALL_GETDEVICESTATE && record.device == kind ? 1 : 0;
        }
        return reads;
    }

    IInputDevice *other = nullptr;
};

using InsideCallback = CInsideCallbackTest;

// The host that quits on Escape from its pressed callback: the device is gone for the host at
// once, its DirectInput device with it, but its memory lasts until its Update has returned.
TEST_P(InsideCallback, FinalReleaseEndsTheUpdateAndFreesTheDeviceAfterIt) {
    int32_t count = -1;
    int liveDuringCallback = -1;
    g_inCallback = [&] {
        count = device->Release();
        liveDuringCallback = FiScriptedLiveDevices(Scripted());
    };
    Outputs outputs;
    EXPECT_EQ(Update(outputs), S_OK);
    device = nullptr;
    EXPECT_EQ(count, 0);
    EXPECT_EQ(liveDuringCallback, 0) << "the final release gives back the DirectInput device";
    EXPECT_EQ(CalledKinds(), KindsInOrder(true)) << "no callback after the final release";
    EXPECT_TRUE(CopiedOut(outputs)) << "the read succeeded, so its states are copied out";
}

TEST_P(InsideCallback, ReleaseThatLeavesAReferenceLetsTheUpdateFinish) {
    ASSERT_EQ(device->AddRef(), 2);
    int32_t count = -1;
    g_inCallback = [&] { count = device->Release(); };
    Outputs outputs;
    EXPECT_EQ(Update(outputs), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(CalledKinds(), KindsInOrder());
    EXPECT_TRUE(CopiedOut(outputs));
    Calls().clear();
    EXPECT_EQ(Update(outputs), S_OK);
    EXPECT_EQ(CalledKinds(), KindsInOrder()) << "the device goes on working";
}

TEST_P(InsideCallback, ReleasingTheOtherDeviceLeavesThisUpdateWhole) {
    int32_t count = -1;
    g_inCallback = [&] { count = other->Release(); };
    Outputs outputs;
    EXPECT_EQ(Update(outputs), S_OK);
    other = nullptr;
    EXPECT_EQ(count, 0);
    EXPECT_EQ(FiScriptedLiveDevices(OtherKind()), 0);
    EXPECT_EQ(CalledKinds(), KindsInOrder());
    EXPECT_TRUE(CopiedOut(outputs));
}

// Each device holds a reference on its system, so the host's own release leaves it alive.
TEST_P(InsideCallback, ReleasingTheSystemLeavesItToItsDevices) {
    int32_t count = -1;
    g_inCallback = [&] { count = system->Release(); };
    Outputs outputs;
    EXPECT_EQ(Update(outputs), S_OK);
    system = nullptr;
    EXPECT_EQ(count, 2) << "the keyboard's and the mouse's references remain";
    EXPECT_EQ(CalledKinds(), KindsInOrder());
    EXPECT_EQ(FiScriptedLiveDirectInputs(), 1);
    Calls().clear();
    EXPECT_EQ(Update(outputs), S_OK);
    EXPECT_EQ(CalledKinds(), KindsInOrder());
}

// The system goes with the release of its last device, inside the callback; nothing of the
// update that follows may touch it.
TEST_P(InsideCallback, ReleasingTheSystemAndItsLastDeviceFreesBoth) {
    ASSERT_EQ(other->Release(), 0);
    other = nullptr;
    int32_t systemCount = -1;
    int32_t deviceCount = -1;
    int liveDuringCallback = -1;
    g_inCallback = [&] {
        systemCount = system->Release();
        deviceCount = device->Release();
        liveDuringCallback = FiScriptedLiveDirectInputs();
    };
    Outputs outputs;
    EXPECT_EQ(Update(outputs), S_OK);
    system = nullptr;
    device = nullptr;
    EXPECT_EQ(systemCount, 1);
    EXPECT_EQ(deviceCount, 0);
    EXPECT_EQ(liveDuringCallback, 0);
    EXPECT_EQ(CalledKinds(), KindsInOrder(true));
}

// An Update of the device whose Update is under way is refused and changes nothing: it reads
// neither the device nor the clock, so the next update's interval is whole.
TEST_P(InsideCallback, UpdateOfTheSameDeviceIsRefused) {
    Outputs outputs;
    ASSERT_EQ(Update(outputs), S_OK); // the press
    Calls().clear();
    Outputs nested;
    HRESULT nestedResult = S_OK;
    size_t logBefore = 0;
    size_t logAfter = 0;
    g_inCallback = [&] {
        FiScriptedAdvanceSeconds(1.5);
        logBefore = FiScriptedLogSize();
        nestedResult = Update(nested);
        logAfter = FiScriptedLogSize();
    };
    EXPECT_EQ(Update(outputs), S_OK);
    EXPECT_EQ(nestedResult, INPUT_E_NOTSUPPORTED);
    EXPECT_EQ(logAfter, logBefore) << "the refused update must call no platform";
    EXPECT_TRUE(OutputsAre(nested, Outputs::kUntouched));
    EXPECT_EQ(CalledKinds(), KindsInOrder()) << "the refused update must call no callback";
    Calls().clear();
    EXPECT_EQ(Update(outputs), S_OK);
    EXPECT_EQ(Calls().front().kind, INPUT_EVENT_REPEAT);
    const std::vector<uint8_t> repeating =
        IsKeyboard() ? std::vector<uint8_t>{0x1E} : std::vector<uint8_t>{0x80, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Calls().front().items, repeating)
        << "held 1.5 s: the refused update must not have used up the interval";
}

// The refusal is the device's own: the other device's Update runs from inside the callback.
TEST_P(InsideCallback, UpdateOfTheOtherDeviceRuns) {
    HRESULT otherResult = E_NOINTERFACE;
    g_inCallback = [&] { otherResult = UpdateOther(); };
    FiScriptedClearLog();
    Outputs outputs;
    EXPECT_EQ(Update(outputs), S_OK);
    EXPECT_EQ(otherResult, S_OK);
    EXPECT_EQ(ReadsOf(OtherKind()), 1u);
    EXPECT_EQ(CalledKinds(), KindsInOrder());
}

INSTANTIATE_TEST_SUITE_P(
    EveryCallback, InsideCallback,
    ::testing::Values(CallbackCase{"KeyboardRepeat", DeviceKind::Keyboard, INPUT_EVENT_REPEAT},
                      CallbackCase{"KeyboardHeld", DeviceKind::Keyboard, INPUT_EVENT_HELD},
                      CallbackCase{"KeyboardReleased", DeviceKind::Keyboard, INPUT_EVENT_RELEASED},
                      CallbackCase{"KeyboardPressed", DeviceKind::Keyboard, INPUT_EVENT_PRESSED},
                      CallbackCase{"MouseRepeat", DeviceKind::Mouse, INPUT_EVENT_REPEAT},
                      CallbackCase{"MouseHeld", DeviceKind::Mouse, INPUT_EVENT_HELD},
                      CallbackCase{"MouseReleased", DeviceKind::Mouse, INPUT_EVENT_RELEASED},
                      CallbackCase{"MousePressed", DeviceKind::Mouse, INPUT_EVENT_PRESSED},
                      CallbackCase{"MouseDoubleClick", DeviceKind::Mouse, INPUT_EVENT_DOUBLECLICK}),
    [](const ::testing::TestParamInfo<CallbackCase> &info) { return info.param.name; });

} // namespace
