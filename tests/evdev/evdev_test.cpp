// The evdev library on the kernel's own input devices, made through uinput. It runs where
// /dev/uinput is (a guest machine; see CMakeLists.txt): every write reaches the library's
// descriptors before it returns, so no test waits for anything.
#include <fcntl.h>
#include <grp.h>
#include <linux/input.h>
#include <linux/vt.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <frameinput/frameinput.h>
#include <frameinput/keys.h>

#include "support/real_components.h"
#include "uinput_device.h"

namespace frameinput::testing {

namespace {

using Kind = CUinputDevice::Kind;
using KeyStates = std::array<uint8_t, 256>;

constexpr uint8_t kDown = 0x80;
constexpr uint32_t kForeground = INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_FOREGROUND;
constexpr uint32_t kBackground = INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_BACKGROUND;
constexpr uint32_t kExclusive = INPUT_LEVEL_EXCLUSIVE | INPUT_LEVEL_FOREGROUND;

// With no display, any handle but null is the host's instance and window.
HINSTANCE HostInstance() { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(1)); }
HWND HostWindow() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(1)); }

struct MouseRead {
    HRESULT result;
    int32_t deltas[3];
    uint8_t buttons[8];
};

// Whether a reader of `node` of its own gets any event now.
bool ReaderGetsEvents(int reader) {
    input_event events[16];
    const ssize_t size = read(reader, events, sizeof events);
    return size > 0;
}

// Runs `body` in a child process and returns its exit status, or -1 if it did not exit.
template <class Body> int InChild(Body body) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

class CEvdevTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (access("/dev/uinput", W_OK) != 0) {
            FRAMEINPUT_SKIP_WITHOUT_COMPONENT(
                "needs /dev/uinput for the kernel's input devices (run in the guest)");
        }
    }

    void TearDown() override {
        if (m_mouse != nullptr) {
            m_mouse->Release();
        }
        if (m_keyboard != nullptr) {
            m_keyboard->Release();
        }
        if (m_system != nullptr) {
            m_system->Release();
        }
    }

    CUinputDevice &Plug(Kind kind, const std::string &name) {
        std::string error;
        auto device = CUinputDevice::Create(kind, "frameinput test " + name, &error);
        EXPECT_NE(device, nullptr) << error;
        if (device == nullptr) {
            throw std::runtime_error(error);
        }
        m_devices.push_back(std::move(device));
        return *m_devices.back();
    }

    void Unplug(CUinputDevice &device) {
        for (auto it = m_devices.begin(); it != m_devices.end(); ++it) {
            if (it->get() == &device) {
                m_devices.erase(it);
                return;
            }
        }
    }

    void CreateDevices() {
        ASSERT_EQ(CreateInputSystem(HostInstance(), &m_system), S_OK);
        ASSERT_EQ(m_system->CreateKeyboard(&m_keyboard), S_OK);
        ASSERT_EQ(m_system->CreateMouse(&m_mouse), S_OK);
    }

    HRESULT AcquireKeyboard(uint32_t flags = kForeground) {
        const HRESULT level = m_keyboard->SetCooperativeLevel(HostWindow(), flags);
        return FAILED(level) ? level : m_keyboard->Acquire();
    }

    HRESULT AcquireMouse(uint32_t flags = kForeground) {
        const HRESULT level = m_mouse->SetCooperativeLevel(HostWindow(), flags);
        return FAILED(level) ? level : m_mouse->Acquire();
    }

    KeyStates ReadKeys() {
        KeyStates keys;
        keys.fill(0xEE);
        EXPECT_EQ(m_keyboard->Update(keys.data()), S_OK);
        return keys;
    }

    MouseRead ReadMouse() {
        MouseRead read = {};
        read.result = m_mouse->Update(read.deltas, read.buttons);
        EXPECT_EQ(read.result, S_OK);
        return read;
    }

    IInputSystem *m_system = nullptr;
    IKeyboard *m_keyboard = nullptr;
    IMouse *m_mouse = nullptr;
    std::vector<std::unique_ptr<CUinputDevice>> m_devices;
};

