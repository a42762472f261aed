// Cooperative levels, focus, the exclusive devices, the window's end and the server's, through the
// public interface on a real server.
#include <linux/input-event-codes.h>

#include <ostream>
#include <vector>

#include "e2e/end_to_end_test.h"

namespace frameinput::testing {
namespace {

struct LevelCase : NamedCase {
    uint32_t flags;
    HRESULT expected;
};

using CLevelTest = CTableTest<LevelCase>;

TEST_P(CLevelTest, LevelFollowsDirectInputRules) {
    EXPECT_EQ(m_keyboard->SetCooperativeLevel(Fixture().Window(), GetParam().flags),
              GetParam().expected);
    EXPECT_EQ(m_mouse->SetCooperativeLevel(Fixture().Window(), GetParam().flags),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, CLevelTest,
    ::testing::Values(
        LevelCase{{"NonExclusiveForeground"}, kNonExclusiveForeground, S_OK},
        LevelCase{{"NonExclusiveBackground"}, kNonExclusiveBackground, S_OK},
        LevelCase{{"ExclusiveForeground"}, kExclusiveForeground, S_OK},
        LevelCase{{"NoWindowsKey"}, kNonExclusiveForeground | INPUT_LEVEL_NOWINKEY, S_OK},
        LevelCase{{"ExclusiveBackground"},
                  INPUT_LEVEL_EXCLUSIVE | INPUT_LEVEL_BACKGROUND,
                  INPUT_DIERR_UNSUPPORTED},
        LevelCase{{"Nothing"}, 0, INPUT_DIERR_INVALIDPARAM},
        LevelCase{{"NoExclusivity"}, INPUT_LEVEL_FOREGROUND, INPUT_DIERR_INVALIDPARAM},
        LevelCase{{"NoActivity"}, INPUT_LEVEL_NONEXCLUSIVE, INPUT_DIERR_INVALIDPARAM},
        LevelCase{{"BothExclusivities"},
                  kExclusiveForeground | INPUT_LEVEL_NONEXCLUSIVE,
                  INPUT_DIERR_INVALIDPARAM},
        LevelCase{{"BothActivities"},
                  kNonExclusiveForeground | INPUT_LEVEL_BACKGROUND,
                  INPUT_DIERR_INVALIDPARAM}),
    CaseName());

TEST_F(CEndToEndTest, WindowHandlesAreChecked) {
    EXPECT_EQ(m_keyboard->SetCooperativeLevel(Fixture().ForeignWindow(), kNonExclusiveForeground),
              INPUT_E_HANDLE);
    EXPECT_EQ(m_mouse->SetCooperativeLevel(Fixture().ForeignWindow(), kNonExclusiveBackground),
              INPUT_E_HANDLE);
    EXPECT_EQ(m_keyboard->SetCooperativeLevel(nullptr, kNonExclusiveForeground), INPUT_E_HANDLE);
    EXPECT_EQ(AcquireKeyboard(), S_OK);
}

TEST_F(CEndToEndTest, SecondAcquireHasNoEffect) {
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    EXPECT_EQ(m_keyboard->Acquire(), INPUT_S_FALSE);
    EXPECT_EQ(m_keyboard->SetCooperativeLevel(Fixture().Window(), kNonExclusiveBackground),
              INPUT_DIERR_ACQUIRED);
}

TEST_F(CEndToEndTest, ForegroundAcquireIsRefusedWithoutFocus) {
    FocusElsewhere();
    EXPECT_EQ(AcquireKeyboard(), INPUT_DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(AcquireMouse(), INPUT_DIERR_OTHERAPPHASPRIO);
    // In background mode the same device is taken at once, focus elsewhere or not.
    EXPECT_EQ(AcquireKeyboard(kNonExclusiveBackground), S_OK);
    FocusHost();
    EXPECT_EQ(m_mouse->Acquire(), S_OK);
}

TEST_F(CEndToEndTest, FocusLostInForegroundLosesInputUntilItComesBack) {
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    ASSERT_EQ(AcquireMouse(), S_OK);
    Fixture().PressKey(KEY_W);
    Fixture().PressButton(0);
    Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x11});
    FocusElsewhere();
    // The read reports input lost, and the library's own re-acquire is refused.
    ReadKeys(INPUT_DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(ReadMouse().result, INPUT_DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(m_keyboard->Acquire(), INPUT_DIERR_OTHERAPPHASPRIO);
    // Unacquired now: updates read nothing, and no key stays down.
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{});
    // In background mode the device that lost its input is taken again at once.
    EXPECT_EQ(AcquireMouse(kNonExclusiveBackground), S_OK);
    EXPECT_EQ(m_mouse->Unacquire(), S_OK);
    // What is typed while the focus is elsewhere is not the host's.
    Fixture().ReleaseKey(KEY_W);
    Fixture().ReleaseButton(0);
    TapKey(KEY_E);
    FocusHost();
    ASSERT_EQ(m_keyboard->Acquire(), S_OK);
    ASSERT_EQ(AcquireMouse(), S_OK);
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{});
    EXPECT_EQ(ReadMouse().buttons, Buttons{});
    TapKey(KEY_R);
    Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x13});
}

