// DirectInput's rules as the emulated layer keeps them, over a window system with no server.
#include <frameinput/keys.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <utility>

#include "fake_window_system.h"
#include "platform/platform.h"

namespace frameinput::testing {
namespace {

namespace di = platform;

constexpr WindowHandle kWindow = 0x100;
constexpr WindowHandle kOtherWindow = 0x200;
constexpr WindowHandle kNotAWindow = 0x10000; // not a handle of this window system
constexpr WindowHandle kGoneWindow = 0x300;   // a handle, but of no window

constexpr uint32_t kNonExclusiveForeground = INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_FOREGROUND;
constexpr uint32_t kNonExclusiveBackground = INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_BACKGROUND;
constexpr uint32_t kExclusiveForeground = INPUT_LEVEL_EXCLUSIVE | INPUT_LEVEL_FOREGROUND;

HWND AsHwnd(WindowHandle window) { return reinterpret_cast<HWND>(window); }

class CEmulatedTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_world = &m_world;
        m_world.windows = {kWindow, kOtherWindow};
        m_world.focused = kWindow;
        ASSERT_EQ(di::DirectInput8Create(reinterpret_cast<HINSTANCE>(1), di::kDirectInputVersion,
                                         di::InterfaceIdentifier::DirectInput8A, &m_directInput,
                                         nullptr),
                  S_OK);
    }

    void TearDown() override {
        for (di::DirectInputDevice *device : m_devices) {
            di::ReleaseDevice(device);
        }
        if (m_directInput != nullptr) {
            di::ReleaseDirectInput(m_directInput);
        }
        EXPECT_EQ(m_world.liveConnections, 0) << "the connection outlived its last holder";
        g_world = nullptr;
    }

    di::DirectInputDevice *Create(DeviceIdentifier kind) {
        di::DirectInputDevice *device = nullptr;
        EXPECT_EQ(di::CreateDevice(m_directInput, kind, &device, nullptr), S_OK);
        EXPECT_EQ(di::SetDataFormat(device, kind == DeviceIdentifier::SysKeyboard
                                                ? di::DataFormat::Keyboard
                                                : di::DataFormat::Mouse),
                  S_OK);
        m_devices.push_back(device);
        return device;
    }

    // A device at `flags` on `window`, acquired.
    di::DirectInputDevice *Acquired(DeviceIdentifier kind, uint32_t flags = kNonExclusiveForeground,
                                    WindowHandle window = kWindow) {
        di::DirectInputDevice *device = Create(kind);
        EXPECT_EQ(di::SetCooperativeLevel(device, AsHwnd(window), flags), S_OK);
        EXPECT_EQ(di::Acquire(device), S_OK);
        return device;
    }

    void Forget(di::DirectInputDevice *device) {
        m_devices.erase(std::find(m_devices.begin(), m_devices.end(), device));
    }

    static HRESULT ReadKeys(di::DirectInputDevice *keyboard, std::array<uint8_t, 256> &keys) {
        return di::GetDeviceState(keyboard, 256, keys.data());
    }

    static di::MouseState ReadMouse(di::DirectInputDevice *mouse, HRESULT expected = S_OK) {
        di::MouseState state{};
        EXPECT_EQ(di::GetDeviceState(mouse, sizeof state, &state), expected);
        return state;
    }

    CFakeWorld m_world;
    di::DirectInput *m_directInput = nullptr;
    std::vector<di::DirectInputDevice *> m_devices;
};

// SetCooperativeLevel: every level DirectInput refuses, and each window it takes or refuses.
struct LevelCase {
    const char *name;
    uint32_t flags;
    WindowHandle window;
    HRESULT expected;
};

