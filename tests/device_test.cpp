// What keyboards and mice share: acquisition, the cooperative level, the frame of Update and the
// final release.
#include "support/device_fixture.h"

namespace {

using frameinput::testing::Calls;
using frameinput::testing::CDeviceTest;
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

} // namespace