TEST_F(CEndToEndTest, FocusLostInBackgroundKeepsInput) {
    FRAMEINPUT_REQUIRE_CAPABILITY(Capability::BackgroundInput);
    ASSERT_EQ(AcquireKeyboard(kNonExclusiveBackground), S_OK);
    FocusElsewhere();
    Fixture().PressKey(KEY_E);
    Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x12});
    Fixture().ReleaseKey(KEY_E);
}

// Where the server tells a client nothing of a key released while another client's window has
// the focus (Xwayland), the library must still find out once the focus is back.
TEST_F(CEndToEndTest, KeyReleasedWhileFocusIsElsewhereIsUpOnReturn) {
    ASSERT_EQ(AcquireKeyboard(kNonExclusiveBackground), S_OK);
    Fixture().PressKey(KEY_A);
    Sync();
    ASSERT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x1E});
    FocusElsewhere();
    ReadKeys();
    Fixture().ReleaseKey(KEY_A);
    Sync();
    FocusHost();
    // The first read after the return may still have it down; what the library asked then has
    // its answer by the next.
    ReadKeys();
    Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{});
    TapKey(KEY_S);
    Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x1F});
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{});
}

struct WindowLevelCase : NamedCase {
    uint32_t flags;
};

using CDestroyedWindowTest = CTableTest<WindowLevelCase>;

TEST_P(CDestroyedWindowTest, DestroyedWindowLosesInput) {
    ASSERT_EQ(AcquireKeyboard(GetParam().flags), S_OK);
    ASSERT_EQ(AcquireMouse(GetParam().flags), S_OK);
    Fixture().PressKey(KEY_R);
    Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x13});
    Fixture().DestroyWindow();
    ReadKeys(INPUT_E_HANDLE);
    EXPECT_EQ(ReadMouse().result, INPUT_E_HANDLE);
    EXPECT_EQ(m_keyboard->Acquire(), INPUT_E_HANDLE);
    Fixture().ReleaseKey(KEY_R);
}

INSTANTIATE_TEST_SUITE_P(Levels, CDestroyedWindowTest,
                         ::testing::Values(WindowLevelCase{{"Foreground"}, kNonExclusiveForeground},
                                           WindowLevelCase{{"Background"},
                                                           kNonExclusiveBackground}),
                         CaseName());

struct DeviceCase : NamedCase {
    HeldDevice device;
};

class CExclusiveTest : public CTableTest<DeviceCase> {
protected:
    bool IsKeyboard() const { return GetParam().device == HeldDevice::Keyboard; }
    IInputDevice *Device() const {
        return IsKeyboard() ? static_cast<IInputDevice *>(m_keyboard)
                            : static_cast<IInputDevice *>(m_mouse);
    }
    HRESULT AcquireExclusive() {
        const HRESULT level =
            Device()->SetCooperativeLevel(Fixture().Window(), kExclusiveForeground);
        return FAILED(level) ? level : Device()->Acquire();
    }
    // Whether the device is held, with whatever the probe injected read away.
    bool Held() {
        const bool held = Fixture().Held(GetParam().device);
        Sync();
        if (m_mouse != nullptr) {
            ReadMouse();
        }
        return held;
    }
    // Where the server cannot hold the keyboard the check does not apply to it.
    const char *LacksHold() const {
        return IsKeyboard() ? Fixture().Lacks(Capability::KeyboardHold) : nullptr;
    }
};

