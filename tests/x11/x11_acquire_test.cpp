// Cooperative levels, focus, grabs and the loss of the server, through the public interface.
#include <linux/input-event-codes.h>

#include <ostream>

#include "x11_fixture.h"

namespace frameinput::testing {
namespace {

struct LevelCase {
    const char *name;
    uint32_t flags;
    HRESULT expected;
};
void PrintTo(const LevelCase &value, std::ostream *out) { *out << value.name; }

class X11LevelTest : public X11Test, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(X11LevelTest, LevelFollowsDirectInputRules) {
    EXPECT_EQ(m_keyboard->SetCooperativeLevel(AsWindowHandle(m_window), GetParam().flags),
              GetParam().expected);
    EXPECT_EQ(m_mouse->SetCooperativeLevel(AsWindowHandle(m_window), GetParam().flags),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, X11LevelTest,
    ::testing::Values(
        LevelCase{"NonExclusiveForeground", INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_FOREGROUND,
                  S_OK},
        LevelCase{"NonExclusiveBackground", INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_BACKGROUND,
                  S_OK},
        LevelCase{"ExclusiveForeground", INPUT_LEVEL_EXCLUSIVE | INPUT_LEVEL_FOREGROUND, S_OK},
        LevelCase{"NoWindowsKey",
                  INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_FOREGROUND | INPUT_LEVEL_NOWINKEY, S_OK},
        LevelCase{"ExclusiveBackground", INPUT_LEVEL_EXCLUSIVE | INPUT_LEVEL_BACKGROUND,
                  INPUT_DIERR_UNSUPPORTED},
        LevelCase{"Nothing", 0, INPUT_DIERR_INVALIDPARAM},
        LevelCase{"NoExclusivity", INPUT_LEVEL_FOREGROUND, INPUT_DIERR_INVALIDPARAM},
        LevelCase{"NoActivity", INPUT_LEVEL_NONEXCLUSIVE, INPUT_DIERR_INVALIDPARAM},
        LevelCase{"BothExclusivities",
                  INPUT_LEVEL_EXCLUSIVE | INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_FOREGROUND,
                  INPUT_DIERR_INVALIDPARAM},
        LevelCase{"BothActivities",
                  INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_FOREGROUND | INPUT_LEVEL_BACKGROUND,
                  INPUT_DIERR_INVALIDPARAM}),
    [](const ::testing::TestParamInfo<LevelCase> &info) { return info.param.name; });

TEST_F(X11Test, WindowHandlesAreChecked) {
    EXPECT_EQ(m_keyboard->SetCooperativeLevel(AsWindowHandle(0x7FFFFF),
                                              INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_BACKGROUND),
              INPUT_E_HANDLE);
    EXPECT_EQ(
        m_keyboard->SetCooperativeLevel(nullptr, INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_FOREGROUND),
        INPUT_E_HANDLE);
    // No window is DirectInput's default level, and takes input from anywhere.
    EXPECT_EQ(
        m_keyboard->SetCooperativeLevel(nullptr, INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_BACKGROUND),
        S_OK);
    ASSERT_EQ(m_keyboard->Acquire(), S_OK);
    m_client->Focus(XCB_NONE);
    m_client->PressKey(KEY_B);
    m_client->Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x30});
    m_client->ReleaseKey(KEY_B);
}

TEST_F(X11Test, SecondAcquireHasNoEffect) {
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    EXPECT_EQ(m_keyboard->Acquire(), INPUT_S_FALSE);
    EXPECT_EQ(m_keyboard->SetCooperativeLevel(AsWindowHandle(m_window),
                                              INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_BACKGROUND),
              INPUT_DIERR_ACQUIRED);
}

TEST_F(X11Test, ForegroundAcquireIsRefusedWithoutFocus) {
    const xcb_window_t other = m_client->CreateWindow();
    m_client->Focus(other);
    EXPECT_EQ(AcquireKeyboard(), INPUT_DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(AcquireMouse(), INPUT_DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(AcquireKeyboard(INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_BACKGROUND), S_OK);
}

TEST_F(X11Test, FocusInAChildWindowKeepsInput) {
    const xcb_window_t child = m_client->CreateWindow(m_window);
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    m_client->Focus(child);
    m_client->PressKey(KEY_C);
    m_client->Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x2E});
    m_client->ReleaseKey(KEY_C);
    m_client->Focus(m_window);
    m_client->Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{});
    // Acquired with focus already in the child.
    m_keyboard->Unacquire();
    m_client->Focus(child);
    EXPECT_EQ(m_keyboard->Acquire(), S_OK);
}

