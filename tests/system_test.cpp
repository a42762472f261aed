// The input system and the library's factories.
#include "support/scripted_fixture.h"

namespace {

using frameinput::testing::AsResult;
using frameinput::testing::CScriptedTest;
using frameinput::testing::TestInstance;

TEST(CreateInputSystem, RefusesNullArgumentsWithoutWriting) {
    FiScriptedReset();
    IInputSystem *marker = reinterpret_cast<IInputSystem *>(0x1234);
    IInputSystem *system = marker;
    EXPECT_EQ(CreateInputSystem(nullptr, &system), INPUT_E_INVALIDARG);
    EXPECT_EQ(system, marker);
    EXPECT_EQ(CreateInputSystem(TestInstance(), nullptr), INPUT_E_INVALIDARG);
    EXPECT_EQ(FiScriptedLogSize(), 0u) << "DirectInput was called for a refused request";
}

TEST(CreateInputSystem, PassesDirectInputFailureBackAndLeavesNothing) {
    FiScriptedReset();
    FiScriptedSetResult(FI_CALL_DIRECTINPUT8CREATE, FI_DEVICE_NONE, INPUT_DIERR_OTHERAPPHASPRIO);
    IInputSystem *system = reinterpret_cast<IInputSystem *>(0x1234);
    EXPECT_EQ(CreateInputSystem(TestInstance(), &system), INPUT_DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(system, nullptr);
    EXPECT_EQ(FiScriptedLiveDirectInputs(), 0);
}

TEST(CreateInputSystem, CallsDirectInputWithTheHostInstanceAndVersion) {
    FiScriptedReset();
    IInputSystem *system = nullptr;
    ASSERT_EQ(CreateInputSystem(TestInstance(), &system), S_OK);
    ASSERT_EQ(FiScriptedLogSize(), 1u);
    FiScriptedRecord record;
    ASSERT_EQ(FiScriptedLogAt(0, &record), 1);
    EXPECT_EQ(record.call, FI_CALL_DIRECTINPUT8CREATE);
    EXPECT_EQ(record.handle, TestInstance());
    EXPECT_EQ(record.value, 0x0800u);
    EXPECT_EQ(FiScriptedLiveDirectInputs(), 1);
    EXPECT_EQ(system->Release(), 0);
    EXPECT_EQ(FiScriptedLiveDirectInputs(), 0);
}

TEST(CreateInputSystem, ReportsExhaustedMemoryAsAFailureWithNull) {
    FiScriptedReset();
    FiScriptedFailAllocations(1);
    IInputSystem *system = reinterpret_cast<IInputSystem *>(0x1234);
    EXPECT_EQ(CreateInputSystem(TestInstance(), &system), E_OUTOFMEMORY);
    EXPECT_EQ(system, nullptr);
    EXPECT_EQ(FiScriptedLogSize(), 0u);
    ASSERT_EQ(CreateInputSystem(TestInstance(), &system), S_OK)
        << "only one allocation was to fail";
    system->Release();
}

using InputSystem = CScriptedTest;

TEST_F(InputSystem, CreateReservedIsNotSupportedAndTouchesNothing) {
    int reserved = 7;
    EXPECT_EQ(system->CreateReserved(nullptr), INPUT_E_NOTSUPPORTED);
    EXPECT_EQ(system->CreateReserved(&reserved), INPUT_E_NOTSUPPORTED);
    EXPECT_EQ(reserved, 7);
}

// The device factories share one outcome table; each row is checked for both kinds.
enum class Kind { Keyboard, Mouse };
void PrintTo(Kind kind, std::ostream *out) {
    *out << (kind == Kind::Keyboard ? "keyboard" : "mouse");
}

class DeviceFactory : public CScriptedTest, public ::testing::WithParamInterface<Kind> {
protected:
    HRESULT Create(IInputDevice **device) {
        if (GetParam() == Kind::Keyboard) {
            return system->CreateKeyboard(reinterpret_cast<IKeyboard **>(device));
        }
        return system->CreateMouse(reinterpret_cast<IMouse **>(device));
    }
    HRESULT CreateWithNull() {
        return GetParam() == Kind::Keyboard ? system->CreateKeyboard(nullptr)
                                            : system->CreateMouse(nullptr);
    }
    FiScriptedDevice ScriptedKind() const {
        return GetParam() == Kind::Keyboard ? FI_DEVICE_KEYBOARD : FI_DEVICE_MOUSE;
    }
    int32_t SystemCount() {
        system->AddRef();
        return system->Release();
    }
};

TEST_P(DeviceFactory, NullOutLocationIsRefusedAndTheCountStays) {
    EXPECT_EQ(CreateWithNull(), INPUT_E_INVALIDARG);
    EXPECT_EQ(SystemCount(), 1);
}

TEST_P(DeviceFactory, SuccessHoldsOneReferenceOnTheSystemUntilTheFinalRelease) {
    IInputDevice *device = nullptr;
    ASSERT_EQ(Create(&device), S_OK);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(SystemCount(), 2);
    EXPECT_EQ(device->AddRef(), 2);
    EXPECT_EQ(device->Release(), 1);
    EXPECT_EQ(device->Release(), 0);
    EXPECT_EQ(SystemCount(), 1);
}

TEST_P(DeviceFactory, ExhaustedMemoryIsAFailureWithNull) {
    FiScriptedFailAllocations(1);
    IInputDevice *device = reinterpret_cast<IInputDevice *>(0x1234);
    EXPECT_EQ(Create(&device), E_OUTOFMEMORY);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(SystemCount(), 1);
    EXPECT_EQ(FiScriptedLiveDevices(FI_DEVICE_NONE), 0);
}

// A failure at either DirectInput call of creation: its code comes back, the out-location keeps
// what it held, and everything taken has been given back in release order.
struct CreationFailure {
    const char *name;
    FiScriptedCall call;
    std::vector<FiScriptedCall> expectedCalls;
};

void PrintTo(const CreationFailure &c, std::ostream *out) { *out << c.name; }

class DeviceCreationFailure
    : public CScriptedTest,
      public ::testing::WithParamInterface<std::tuple<Kind, CreationFailure>> {};

TEST_P(DeviceCreationFailure, GivesBackWhatItTookAndReturnsTheCode) {
    const auto [kind, failure] = GetParam();
    const FiScriptedDevice scripted = kind == Kind::Keyboard ? FI_DEVICE_KEYBOARD : FI_DEVICE_MOUSE;
    FiScriptedSetResult(failure.call, scripted, INPUT_DIERR_OTHERAPPHASPRIO);
    FiScriptedClearLog();
    void *device = reinterpret_cast<void *>(0x1234);
    const HRESULT result = kind == Kind::Keyboard
                               ? system->CreateKeyboard(reinterpret_cast<IKeyboard **>(&device))
                               : system->CreateMouse(reinterpret_cast<IMouse **>(&device));
    EXPECT_EQ(result, INPUT_DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(device, reinterpret_cast<void *>(0x1234));
    EXPECT_EQ(FiScriptedLiveDevices(FI_DEVICE_NONE), 0);
    system->AddRef();
    EXPECT_EQ(system->Release(), 1) << "the system's reference was not given back";
    std::vector<FiScriptedCall> calls;
    for (const FiScriptedRecord &record : Log()) {
        calls.push_back(record.call);
    }
    EXPECT_EQ(calls, failure.expectedCalls);
}

INSTANTIATE_TEST_SUITE_P(
    BothKinds, DeviceCreationFailure,
    ::testing::Combine(::testing::Values(Kind::Keyboard, Kind::Mouse),
                       ::testing::Values(
                           CreationFailure{
                               "AtCreateDevice", FI_CALL_CREATEDEVICE, {FI_CALL_CREATEDEVICE}},
                           CreationFailure{"AtSetDataFormat",
                                           FI_CALL_SETDATAFORMAT,
                                           {FI_CALL_CREATEDEVICE, FI_CALL_SETDATAFORMAT,
                                            FI_CALL_DEVICE_RELEASE}})),
    [](const auto &info) {
        return std::string(std::get<0>(info.param) == Kind::Keyboard ? "Keyboard" : "Mouse") +
               std::get<1>(info.param).name;
    });

TEST_P(DeviceFactory, CreatesTheDeviceOfItsKindWithItsFormat) {
    FiScriptedClearLog();
    IInputDevice *device = nullptr;
    ASSERT_EQ(Create(&device), S_OK);
    const auto records = Log();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].call, FI_CALL_CREATEDEVICE);
    EXPECT_EQ(records[0].device, ScriptedKind());
    EXPECT_EQ(records[1].call, FI_CALL_SETDATAFORMAT);
    EXPECT_EQ(records[1].value, static_cast<uint32_t>(ScriptedKind()));
    EXPECT_EQ(FiScriptedLiveDevices(ScriptedKind()), 1);
    device->Release();
}

// The host's own reference may go first: the device keeps the system alive, and its final release
// gives back the system (and with it DirectInput) before its own DirectInput device.
TEST_P(DeviceFactory, LastDeviceFreesTheSystemBeforeItsDirectInputDevice) {
    IInputDevice *device = nullptr;
    ASSERT_EQ(Create(&device), S_OK);
    EXPECT_EQ(system->Release(), 1);
    system = nullptr;
    EXPECT_EQ(FiScriptedLiveDirectInputs(), 1);
    FiScriptedClearLog();
    EXPECT_EQ(device->Release(), 0);
    const auto records = Log();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].call, FI_CALL_DIRECTINPUT_RELEASE);
    EXPECT_EQ(records[1].call, FI_CALL_DEVICE_RELEASE);
    EXPECT_EQ(FiScriptedLiveDirectInputs(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, DeviceFactory, ::testing::Values(Kind::Keyboard, Kind::Mouse),
                         [](const auto &info) {
                             return info.param == Kind::Keyboard ? "Keyboard" : "Mouse";
                         });

TEST_F(InputSystem, LinkedObjectIsNotReleasedByTheSystemsFinalRelease) {
    IInputSystem *other = nullptr;
    ASSERT_EQ(CreateInputSystem(TestInstance(), &other), S_OK);
    system->Attach(other, 1);
    EXPECT_EQ(system->Release(), 0);
    system = nullptr;
    EXPECT_EQ(other->Release(), 1) << "the reference taken by Attach must outlive the system";
    EXPECT_EQ(other->Release(), 0);
}

} // namespace