class CEmulatedLevelTest : public CEmulatedTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(CEmulatedLevelTest, AnswersAsDirectInputDoes) {
    for (DeviceIdentifier kind : {DeviceIdentifier::SysKeyboard, DeviceIdentifier::SysMouse}) {
        di::DirectInputDevice *device = Create(kind);
        EXPECT_EQ(di::SetCooperativeLevel(device, AsHwnd(GetParam().window), GetParam().flags),
                  GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, CEmulatedLevelTest,
    ::testing::Values(
        LevelCase{"NoFlags", 0, kWindow, INPUT_DIERR_INVALIDPARAM},
        LevelCase{"BothExclusivities",
                  INPUT_LEVEL_EXCLUSIVE | INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_FOREGROUND,
                  kWindow, INPUT_DIERR_INVALIDPARAM},
        LevelCase{"NoActivity", INPUT_LEVEL_NONEXCLUSIVE, kWindow, INPUT_DIERR_INVALIDPARAM},
        LevelCase{"BothActivities",
                  INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_FOREGROUND | INPUT_LEVEL_BACKGROUND,
                  kWindow, INPUT_DIERR_INVALIDPARAM},
        LevelCase{"ExclusiveBackground", INPUT_LEVEL_EXCLUSIVE | INPUT_LEVEL_BACKGROUND, kWindow,
                  INPUT_DIERR_UNSUPPORTED},
        LevelCase{"BackgroundWithoutWindow", kNonExclusiveBackground, 0, S_OK},
        LevelCase{"BackgroundNoWinKeyWithoutWindow", kNonExclusiveBackground | INPUT_LEVEL_NOWINKEY,
                  0, S_OK},
        LevelCase{"ForegroundWithoutWindow", kNonExclusiveForeground, 0, INPUT_E_HANDLE},
        LevelCase{"ExclusiveWithoutWindow", kExclusiveForeground, 0, INPUT_E_HANDLE},
        LevelCase{"NotAHandle", kNonExclusiveForeground, kNotAWindow, INPUT_E_HANDLE},
        LevelCase{"WindowGone", kNonExclusiveBackground, kGoneWindow, INPUT_E_HANDLE},
        LevelCase{"Foreground", kNonExclusiveForeground, kWindow, S_OK},
        LevelCase{"ExclusiveForeground", kExclusiveForeground, kWindow, S_OK}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CEmulatedTest, LevelAndFormatAreRefusedWhileAcquired) {
    di::DirectInputDevice *mouse = Acquired(DeviceIdentifier::SysMouse);
    EXPECT_EQ(di::SetCooperativeLevel(mouse, AsHwnd(kWindow), kNonExclusiveBackground),
              INPUT_DIERR_ACQUIRED);
    EXPECT_EQ(di::SetDataFormat(mouse, di::DataFormat::Mouse), INPUT_DIERR_ACQUIRED);
}

TEST_F(CEmulatedTest, LevelTheWindowSystemCannotHonourIsRefusedWithItsResult) {
    m_world.supportsLevel = false;
    EXPECT_EQ(di::SetCooperativeLevel(Create(DeviceIdentifier::SysKeyboard), AsHwnd(kWindow),
                                      kNonExclusiveBackground),
              INPUT_DIERR_UNSUPPORTED);
}

// Acquire: how focus and grabs decide it, and what the first read then answers.
struct AcquireCase {
    const char *name;
    uint32_t flags;
    bool focused;
    bool grabGranted;
    HRESULT acquire;
    HRESULT read; // the first read after it
};

class CEmulatedAcquireTest : public CEmulatedTest,
                             public ::testing::WithParamInterface<AcquireCase> {};

TEST_P(CEmulatedAcquireTest, FocusAndGrabDecide) {
    const AcquireCase &test = GetParam();
    m_world.focused = test.focused ? kWindow : kOtherWindow;
    m_world.grabGranted = test.grabGranted;
    di::DirectInputDevice *mouse = Create(DeviceIdentifier::SysMouse);
    ASSERT_EQ(di::SetCooperativeLevel(mouse, AsHwnd(kWindow), test.flags), S_OK);
    EXPECT_EQ(di::Acquire(mouse), test.acquire);
    ReadMouse(mouse, test.read);
    // A failed acquisition gives everything back; a grab only where one was taken.
    EXPECT_EQ(m_world.mouseSelected, SUCCEEDED(test.acquire));
    EXPECT_EQ(m_world.ungrabs, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Acquire, CEmulatedAcquireTest,
    ::testing::Values(
        AcquireCase{"ForegroundFocused", kNonExclusiveForeground, true, true, S_OK, S_OK},
        AcquireCase{"ForegroundNotFocused", kNonExclusiveForeground, false, true,
                    INPUT_DIERR_OTHERAPPHASPRIO, INPUT_DIERR_NOTACQUIRED},
        AcquireCase{"BackgroundNotFocused", kNonExclusiveBackground, false, true, S_OK, S_OK},
        AcquireCase{"ExclusiveGrabbed", kExclusiveForeground, true, true, S_OK, S_OK},
        AcquireCase{"ExclusiveGrabRefused", kExclusiveForeground, true, false,
                    INPUT_DIERR_OTHERAPPHASPRIO, INPUT_DIERR_NOTACQUIRED},
        AcquireCase{"ExclusiveNotFocused", kExclusiveForeground, false, true,
                    INPUT_DIERR_OTHERAPPHASPRIO, INPUT_DIERR_NOTACQUIRED}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CEmulatedTest, AcquireAndUnacquireAnswerNoEffectWhenThereIsNothingToDo) {
    di::DirectInputDevice *keyboard = Create(DeviceIdentifier::SysKeyboard);
    EXPECT_EQ(di::Unacquire(keyboard), INPUT_S_FALSE);
    EXPECT_EQ(di::Acquire(keyboard), S_OK); // the default level needs no window
    EXPECT_EQ(di::Acquire(keyboard), INPUT_S_FALSE);
    EXPECT_EQ(di::Unacquire(keyboard), S_OK);
    EXPECT_EQ(di::Unacquire(keyboard), INPUT_S_FALSE);
}

TEST_F(CEmulatedTest, AcquireNeedsTheDataFormat) {
    di::DirectInputDevice *device = nullptr;
    ASSERT_EQ(di::CreateDevice(m_directInput, DeviceIdentifier::SysMouse, &device, nullptr), S_OK);
    m_devices.push_back(device);
    EXPECT_EQ(di::SetDataFormat(device, di::DataFormat::Keyboard), INPUT_DIERR_INVALIDPARAM);
    EXPECT_EQ(di::Acquire(device), INPUT_DIERR_INVALIDPARAM);
}

// What takes an acquisition away, and what the reads and the next Acquire answer then.
struct LossCase {
    const char *name;
    uint32_t flags;
    std::function<void(CFakeWorld &)> happen;
    HRESULT read;      // the next read
    HRESULT reacquire; // Acquire after it
};

class CEmulatedLossTest : public CEmulatedTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(CEmulatedLossTest, NextReadReportsItOnce) {
    di::DirectInputDevice *mouse = Acquired(DeviceIdentifier::SysMouse, GetParam().flags);
    GetParam().happen(m_world);
    // A failed read writes nothing.
    di::MouseState state;
    std::memset(&state, 0xAB, sizeof state);
    const HRESULT first = di::GetDeviceState(mouse, sizeof state, &state);
    EXPECT_EQ(first, GetParam().read);
    if (FAILED(first)) {
        const auto *bytes = reinterpret_cast<const uint8_t *>(&state);
        EXPECT_TRUE(std::all_of(bytes, bytes + sizeof state, [](uint8_t b) { return b == 0xAB; }));
        ReadMouse(mouse, INPUT_DIERR_NOTACQUIRED);
    }
    EXPECT_EQ(di::Acquire(mouse), GetParam().reacquire);
}

INSTANTIATE_TEST_SUITE_P(
    Loss, CEmulatedLossTest,
    ::testing::Values(LossCase{"FocusLeftForeground", kNonExclusiveForeground,
                               [](CFakeWorld &world) { world.SendFocus(kWindow, false); },
                               INPUT_DIERR_INPUTLOST, INPUT_DIERR_OTHERAPPHASPRIO},
                      LossCase{"FocusLeftAndCameBackInOneRead", kNonExclusiveForeground,
                               [](CFakeWorld &world) {
                                   world.SendFocus(kWindow, false);
                                   world.SendFocus(kWindow, true);
                               },
                               S_OK, INPUT_S_FALSE},
                      LossCase{"FocusLeftBackground", kNonExclusiveBackground,
                               [](CFakeWorld &world) { world.SendFocus(kWindow, false); }, S_OK,
                               INPUT_S_FALSE},
                      LossCase{"FocusLeftAnotherWindow", kNonExclusiveForeground,
                               [](CFakeWorld &world) { world.SendFocus(kOtherWindow, false); },
                               S_OK, INPUT_S_FALSE},
                      LossCase{"WindowDestroyed", kNonExclusiveBackground,
                               [](CFakeWorld &world) { world.SendDestroyed(kWindow); },
                               INPUT_DIERR_INPUTLOST, INPUT_E_HANDLE},
                      LossCase{"ConnectionBroken", kNonExclusiveForeground,
                               [](CFakeWorld &world) { world.broken = true; },
                               INPUT_DIERR_INPUTLOST, INPUT_DIERR_NOTINITIALIZED}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CEmulatedTest, DestroyedWindowCanBeReplacedByAnother) {
    di::DirectInputDevice *keyboard = Acquired(DeviceIdentifier::SysKeyboard);
    m_world.SendDestroyed(kWindow);
    std::array<uint8_t, 256> keys;
    EXPECT_EQ(ReadKeys(keyboard, keys), INPUT_DIERR_INPUTLOST);
    m_world.focused = kOtherWindow;
    EXPECT_EQ(di::SetCooperativeLevel(keyboard, AsHwnd(kOtherWindow), kNonExclusiveForeground),
              S_OK);
    EXPECT_EQ(di::Acquire(keyboard), S_OK);
}

TEST_F(CEmulatedTest, WindowDestroyedWhileTheSeedIsTakenIsReportedByTheFirstRead) {
    m_world.readAtSeed = true;
    di::DirectInputDevice *keyboard = Create(DeviceIdentifier::SysKeyboard);
    ASSERT_EQ(di::SetCooperativeLevel(keyboard, AsHwnd(kWindow), kNonExclusiveForeground), S_OK);
    m_world.SendDestroyed(kWindow);
    EXPECT_EQ(di::Acquire(keyboard), S_OK);
    std::array<uint8_t, 256> keys;
    EXPECT_EQ(ReadKeys(keyboard, keys), INPUT_DIERR_INPUTLOST);
    EXPECT_EQ(di::Acquire(keyboard), INPUT_E_HANDLE);
}

TEST_F(CEmulatedTest, BrokenConnectionRefusesNewLevelsAndStillReleases) {
    di::DirectInputDevice *keyboard = Acquired(DeviceIdentifier::SysKeyboard);
    m_world.broken = true;
    EXPECT_EQ(di::SetCooperativeLevel(Create(DeviceIdentifier::SysMouse), AsHwnd(kWindow),
                                      kNonExclusiveForeground),
              INPUT_DIERR_NOTINITIALIZED);
    di::ReleaseDevice(keyboard); // while still acquired
    Forget(keyboard);
    EXPECT_EQ(m_world.synchronizations, 0) << "nothing is asked of a broken connection";
}

TEST_F(CEmulatedTest, OpeningFailsWithDirectInputsResultForTheWindowSystemsReason) {
    const std::pair<OpenFailure, HRESULT> cases[] = {
        {OpenFailure::NoDisplay, INPUT_DIERR_NOTINITIALIZED},
        {OpenFailure::NotSupported, INPUT_DIERR_UNSUPPORTED},
        {OpenFailure::BadHandle, INPUT_E_HANDLE},
        {OpenFailure::OutOfMemory, E_OUTOFMEMORY}};
    m_world.openFails = true;
    for (const auto &[failure, expected] : cases) {
        m_world.openFailure = failure;
        di::DirectInput *directInput = reinterpret_cast<di::DirectInput *>(1);
        EXPECT_EQ(di::DirectInput8Create(nullptr, di::kDirectInputVersion,
                                         di::InterfaceIdentifier::DirectInput8A, &directInput,
                                         nullptr),
                  expected);
        EXPECT_EQ(directInput, nullptr);
    }
}

TEST_F(CEmulatedTest, DevicesOutliveTheirDirectInputObject) {
    di::DirectInputDevice *keyboard = Acquired(DeviceIdentifier::SysKeyboard);
    di::ReleaseDirectInput(m_directInput);
    m_directInput = nullptr;
    m_world.SendKey(INPUT_KEY_A, true);
    std::array<uint8_t, 256> keys;
    ASSERT_EQ(ReadKeys(keyboard, keys), S_OK);
    EXPECT_EQ(keys[INPUT_KEY_A], 0x80);
    EXPECT_EQ(m_world.liveConnections, 1);
}

TEST_F(CEmulatedTest, GrabIsGivenBackWhenTheLastExclusiveDeviceOfItsKindLetsGo) {
    di::DirectInputDevice *first = Acquired(DeviceIdentifier::SysMouse, kExclusiveForeground);
    di::DirectInputDevice *second = Acquired(DeviceIdentifier::SysMouse, kExclusiveForeground);
    Acquired(DeviceIdentifier::SysKeyboard, kExclusiveForeground);
    EXPECT_EQ(di::Unacquire(first), S_OK);
    EXPECT_EQ(m_world.ungrabs, 0);
    EXPECT_EQ(di::Unacquire(second), S_OK);
    EXPECT_EQ(m_world.ungrabs, 1);
    EXPECT_GE(m_world.synchronizations, 2) << "given back before Unacquire returns";
}

TEST_F(CEmulatedTest, LostDeviceHoldsItsGrabUntilItsReadReportsTheLoss) {
    di::DirectInputDevice *lost = Acquired(DeviceIdentifier::SysMouse, kExclusiveForeground);
    m_world.focused = kOtherWindow;
    di::DirectInputDevice *other =
        Acquired(DeviceIdentifier::SysMouse, kExclusiveForeground, kOtherWindow);
    m_world.SendDestroyed(kWindow);
    ReadMouse(other);
    EXPECT_EQ(di::Unacquire(other), S_OK);
    EXPECT_EQ(m_world.ungrabs, 0);
    ReadMouse(lost, INPUT_DIERR_INPUTLOST);
    EXPECT_EQ(m_world.ungrabs, 1);
}

// What reads return.
TEST_F(CEmulatedTest, KeyPressedAndReleasedBetweenReadsReadsDownOnceThenUp) {
    di::DirectInputDevice *keyboard = Acquired(DeviceIdentifier::SysKeyboard);
    m_world.SendKey(INPUT_KEY_ESCAPE, true);
    m_world.SendKey(INPUT_KEY_ESCAPE, false);
    m_world.SendKey(INPUT_KEY_NUMPADENTER, true);
    std::array<uint8_t, 256> keys;
    ASSERT_EQ(ReadKeys(keyboard, keys), S_OK);
    EXPECT_EQ(keys[INPUT_KEY_ESCAPE], 0x80);
    EXPECT_EQ(keys[INPUT_KEY_NUMPADENTER], 0x80);
    ASSERT_EQ(ReadKeys(keyboard, keys), S_OK);
    EXPECT_EQ(keys[INPUT_KEY_ESCAPE], 0);
    EXPECT_EQ(keys[INPUT_KEY_NUMPADENTER], 0x80);
}

TEST_F(CEmulatedTest, ClickBetweenReadsReadsDownOnceThenUp) {
    di::DirectInputDevice *mouse = Acquired(DeviceIdentifier::SysMouse);
    m_world.SendButton(3, true);
    m_world.SendButton(3, false);
    EXPECT_EQ(ReadMouse(mouse).buttons[3], 0x80);
    EXPECT_EQ(ReadMouse(mouse).buttons[3], 0);
}

TEST_F(CEmulatedTest, MotionIsSummedExactlyWithItsFractionCarried) {
    di::DirectInputDevice *mouse = Acquired(DeviceIdentifier::SysMouse);
    for (int i = 0; i < 3; ++i) {
        m_world.SendMotion(0.5, -0.25); // identical deltas are not merged
    }
    m_world.SendWheel(120);
    m_world.SendWheel(-240);
    di::MouseState state = ReadMouse(mouse);
    EXPECT_EQ(state.x, 1);  // 1.5: the half stays
    EXPECT_EQ(state.y, -1); // -0.75 rounds down: +0.25 stays
    EXPECT_EQ(state.z, -120);
    m_world.SendMotion(0.5, 0.25);
    state = ReadMouse(mouse);
    EXPECT_EQ(state.x, 1);
    EXPECT_EQ(state.y, 0);
    EXPECT_EQ(state.z, 0);
}

TEST_F(CEmulatedTest, SeedTakesTheStateAndEarlierEventsAreNotAppliedAgain) {
    m_world.SendKey(INPUT_KEY_LSHIFT, true); // queued before the acquisition...
    m_world.keysDown.clear();                // ...and released by the time of the seed
    m_world.keysDown.insert(INPUT_KEY_RCONTROL);
    di::DirectInputDevice *keyboard = Acquired(DeviceIdentifier::SysKeyboard);
    std::array<uint8_t, 256> keys;
    ASSERT_EQ(ReadKeys(keyboard, keys), S_OK);
    EXPECT_EQ(keys[INPUT_KEY_LSHIFT], 0);
    EXPECT_EQ(keys[INPUT_KEY_RCONTROL], 0x80);
}

TEST_F(CEmulatedTest, EventsDeliveredDuringTheSeedArePartOfItAndStillReachTheOtherDevices) {
    m_world.readAtSeed = true;
    di::DirectInputDevice *mouse = Acquired(DeviceIdentifier::SysMouse);
    m_world.SendKey(INPUT_KEY_Q, true); // tapped before the keyboard is acquired
    m_world.SendKey(INPUT_KEY_Q, false);
    m_world.SendKey(INPUT_KEY_W, true); // and held
    m_world.SendMotion(5, 0);
    di::DirectInputDevice *keyboard = Acquired(DeviceIdentifier::SysKeyboard);
    std::array<uint8_t, 256> keys;
    ASSERT_EQ(ReadKeys(keyboard, keys), S_OK);
    EXPECT_EQ(keys[INPUT_KEY_Q], 0) << "a tap before the acquisition is not the keyboard's";
    EXPECT_EQ(keys[INPUT_KEY_W], 0x80);
    EXPECT_EQ(ReadMouse(mouse).x, 5);
}

TEST_F(CEmulatedTest, EveryReadTakesWhatWasSentBeforeItWhateverTheOrderOfDevices) {
    di::DirectInputDevice *keyboard = Acquired(DeviceIdentifier::SysKeyboard);
    di::DirectInputDevice *mouse = Acquired(DeviceIdentifier::SysMouse);
    std::array<uint8_t, 256> keys;
    for (int frame = 0; frame < 3; ++frame) {
        ReadMouse(mouse); // the mouse first, or twice
        ReadMouse(mouse);
        m_world.SendKey(INPUT_KEY_A, true);
        m_world.SendMotion(2, 0);
        ASSERT_EQ(ReadKeys(keyboard, keys), S_OK);
        EXPECT_EQ(keys[INPUT_KEY_A], 0x80) << "frame " << frame;
        EXPECT_EQ(ReadMouse(mouse).x, 2) << "frame " << frame;
        m_world.SendKey(INPUT_KEY_A, false);
    }
}

} // namespace
} // namespace frameinput::testing