TEST_F(CEvdevTest, KeysGoDownAndUpAndAPressBetweenReadsIsSeenOnce) {
    CUinputDevice &keyboard = Plug(Kind::Keyboard, "keyboard");
    CreateDevices();
    ASSERT_EQ(AcquireKeyboard(), S_OK);

    keyboard.Press(KEY_A);
    keyboard.Press(KEY_RIGHTCTRL);
    KeyStates keys = ReadKeys();
    EXPECT_EQ(keys[INPUT_KEY_A], kDown);
    EXPECT_EQ(keys[INPUT_KEY_RCONTROL], kDown);

    keyboard.Release(KEY_A);
    keyboard.Frame({{EV_KEY, KEY_RIGHTCTRL, 2}}); // autorepeat: still down, no new press
    keyboard.Press(KEY_Z);
    keyboard.Release(KEY_Z);
    keys = ReadKeys();
    EXPECT_EQ(keys[INPUT_KEY_A], 0);
    EXPECT_EQ(keys[INPUT_KEY_RCONTROL], kDown);
    EXPECT_EQ(keys[INPUT_KEY_Z], kDown) << "a press released before the read is seen once";
    EXPECT_EQ(ReadKeys()[INPUT_KEY_Z], 0);
}

struct ButtonCase {
    const char *name;
    unsigned int code;
    int button;
};

void PrintTo(const ButtonCase &value, std::ostream *out) { *out << value.name; }

class CButtonTest : public CEvdevTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(CButtonTest, ButtonIsDirectInputsIndex) {
    const ButtonCase &button = GetParam();
    CUinputDevice &mouse = Plug(Kind::Mouse, "mouse");
    CreateDevices();
    ASSERT_EQ(AcquireMouse(), S_OK);

    mouse.Press(button.code);
    MouseRead read = ReadMouse();
    for (int index = 0; index < 8; ++index) {
        EXPECT_EQ(read.buttons[index], index == button.button ? kDown : 0) << "button " << index;
    }
    mouse.Release(button.code);
    EXPECT_EQ(ReadMouse().buttons[button.button], 0);
}