TEST_F(X11Test, FocusLostInForegroundLosesInputAndReleasesKeys) {
    const xcb_window_t other = m_client->CreateWindow();
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    ASSERT_EQ(AcquireMouse(), S_OK);
    m_client->PressKey(KEY_W);
    m_client->PressButton(1);
    m_client->Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x11});
    m_client->Focus(other);
    // The read reports input lost, and the library's own re-acquire is refused.
    ReadKeys(INPUT_DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(ReadMouse().result, INPUT_DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(m_keyboard->Acquire(), INPUT_DIERR_OTHERAPPHASPRIO);
    // Unacquired now: updates read nothing, and no key stays down.
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{});
    // In background mode the same device is taken at once, focus elsewhere or not.
    EXPECT_EQ(AcquireMouse(INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_BACKGROUND), S_OK);
    m_client->ReleaseKey(KEY_W);
    m_client->ReleaseButton(1);
    m_client->Focus(m_window);
    EXPECT_EQ(m_keyboard->Acquire(), S_OK);
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{});
}

TEST_F(X11Test, FocusFollowingThePointerCountsWhileThePointerIsInside) {
    const xcb_window_t other = m_client->CreateWindow(XCB_NONE, 600, 400);
    m_client->Focus(XCB_INPUT_FOCUS_POINTER_ROOT);
    m_client->MoveTo(10, 10);
    EXPECT_EQ(AcquireKeyboard(), INPUT_DIERR_OTHERAPPHASPRIO);
    m_client->MoveTo(200, 200);
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    m_client->PressKey(KEY_F);
    m_client->Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x21});
    m_client->ReleaseKey(KEY_F);
    // Focus given to a window elsewhere leaves this one, though the pointer stays in it.
    m_client->Focus(other);
    ReadKeys(INPUT_DIERR_OTHERAPPHASPRIO);
}

TEST_F(X11Test, FocusLostInBackgroundKeepsInput) {
    const xcb_window_t other = m_client->CreateWindow();
    ASSERT_EQ(AcquireKeyboard(INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_BACKGROUND), S_OK);
    m_client->Focus(other);
    m_client->PressKey(KEY_E);
    m_client->Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x12});
    m_client->ReleaseKey(KEY_E);
}

TEST_F(X11Test, DestroyedWindowLosesInput) {
    ASSERT_EQ(AcquireKeyboard(INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_BACKGROUND), S_OK);
    ASSERT_EQ(AcquireMouse(INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_BACKGROUND), S_OK);
    m_client->PressKey(KEY_R);
    m_client->Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x13});
    m_client->DestroyWindow(m_window);
    ReadKeys(INPUT_E_HANDLE);
    EXPECT_EQ(ReadMouse().result, INPUT_E_HANDLE);
    EXPECT_EQ(m_keyboard->Acquire(), INPUT_E_HANDLE);
    m_client->ReleaseKey(KEY_R);
}

struct GrabCase {
    const char *name;
    bool keyboard;
};
void PrintTo(const GrabCase &value, std::ostream *out) { *out << value.name; }