TEST_P(CExclusiveTest, InputArrivesWhileExclusive) {
    ASSERT_EQ(AcquireExclusive(), S_OK);
    if (IsKeyboard()) {
        Fixture().PressKey(KEY_RIGHTCTRL);
        Sync();
        EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x9D});
        Fixture().ReleaseKey(KEY_RIGHTCTRL);
        return;
    }
    Fixture().MoveBy(-7, 9);
    Click(1);
    Sync();
    const MouseRead read = ReadMouse();
    EXPECT_EQ(read.deltas, (Deltas{-7, 9, 0}));
    EXPECT_EQ(read.buttons, (Buttons{0, 0x80}));
    // However far the pointer is held, the motion counts in full.
    Fixture().MoveBy(-3000, 3000);
    Sync();
    EXPECT_EQ(ReadMouse().deltas, (Deltas{-3000, 3000, 0}));
}

TEST_P(CExclusiveTest, ExclusiveDeviceIsHeldUntilUnacquired) {
    FRAMEINPUT_SKIP_WHERE_LACKING(LacksHold());
    ASSERT_EQ(AcquireExclusive(), S_OK);
    EXPECT_TRUE(Held());
    EXPECT_EQ(Device()->Unacquire(), S_OK);
    EXPECT_FALSE(Held());
}

TEST_P(CExclusiveTest, ReleaseWithoutUnacquireGivesTheDeviceBack) {
    FRAMEINPUT_SKIP_WHERE_LACKING(LacksHold());
    ASSERT_EQ(AcquireExclusive(), S_OK);
    EXPECT_TRUE(Held());
    EXPECT_EQ(Device()->Release(), 0);
    if (IsKeyboard()) {
        m_keyboard = nullptr;
    } else {
        m_mouse = nullptr;
    }
    EXPECT_FALSE(Held()) << "the hold outlived the device";
}

TEST_P(CExclusiveTest, ExclusiveAcquireWaitsForAnotherClientsHold) {
    FRAMEINPUT_REQUIRE_CAPABILITY(Capability::RivalHold);
    ASSERT_TRUE(Fixture().TakeByRival(GetParam().device));
    EXPECT_EQ(AcquireExclusive(), INPUT_DIERR_OTHERAPPHASPRIO);
    Fixture().ReleaseRival();
    ASSERT_EQ(Device()->Acquire(), S_OK);
    // The library holds it now, and gives it back with the acquisition.
    EXPECT_FALSE(Fixture().TakeByRival(GetParam().device));
    EXPECT_EQ(Device()->Unacquire(), S_OK);
    EXPECT_TRUE(Fixture().TakeByRival(GetParam().device));
    Fixture().ReleaseRival();
}

INSTANTIATE_TEST_SUITE_P(Devices, CExclusiveTest,
                         ::testing::Values(DeviceCase{{"Keyboard"}, HeldDevice::Keyboard},
                                           DeviceCase{{"Mouse"}, HeldDevice::Mouse}),
                         CaseName());

TEST_F(CEndToEndTest, ServerKilledMidRunFailsUpdatesAndLeavesNothingOpen) {
    ReleaseDevices(true);
    Fixture().DispatchHost();
    const int descriptorsBefore = OpenDescriptorCount();
    CreateDevices(Fixture().Instance());
    IKeyboard *spare = nullptr;
    ASSERT_EQ(m_system->CreateKeyboard(&spare), S_OK);
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    ASSERT_EQ(AcquireMouse(kExclusiveForeground), S_OK);
    Fixture().PressKey(KEY_T);
    Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x14});

    // What is queued for the host may hold descriptors; it can no longer handle it once the
    // server is gone.
    Fixture().DispatchHost();
    Fixture().KillServer();
    // Its first requests after the server died meet a closed socket, which the process must
    // live through with no SIGPIPE.
    EXPECT_EQ(spare->Acquire(), INPUT_DIERR_NOTINITIALIZED);
    KeyStates keys{};
    EXPECT_TRUE(FAILED(m_keyboard->Update(keys.data())));
    EXPECT_TRUE(FAILED(ReadMouse().result));
    EXPECT_EQ(m_keyboard->Acquire(), INPUT_DIERR_NOTINITIALIZED);
    // Requests that would write to the dead socket must not end the process either.
    EXPECT_EQ(m_keyboard->SetCooperativeLevel(Fixture().Window(), kNonExclusiveBackground),
              INPUT_DIERR_NOTINITIALIZED);
    EXPECT_EQ(m_mouse->Unacquire(), S_OK);
    EXPECT_EQ(spare->Release(), 0);
    ReleaseDevices(true);
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

} // namespace
} // namespace frameinput::testing