INSTANTIATE_TEST_SUITE_P(Buttons, CButtonTest,
                         ::testing::Values(ButtonCase{"Left", BTN_LEFT, 0},
                                           ButtonCase{"Right", BTN_RIGHT, 1},
                                           ButtonCase{"Middle", BTN_MIDDLE, 2},
                                           ButtonCase{"Side", BTN_SIDE, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

struct WheelCase {
    const char *name;
    Kind kind;
    int notches[2];
    int fine[3]; // 120ths with no notch, on a hi-res wheel
    int32_t expected;
};

void PrintTo(const WheelCase &value, std::ostream *out) { *out << value.name; }

class CWheelTest : public CEvdevTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(CWheelTest, WheelIsIn120thsUpPositiveAndEachNotchCountsOnce) {
    const WheelCase &wheel = GetParam();
    CUinputDevice &mouse = Plug(wheel.kind, "wheel");
    CreateDevices();
    ASSERT_EQ(AcquireMouse(), S_OK);

    for (const int notches : wheel.notches) {
        if (notches != 0) {
            mouse.Turn(notches);
        }
    }
    for (const int amount : wheel.fine) {
        if (amount != 0) {
            mouse.TurnFinely(amount);
        }
    }
    EXPECT_EQ(ReadMouse().deltas[2], wheel.expected);
    EXPECT_EQ(ReadMouse().deltas[2], 0);
}

INSTANTIATE_TEST_SUITE_P(
    Wheels, CWheelTest,
    ::testing::Values(WheelCase{"Notches", Kind::Mouse, {2, -1}, {0, 0, 0}, 120},
                      WheelCase{"HiResNotches", Kind::HiResMouse, {2, -1}, {0, 0, 0}, 120},
                      WheelCase{"HiResParts", Kind::HiResMouse, {0, 0}, {30, 30, -15}, 45},
                      WheelCase{"HiResPartsAndNotch", Kind::HiResMouse, {-1, 0}, {60, 60, 0}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CEvdevTest, MotionIsExact) {
    CUinputDevice &mouse = Plug(Kind::Mouse, "mouse");
    CreateDevices();
    ASSERT_EQ(AcquireMouse(), S_OK);

    mouse.Move(300, -7);
    mouse.Move(-1, 1000);
    mouse.Frame({{EV_REL, REL_X, 5}});
    MouseRead read = ReadMouse();
    EXPECT_EQ(read.deltas[0], 304);
    EXPECT_EQ(read.deltas[1], 993);
    read = ReadMouse();
    EXPECT_EQ(read.deltas[0], 0);
    EXPECT_EQ(read.deltas[1], 0);
}

TEST_F(CEvdevTest, KeyboardsAndMiceMergeAndAKeyIsDownWhileAnyHoldsIt) {
    CUinputDevice &first = Plug(Kind::Keyboard, "first keyboard");
    CUinputDevice &second = Plug(Kind::Keyboard, "second keyboard");
    CUinputDevice &one = Plug(Kind::Mouse, "first mouse");
    CUinputDevice &other = Plug(Kind::HiResMouse, "second mouse");
    CreateDevices();
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    ASSERT_EQ(AcquireMouse(), S_OK);

    first.Press(KEY_A);
    second.Press(KEY_A);
    second.Press(KEY_B);
    one.Press(BTN_LEFT);
    other.Press(BTN_LEFT);
    one.Move(5, -2);
    other.Move(7, 2);
    one.Turn(1);
    other.Turn(1);
    KeyStates keys = ReadKeys();
    EXPECT_EQ(keys[INPUT_KEY_A], kDown);
    EXPECT_EQ(keys[INPUT_KEY_B], kDown);
    MouseRead read = ReadMouse();
    EXPECT_EQ(read.deltas[0], 12);
    EXPECT_EQ(read.deltas[1], 0);
    EXPECT_EQ(read.deltas[2], 240);
    EXPECT_EQ(read.buttons[0], kDown);

    first.Release(KEY_A);
    one.Release(BTN_LEFT);
    EXPECT_EQ(ReadKeys()[INPUT_KEY_A], kDown) << "the second keyboard still holds it";
    EXPECT_EQ(ReadMouse().buttons[0], kDown) << "the second mouse still holds it";

    second.Release(KEY_A);
    other.Release(BTN_LEFT);
    EXPECT_EQ(ReadKeys()[INPUT_KEY_A], 0);
    EXPECT_EQ(ReadMouse().buttons[0], 0);
}

TEST_F(CEvdevTest, DevicesPluggedInAreReadAndDevicesPulledOutLeaveNothingDown) {
    CUinputDevice &first = Plug(Kind::Mouse, "first mouse");
    CreateDevices();
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    ASSERT_EQ(AcquireMouse(), S_OK);

    CUinputDevice &keyboard = Plug(Kind::Keyboard, "late keyboard");
    CUinputDevice &mouse = Plug(Kind::Mouse, "late mouse");
    keyboard.Press(KEY_Q);
    mouse.Press(BTN_RIGHT);
    EXPECT_EQ(ReadKeys()[INPUT_KEY_Q], kDown) << "held as the library opened it";
    EXPECT_EQ(ReadMouse().buttons[1], kDown);
    mouse.Move(4, 9);
    keyboard.Press(KEY_W);
    EXPECT_EQ(ReadKeys()[INPUT_KEY_W], kDown);
    MouseRead read = ReadMouse();
    EXPECT_EQ(read.deltas[0], 4);
    EXPECT_EQ(read.deltas[1], 9);

    Unplug(keyboard);
    Unplug(mouse);
    KeyStates keys = ReadKeys();
    EXPECT_EQ(keys[INPUT_KEY_Q], 0);
    EXPECT_EQ(keys[INPUT_KEY_W], 0);
    read = ReadMouse();
    EXPECT_EQ(read.buttons[1], 0);

    first.Move(-3, 0);
    EXPECT_EQ(ReadMouse().deltas[0], -3) << "the mouse left is still read";
}

// Far more frames than the kernel's buffer for one reader holds: it drops them and queues
// SYN_DROPPED, and a release among the dropped ones must still be seen.
TEST_F(CEvdevTest, KeysReleasedWhileTheKernelDroppedEventsAreReleased) {
    constexpr int kFloodFrames = 4000;
    CUinputDevice &keyboard = Plug(Kind::Keyboard, "keyboard");
    CUinputDevice &mouse = Plug(Kind::Mouse, "mouse");
    CreateDevices();
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    ASSERT_EQ(AcquireMouse(), S_OK);
    keyboard.Press(KEY_A);
    mouse.Press(BTN_LEFT);
    ASSERT_EQ(ReadKeys()[INPUT_KEY_A], kDown);
    ASSERT_EQ(ReadMouse().buttons[0], kDown);

    keyboard.Release(KEY_A);
    mouse.Release(BTN_LEFT);
    for (int frame = 0; frame < kFloodFrames; ++frame) {
        keyboard.Press(KEY_B);
        keyboard.Release(KEY_B);
        mouse.Move(1, 1);
    }
    keyboard.Press(KEY_C);
    mouse.Press(BTN_RIGHT);

    const KeyStates keys = ReadKeys();
    EXPECT_EQ(keys[INPUT_KEY_A], 0) << "released among the dropped events";
    EXPECT_EQ(keys[INPUT_KEY_B], 0);
    EXPECT_EQ(keys[INPUT_KEY_C], kDown);
    const MouseRead read = ReadMouse();
    EXPECT_EQ(read.buttons[0], 0);
    EXPECT_EQ(read.buttons[1], kDown);
    // And reading goes on as before.
    keyboard.Release(KEY_C);
    keyboard.Press(KEY_D);
    EXPECT_EQ(ReadKeys()[INPUT_KEY_C], 0);
    EXPECT_EQ(ReadKeys()[INPUT_KEY_D], kDown);
}

struct GrabCase {
    const char *name;
    Kind kind;
    unsigned int code;
};

void PrintTo(const GrabCase &value, std::ostream *out) { *out << value.name; }

class CGrabTest : public CEvdevTest, public ::testing::WithParamInterface<GrabCase> {
protected:
    HRESULT AcquireExclusive() {
        return GetParam().kind == Kind::Keyboard ? AcquireKeyboard(kExclusive)
                                                 : AcquireMouse(kExclusive);
    }
    HRESULT UnacquireIt() {
        return GetParam().kind == Kind::Keyboard ? m_keyboard->Unacquire() : m_mouse->Unacquire();
    }
    bool LibrarySees() {
        if (GetParam().kind == Kind::Keyboard) {
            return ReadKeys()[INPUT_KEY_A] == kDown;
        }
        return ReadMouse().buttons[0] == kDown;
    }
};

TEST_P(CGrabTest, ExclusiveTakesEveryDeviceOfItsKindFromOtherReaders) {
    const GrabCase &grab = GetParam();
    CUinputDevice &device = Plug(grab.kind, "grabbed");
    CreateDevices();
    const int reader = open(device.Node().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0) << device.Node();

    // A rival's grab first: the level is refused while it holds the device.
    const int rival = open(device.Node().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_EQ(ioctl(rival, EVIOCGRAB, 1), 0);
    EXPECT_EQ(AcquireExclusive(), INPUT_DIERR_OTHERAPPHASPRIO);
    close(rival);

    ASSERT_EQ(AcquireExclusive(), S_OK);
    device.Press(grab.code);
    EXPECT_TRUE(LibrarySees());
    EXPECT_FALSE(ReaderGetsEvents(reader)) << "another reader got events of a grabbed device";

    // One plugged in while the level is held is taken too.
    CUinputDevice &late = Plug(grab.kind, "late grabbed");
    device.Release(grab.code);
    LibrarySees(); // opens the new device
    const int lateReader = open(late.Node().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(lateReader, 0);
    late.Press(grab.code);
    EXPECT_TRUE(LibrarySees());
    EXPECT_FALSE(ReaderGetsEvents(lateReader));

    ASSERT_EQ(UnacquireIt(), S_OK);
    late.Release(grab.code);
    device.Press(grab.code);
    EXPECT_TRUE(ReaderGetsEvents(reader)) << "the grab was not given back";
    EXPECT_TRUE(ReaderGetsEvents(lateReader));
    close(lateReader);
    close(reader);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CGrabTest,
                         ::testing::Values(GrabCase{"Keyboard", Kind::Keyboard, KEY_A},
                                           GrabCase{"Mouse", Kind::Mouse, BTN_LEFT}),
                         [](const auto &info) { return std::string(info.param.name); });

// What a child found, by its exit status.
enum ChildStep {
    kChildPassed = 0,
    kNoTerminal,
    kNotAcquiredInFront,
    kNotLostAway,
    kAcquiredAway,
    kBackgroundNotRead,
    kNotAcquiredBack,
    kKeyStuck,
};

const char *DescribeStep(int step) {
    switch (step) {
    case kNoTerminal:
        return "the child could not take a virtual terminal";
    case kNotAcquiredInFront:
        return "a foreground keyboard was refused on the terminal in front";
    case kNotLostAway:
        return "the foreground keyboard was not lost when another terminal came in front";
    case kAcquiredAway:
        return "a foreground keyboard was acquired while another terminal was in front";
    case kBackgroundNotRead:
        return "the background mouse was not read while another terminal was in front";
    case kNotAcquiredBack:
        return "the keyboard was refused once its terminal was in front again";
    case kKeyStuck:
        return "a key released while away was still down";
    default:
        return "the child did not finish";
    }
}

bool Activate(int console, int terminal) {
    return ioctl(console, VT_ACTIVATE, terminal) == 0 &&
           ioctl(console, VT_WAITACTIVE, terminal) == 0;
}

// The foreground is the process's own virtual terminal being the one in front. The child takes
// terminal 5 as its controlling terminal and switches the console between 5 and 6.
TEST_F(CEvdevTest, ForegroundIsTheProcesssVirtualTerminalInFront) {
    constexpr int kOwn = 5;
    constexpr int kOther = 6;
    CUinputDevice &keyboard = Plug(Kind::Keyboard, "keyboard");
    CUinputDevice &mouse = Plug(Kind::Mouse, "mouse");
    const int console = open("/dev/tty0", O_RDWR | O_CLOEXEC);
    if (console < 0) {
        FRAMEINPUT_SKIP_WITHOUT_COMPONENT(
            "needs the console's virtual terminals: /dev/tty0: " << std::strerror(errno));
    }
    const int step = InChild([&]() -> int {
        setsid();
        const int own = open("/dev/tty5", O_RDWR);
        if (own < 0 || ioctl(own, TIOCSCTTY, 1) != 0 || !Activate(console, kOwn)) {
            return kNoTerminal;
        }
        IInputSystem *system = nullptr;
        IKeyboard *keys = nullptr;
        IMouse *pointer = nullptr;
        if (CreateInputSystem(HostInstance(), &system) != S_OK ||
            system->CreateKeyboard(&keys) != S_OK || system->CreateMouse(&pointer) != S_OK ||
            keys->SetCooperativeLevel(HostWindow(), kForeground) != S_OK ||
            pointer->SetCooperativeLevel(nullptr, kBackground) != S_OK || keys->Acquire() != S_OK ||
            pointer->Acquire() != S_OK) {
            return kNotAcquiredInFront;
        }
        uint8_t state[256];
        int32_t deltas[3];
        keyboard.Press(KEY_A);
        if (keys->Update(state) != S_OK || state[INPUT_KEY_A] != kDown) {
            return kNotAcquiredInFront;
        }
        if (!Activate(console, kOther)) {
            return kNoTerminal;
        }
        if (keys->Update(state) != INPUT_DIERR_OTHERAPPHASPRIO) {
            return kNotLostAway;
        }
        keyboard.Release(KEY_A);
        if (keys->Acquire() != INPUT_DIERR_OTHERAPPHASPRIO) {
            return kAcquiredAway;
        }
        mouse.Move(2, 3);
        if (pointer->Update(deltas, nullptr) != S_OK || deltas[0] != 2 || deltas[1] != 3) {
            return kBackgroundNotRead;
        }
        if (!Activate(console, kOwn)) {
            return kNoTerminal;
        }
        if (keys->Acquire() != S_OK) {
            return kNotAcquiredBack;
        }
        if (keys->Update(state) != S_OK || state[INPUT_KEY_A] != 0) {
            return kKeyStuck;
        }
        return kChildPassed;
    });
    close(console);
    EXPECT_EQ(step, kChildPassed) << DescribeStep(step);
}

// Without the input group, nothing in /dev/input can be read: the system is refused with the
// result of no input to reach, not made with devices that never report anything.
TEST_F(CEvdevTest, NoReadableDeviceRefusesTheSystem) {
    Plug(Kind::Keyboard, "keyboard");
    const int status = InChild([]() -> int {
        const gid_t nobody = 65534;
        if (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0 ||
            setresuid(nobody, nobody, nobody) != 0) {
            return 10;
        }
        IInputSystem *system = reinterpret_cast<IInputSystem *>(1);
        const HRESULT result = CreateInputSystem(HostInstance(), &system);
        if (result != INPUT_DIERR_NOTINITIALIZED) {
            return 11;
        }
        return system == nullptr ? 0 : 12;
    });
    EXPECT_EQ(status, 0) << "10: could not drop to nobody; 11: another result; 12: a system";
}

// The monitor, with neither DISPLAY nor WAYLAND_DISPLAY set, reads this library live.
TEST_F(CEvdevTest, MonitorReadsLiveInputWithNoDisplay) {
    const std::string monitor = FRAMEINPUT_MONITOR_PATH;
    if (monitor.empty()) {
        FRAMEINPUT_SKIP_WITHOUT_COMPONENT("needs the monitor (FRAMEINPUT_BUILD_TOOLS=ON)");
    }
    CUinputDevice &keyboard = Plug(Kind::Keyboard, "keyboard");
    int output[2];
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(output[1], STDOUT_FILENO);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        execl(monitor.c_str(), monitor.c_str(), "--json", "--frames", "6000", nullptr);
        _exit(127);
    }
    close(output[1]);
    FILE *lines = fdopen(output[0], "r");
    char line[4096];
    bool running = false;
    bool pressed = false;
    // Frames come at the monitor's own pace; a press is made once the first has been shown.
    for (int count = 0; count < 3000 && !pressed && std::fgets(line, sizeof line, lines); ++count) {
        if (!running && std::strncmp(line, "{\"frame\":", 9) == 0) {
            running = true;
            keyboard.Press(KEY_A);
        }
        pressed = std::strstr(line, "\"pressed\":[{\"code\":30,\"name\":\"A\"}]") != nullptr;
    }
    kill(child, SIGTERM);
    std::fclose(lines);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(running) << "the monitor showed no frame";
    EXPECT_TRUE(pressed) << "the monitor never showed A pressed";
}

} // namespace

} // namespace frameinput::testing