class X11GrabTest : public X11Test, public ::testing::WithParamInterface<GrabCase> {
protected:
    IInputDevice *Device() {
        return GetParam().keyboard ? static_cast<IInputDevice *>(m_keyboard)
                                   : static_cast<IInputDevice *>(m_mouse);
    }
    uint8_t RivalGrab(XClient &rival, xcb_window_t window) {
        return GetParam().keyboard ? rival.GrabKeyboard(window) : rival.GrabPointer(window);
    }
};

TEST_P(X11GrabTest, ExclusiveAcquireWaitsForAnotherClientsGrab) {
    XClient rival(m_server.Display());
    const xcb_window_t rivalWindow = rival.CreateWindow();
    ASSERT_EQ(RivalGrab(rival, rivalWindow), XCB_GRAB_STATUS_SUCCESS);
    ASSERT_EQ(Device()->SetCooperativeLevel(AsWindowHandle(m_window),
                                            INPUT_LEVEL_EXCLUSIVE | INPUT_LEVEL_FOREGROUND),
              S_OK);
    EXPECT_EQ(Device()->Acquire(), INPUT_DIERR_OTHERAPPHASPRIO);
    rival.Ungrab();
    ASSERT_EQ(Device()->Acquire(), S_OK);
    // The library holds the grab now, and gives it back with the acquisition.
    EXPECT_EQ(RivalGrab(rival, rivalWindow), XCB_GRAB_STATUS_ALREADY_GRABBED);
    EXPECT_EQ(Device()->Unacquire(), S_OK);
    EXPECT_EQ(RivalGrab(rival, rivalWindow), XCB_GRAB_STATUS_SUCCESS);
}

TEST_P(X11GrabTest, InputArrivesWhileGrabbed) {
    ASSERT_EQ(Device()->SetCooperativeLevel(AsWindowHandle(m_window),
                                            INPUT_LEVEL_EXCLUSIVE | INPUT_LEVEL_FOREGROUND),
              S_OK);
    ASSERT_EQ(Device()->Acquire(), S_OK);
    if (GetParam().keyboard) {
        m_client->PressKey(KEY_RIGHTCTRL);
        m_client->Sync();
        EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x9D});
        m_client->ReleaseKey(KEY_RIGHTCTRL);
    } else {
        m_client->MoveBy(-7, 9);
        m_client->Click(3);
        m_client->Sync();
        const MouseRead read = ReadMouse();
        EXPECT_EQ(read.deltas, (std::array<int32_t, 3>{-7, 9, 0}));
        EXPECT_EQ(read.buttons, (std::array<uint8_t, 8>{0, 0x80}));
        // Confined: the pointer stays inside the window however far it moves.
        m_client->MoveBy(-3000, 3000);
        const PointerPosition position = m_client->Pointer();
        EXPECT_GE(position.x, 100);
        EXPECT_LT(position.x, 500);
        EXPECT_GE(position.y, 100);
        EXPECT_LT(position.y, 400);
        EXPECT_EQ(ReadMouse().deltas, (std::array<int32_t, 3>{-3000, 3000, 0}));
    }
}

