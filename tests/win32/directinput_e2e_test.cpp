// The library on real DirectInput 8, end to end: a window of the test's own on an X display,
// input injected through XTest by the program that runs this one (xtest_injector), and Update
// delivering it through the callbacks. Run by directinput_e2e.sh, which provides the display.
#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>

#include <dinput.h>

#include <frameinput/frameinput.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr DWORD kTimeoutMs = 3000;

// Asks the injector for one injection and waits until the X server has handled it.
bool Inject(const char *what, int first, int second) {
    std::printf("@inject %s %d %d\n", what, first, second);
    std::fflush(stdout);
    char answer[32] = {};
    return std::fgets(answer, sizeof answer, stdin) != nullptr && std::strcmp(answer, "ok\n") == 0;
}

// X keycodes under Xvfb's evdev keymap are the Linux KEY_* codes plus 8.
bool InjectKey(int evdevCode, bool down) { return Inject("key", evdevCode + 8, down ? 1 : 0); }

void PumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Pumps messages and runs step until it reports done or the time runs out. Wine's X11 driver
// turns X events into input only while the thread handles its messages.
template <class Step> bool PollUntil(Step step) {
    const ULONGLONG deadline = GetTickCount64() + kTimeoutMs;
    while (GetTickCount64() < deadline) {
        PumpMessages();
        if (step()) {
            return true;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    }
    return false;
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeWindow(const char *title, int x) {
    static ATOM windowClass = [] {
        WNDCLASSA description = {};
        description.lpfnWndProc = WindowProcedure;
        description.hInstance = GetModuleHandleA(nullptr);
        description.lpszClassName = "frameinput e2e";
        return RegisterClassA(&description);
    }();
    if (windowClass == 0) {
        return nullptr;
    }
    HWND window =
        CreateWindowExA(0, "frameinput e2e", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, 100, 300,
                        200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    PumpMessages();
    return window;
}

// Brings the window to the front and the pointer over it: keys reach the focused window, motion
// and buttons the window under the pointer.
bool Activate(HWND window) {
    SetForegroundWindow(window);
    if (!PollUntil([&] { return GetForegroundWindow() == window; })) {
        return false;
    }
    RECT client;
    GetClientRect(window, &client);
    POINT centre = {(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    ClientToScreen(window, &centre);
    // Once Wine's cursor stands there, the warp's motion has been handled: it cannot reach a
    // device acquired after this.
    const auto atCentre = [&] {
        POINT cursor;
        return GetCursorPos(&cursor) && cursor.x == centre.x && cursor.y == centre.y;
    };
    PumpMessages();
    if (atCentre()) {
        return true;
    }
    return Inject("warp", centre.x, centre.y) && PollUntil(atCentre);
}

// What the callbacks received, per event kind.
std::vector<uint8_t> g_keys[4];
uint8_t g_buttons[5][8];
int32_t g_deltaSum[3];

template <int Kind> void INPUT_CDECL RecordKeys(const uint8_t *keys, int32_t count) {
    g_keys[Kind].insert(g_keys[Kind].end(), keys, keys + count);
}

template <int Kind>
void INPUT_CDECL RecordButtons(const uint8_t *buttons, int32_t count, const int32_t *deltas) {
    for (int32_t index = 0; index < count && index < 8; ++index) {
        g_buttons[Kind][index] |= buttons[index];
    }
    // Every update calls every registered callback with the same motion: count it once.
    if (Kind == INPUT_EVENT_HELD) {
        for (int axis = 0; axis < 3; ++axis) {
            g_deltaSum[axis] += deltas[axis];
        }
    }
}

void ClearRecords() {
    for (auto &keys : g_keys) {
        keys.clear();
    }
    std::memset(g_buttons, 0, sizeof g_buttons);
    std::memset(g_deltaSum, 0, sizeof g_deltaSum);
}

bool Contains(const std::vector<uint8_t> &keys, uint8_t code) {
    for (uint8_t key : keys) {
        if (key == code) {
            return true;
        }
    }
    return false;
}

class DirectInputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_window = MakeWindow("frameinput host", 100);
        s_other = MakeWindow("another window", 500);
    }

    void SetUp() override {
        // Without the injector nobody would answer a request, and the test would wait forever.
        if (GetEnvironmentVariableA("FRAMEINPUT_XTEST_INJECTOR", nullptr, 0) == 0) {
            GTEST_SKIP() << "needs the XTest injector and a display: run tests/win32/"
                            "directinput_e2e.sh";
        }
        ASSERT_NE(s_window, nullptr);
        ASSERT_NE(s_other, nullptr);
        ASSERT_TRUE(Activate(s_window)) << "the test window could not be brought to the front";
        ClearRecords();
        ASSERT_EQ(CreateInputSystem(GetModuleHandleA(nullptr), &system), S_OK);
        ASSERT_EQ(system->CreateKeyboard(&keyboard), S_OK);
        ASSERT_EQ(system->CreateMouse(&mouse), S_OK);
        ASSERT_NE(keyboard, nullptr);
        ASSERT_NE(mouse, nullptr);
    }

    void TearDown() override {
        if (keyboard != nullptr) {
            EXPECT_EQ(keyboard->Release(), 0);
        }
        if (mouse != nullptr) {
            EXPECT_EQ(mouse->Release(), 0);
        }
        if (system != nullptr) {
            EXPECT_EQ(system->Release(), 0);
        }
    }

    void AcquireBoth(DWORD flags) {
        ASSERT_EQ(keyboard->SetCooperativeLevel(s_window, flags), S_OK);
        ASSERT_EQ(mouse->SetCooperativeLevel(s_window, flags), S_OK);
        ASSERT_EQ(keyboard->Acquire(), S_OK);
        ASSERT_EQ(mouse->Acquire(), S_OK);
    }

    // Presses and releases a key, each seen by Update through its callback.
    void PressAndRelease(int evdevCode, uint8_t keyCode) {
        keyboard->SetCallback(INPUT_EVENT_PRESSED, RecordKeys<INPUT_EVENT_PRESSED>);
        keyboard->SetCallback(INPUT_EVENT_RELEASED, RecordKeys<INPUT_EVENT_RELEASED>);
        uint8_t keys[256];
        ASSERT_TRUE(InjectKey(evdevCode, true));
        EXPECT_TRUE(PollUntil([&] {
            return keyboard->Update(keys) == S_OK && Contains(g_keys[INPUT_EVENT_PRESSED], keyCode);
        })) << "no press of key 0x"
            << std::hex << int{keyCode};
        EXPECT_EQ(keys[keyCode], 0x80);
        ASSERT_TRUE(InjectKey(evdevCode, false));
        EXPECT_TRUE(PollUntil([&] {
            return keyboard->Update(keys) == S_OK &&
                   Contains(g_keys[INPUT_EVENT_RELEASED], keyCode);
        })) << "no release of key 0x"
            << std::hex << int{keyCode};
        EXPECT_EQ(keys[keyCode], 0);
        EXPECT_EQ(g_keys[INPUT_EVENT_PRESSED], std::vector<uint8_t>{keyCode})
            << "other keys went down too";
    }

    static HWND s_window;
    static HWND s_other;
    IInputSystem *system = nullptr;
    IKeyboard *keyboard = nullptr;
    IMouse *mouse = nullptr;
};

HWND DirectInputTest::s_window = nullptr;
HWND DirectInputTest::s_other = nullptr;

struct KeyCase {
    const char *name;
    int evdevCode;
    uint8_t keyCode;
};

class Keys : public DirectInputTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, ArriveWithTheirDirectInputCode) {
    AcquireBoth(DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    PressAndRelease(GetParam().evdevCode, GetParam().keyCode);
}

// Raw keycodes, not keysyms: a synthetic right Ctrl must not bring the left one with it.
INSTANTIATE_TEST_SUITE_P(
    DirectInput, Keys,
    ::testing::Values(KeyCase{"A", 30, DIK_A}, KeyCase{"Escape", 1, DIK_ESCAPE},
                      KeyCase{"LeftShift", 42, DIK_LSHIFT},
                      KeyCase{"RightControl", 97, DIK_RCONTROL},
                      KeyCase{"KeypadEnter", 96, DIK_NUMPADENTER}, KeyCase{"Up", 103, DIK_UP},
                      KeyCase{"Pause", 119, DIK_PAUSE}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

TEST_F(DirectInputTest, MotionArrivesScaledBySensitivity) {
    AcquireBoth(DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    mouse->SetCallback(INPUT_EVENT_HELD, RecordButtons<INPUT_EVENT_HELD>);
    mouse->SetSensitivity(MOUSE_AXIS_X, 2.0f);
    mouse->SetSensitivity(MOUSE_AXIS_Y, 3.0f);
    mouse->SetSensitivity(MOUSE_AXIS_Z, 0.5f);
    ASSERT_EQ(mouse->Update(nullptr, nullptr), S_OK);
    std::memset(g_deltaSum, 0, sizeof g_deltaSum);

    ASSERT_TRUE(Inject("motion", 7, -4));
    ASSERT_TRUE(Inject("button", 4, 1)); // one wheel notch away from the user
    ASSERT_TRUE(Inject("button", 4, 0));
    EXPECT_TRUE(PollUntil([&] {
        return mouse->Update(nullptr, nullptr) == S_OK && g_deltaSum[0] == 14 &&
               g_deltaSum[1] == -12 && g_deltaSum[2] == 60;
    })) << "motion "
        << g_deltaSum[0] << " " << g_deltaSum[1] << " " << g_deltaSum[2];
}

struct ButtonCase {
    const char *name;
    int xButton;
    int index;
};

class Buttons : public DirectInputTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(Buttons, ArriveInTheirDirectInputSlot) {
    AcquireBoth(DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    mouse->SetCallback(INPUT_EVENT_PRESSED, RecordButtons<INPUT_EVENT_PRESSED>);
    mouse->SetCallback(INPUT_EVENT_RELEASED, RecordButtons<INPUT_EVENT_RELEASED>);
    const int index = GetParam().index;
    uint8_t buttons[8];
    ASSERT_TRUE(Inject("button", GetParam().xButton, 1));
    EXPECT_TRUE(PollUntil([&] {
        return mouse->Update(nullptr, buttons) == S_OK &&
               g_buttons[INPUT_EVENT_PRESSED][index] == 0x80;
    }));
    EXPECT_EQ(buttons[index], 0x80);
    ASSERT_TRUE(Inject("button", GetParam().xButton, 0));
    EXPECT_TRUE(PollUntil([&] {
        return mouse->Update(nullptr, buttons) == S_OK &&
               g_buttons[INPUT_EVENT_RELEASED][index] == 0x80;
    }));
    for (int other = 0; other < 8; ++other) {
        EXPECT_EQ(g_buttons[INPUT_EVENT_PRESSED][other], other == index ? 0x80 : 0)
            << "button slot " << other;
    }
}

INSTANTIATE_TEST_SUITE_P(DirectInput, Buttons,
                         ::testing::Values(ButtonCase{"Left", 1, 0}, ButtonCase{"Right", 3, 1},
                                           ButtonCase{"Middle", 2, 2}, ButtonCase{"Back", 8, 3}),
                         [](const ::testing::TestParamInfo<ButtonCase> &info) {
                             return std::string(info.param.name);
                         });

// What Wine's DirectInput answers for each cooperative level, passed through unchanged.
struct LevelCase {
    const char *name;
    bool withWindow;
    DWORD flags;
    HRESULT level;   // SetCooperativeLevel
    HRESULT acquire; // Acquire after it, when the level was taken
};

class CooperativeLevels : public DirectInputTest,
                          public ::testing::WithParamInterface<LevelCase> {};

TEST_P(CooperativeLevels, AnswerAsDirectInputDoes) {
    const LevelCase &level = GetParam();
    HWND window = level.withWindow ? s_window : nullptr;
    IInputDevice *devices[] = {keyboard, mouse};
    for (IInputDevice *device : devices) {
        SCOPED_TRACE(device == keyboard ? "keyboard" : "mouse");
        EXPECT_EQ(device->SetCooperativeLevel(window, level.flags), level.level);
        if (SUCCEEDED(level.level)) {
            EXPECT_EQ(device->Acquire(), level.acquire);
            EXPECT_EQ(device->Acquire(), S_FALSE) << "a second Acquire";
            device->Unacquire();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Wine, CooperativeLevels,
    ::testing::Values(
        LevelCase{"NonexclusiveForeground", true, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, S_OK,
                  S_OK},
        LevelCase{"NonexclusiveBackground", true, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, S_OK,
                  S_OK},
        LevelCase{"ExclusiveForeground", true, DISCL_EXCLUSIVE | DISCL_FOREGROUND, S_OK, S_OK},
        LevelCase{"ExclusiveBackground", true, DISCL_EXCLUSIVE | DISCL_BACKGROUND, E_NOTIMPL, S_OK},
        LevelCase{"NoWindow", false, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, E_HANDLE, S_OK}),
    [](const ::testing::TestParamInfo<LevelCase> &info) { return std::string(info.param.name); });

TEST_F(DirectInputTest, ForegroundLevelOfAnInactiveWindowIsRefused) {
    ASSERT_EQ(keyboard->SetCooperativeLevel(s_other, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), S_OK);
    EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);
    uint8_t keys[256];
    std::memset(keys, 0xFF, sizeof keys);
    EXPECT_EQ(keyboard->Update(keys), S_OK) << "an unacquired keyboard reads nothing";
    EXPECT_EQ(keys[0], 0);
}

// Wine takes a foreground device away when its window loses the focus, and answers the next read
// with DIERR_NOTACQUIRED. Update then acquires again by itself: with the window back in front
// that succeeds and the keyboard reads on.
TEST_F(DirectInputTest, KeyboardReacquiresItselfOnceItsWindowIsBack) {
    AcquireBoth(DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    SetForegroundWindow(s_other);
    ASSERT_TRUE(PollUntil([&] { return GetForegroundWindow() == s_other; }));
    ASSERT_TRUE(Activate(s_window));
    EXPECT_EQ(keyboard->Update(nullptr), S_OK) << "the re-acquire after the failed read";
    PressAndRelease(30, DIK_A);
}

// While the window is behind another, the re-acquire fails: that one Update reports it, later
// ones read nothing until the host acquires again.
TEST_F(DirectInputTest, KeyboardReportsAFailedReacquireOnceAndWaitsForTheHost) {
    AcquireBoth(DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    SetForegroundWindow(s_other);
    EXPECT_TRUE(PollUntil([&] { return keyboard->Update(nullptr) == DIERR_OTHERAPPHASPRIO; }))
        << "the read after the focus loss did not lead to a refused Acquire";
    uint8_t keys[256];
    std::memset(keys, 0xFF, sizeof keys);
    EXPECT_EQ(keyboard->Update(keys), S_OK);
    EXPECT_EQ(keys[0], 0) << "an unacquired keyboard reads nothing";

    ASSERT_TRUE(Activate(s_window));
    ASSERT_EQ(keyboard->Acquire(), S_OK);
    PressAndRelease(30, DIK_A);
}

} // namespace