TEST_P(X11GrabTest, ReleaseWithoutUnacquireGivesTheGrabBack) {
    ASSERT_EQ(Device()->SetCooperativeLevel(AsWindowHandle(m_window),
                                            INPUT_LEVEL_EXCLUSIVE | INPUT_LEVEL_FOREGROUND),
              S_OK);
    ASSERT_EQ(Device()->Acquire(), S_OK);
    XClient rival(m_server.Display());
    const xcb_window_t rivalWindow = rival.CreateWindow();
    EXPECT_EQ(RivalGrab(rival, rivalWindow), XCB_GRAB_STATUS_ALREADY_GRABBED);
    Device()->Release();
    if (GetParam().keyboard) {
        m_keyboard = nullptr;
    } else {
        m_mouse = nullptr;
    }
    EXPECT_EQ(RivalGrab(rival, rivalWindow), XCB_GRAB_STATUS_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Devices, X11GrabTest,
                         ::testing::Values(GrabCase{"Keyboard", true}, GrabCase{"Mouse", false}),
                         [](const ::testing::TestParamInfo<GrabCase> &info) {
                             return info.param.name;
                         });

TEST_F(X11Test, ServerKilledMidRunFailsUpdatesAndLeavesNothingOpen) {
    m_keyboard->Release();
    m_mouse->Release();
    m_system->Release();
    m_keyboard = nullptr;
    m_mouse = nullptr;
    m_system = nullptr;
    const int descriptorsBefore = OpenDescriptorCount();

    IInputSystem *system = nullptr;
    IKeyboard *keyboard = nullptr;
    IMouse *mouse = nullptr;
    ASSERT_EQ(CreateInputSystem(reinterpret_cast<HINSTANCE>(1), &system), S_OK);
    ASSERT_EQ(system->CreateKeyboard(&keyboard), S_OK);
    ASSERT_EQ(system->CreateMouse(&mouse), S_OK);
    IKeyboard *spare = nullptr;
    ASSERT_EQ(system->CreateKeyboard(&spare), S_OK);
    ASSERT_EQ(keyboard->SetCooperativeLevel(AsWindowHandle(m_window),
                                            INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_FOREGROUND),
              S_OK);
    ASSERT_EQ(mouse->SetCooperativeLevel(AsWindowHandle(m_window),
                                         INPUT_LEVEL_EXCLUSIVE | INPUT_LEVEL_FOREGROUND),
              S_OK);
    ASSERT_EQ(keyboard->Acquire(), S_OK);
    ASSERT_EQ(mouse->Acquire(), S_OK);
    m_client->PressKey(KEY_T);
    m_client->Sync();
    uint8_t keys[256];
    ASSERT_EQ(keyboard->Update(keys), S_OK);
    EXPECT_EQ(keys[0x14], 0x80);

    m_server.Kill();
    // Its first requests after the server died meet a closed socket, which the process must
    // live through.
    EXPECT_EQ(spare->Acquire(), INPUT_DIERR_NOTINITIALIZED);
    EXPECT_TRUE(FAILED(keyboard->Update(keys)));
    int32_t deltas[3];
    uint8_t buttons[8];
    EXPECT_TRUE(FAILED(mouse->Update(deltas, buttons)));
    EXPECT_EQ(keyboard->Acquire(), INPUT_DIERR_NOTINITIALIZED);
    // Requests that would write to the dead socket must not end the process either.
    EXPECT_EQ(keyboard->SetCooperativeLevel(AsWindowHandle(m_window),
                                            INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_BACKGROUND),
              INPUT_DIERR_NOTINITIALIZED);
    EXPECT_EQ(mouse->Unacquire(), S_OK);

    EXPECT_EQ(keyboard->Release(), 0);
    EXPECT_EQ(spare->Release(), 0);
    EXPECT_EQ(mouse->Release(), 0);
    EXPECT_EQ(system->Release(), 0);
    m_client.reset();
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore - 1); // the test's own connection is gone
}

TEST(X11DisplayTest, NoDisplayFailsCreation) {
    const char *saved = std::getenv("DISPLAY");
    const std::string previous = saved != nullptr ? saved : "";
    unsetenv("DISPLAY");
    IInputSystem *system = reinterpret_cast<IInputSystem *>(1);
    EXPECT_EQ(CreateInputSystem(reinterpret_cast<HINSTANCE>(1), &system),
              INPUT_DIERR_NOTINITIALIZED);
    EXPECT_EQ(system, nullptr);
    setenv("DISPLAY", ":65000", 1); // no server there: no socket of that number
    EXPECT_EQ(CreateInputSystem(reinterpret_cast<HINSTANCE>(1), &system),
              INPUT_DIERR_NOTINITIALIZED);
    if (saved != nullptr) {
        setenv("DISPLAY", previous.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}

} // namespace
} // namespace frameinput::testing
