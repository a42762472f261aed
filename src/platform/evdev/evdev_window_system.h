// The kernel's input devices as the window system under the emulated DirectInput layer, for hosts
// with no display server.
//
// Every keyboard of /dev/input is merged into the one system keyboard and every relative pointer
// into the one system mouse, as DirectInput's are: a key or button is down while any device holds
// it. Devices are read without blocking through one epoll set, which also carries the hotplug
// notices of /dev/input (inotify) and the console's switches of the active virtual terminal; an
// idle read is one epoll_wait that finds nothing. Events are read in batches straight from the
// device and decoded here, and libevdev keeps each device's key state, so that when the kernel
// drops events (SYN_DROPPED) its resynchronisation gives the keys that changed meanwhile.
#pragma once

#include <linux/input.h>

#include <cstdint>

#include "platform/emulated/window_system.h"

struct libevdev;

namespace frameinput::platform::evdev {

using emulated::IEventSink;
using emulated::IStateSeed;
using emulated::WindowHandle;

// The devices read at once: further ones plugged in are left unread until a slot is free.
constexpr int kMostDevices = 32;
// The windows whose devices hear of the terminal's switches; a host uses one.
constexpr int kMostWindows = 16;
// Events taken from a device by one read.
constexpr int kEventsPerRead = 256;

// One open device, in a slot of the fixed table.
struct InputDevice {
    libevdev *device;
    int fd;          // -1: the slot is free
    int number;      // N of /dev/input/eventN
    bool keyboard;   // has keys that DirectInput names
    bool mouse;      // has REL_X and REL_Y
    bool hiResWheel; // REL_WHEEL_HI_RES is its wheel, and REL_WHEEL only repeats it
    bool grabbed;
    bool resyncing;       // the previous read stopped inside libevdev's resynchronisation
    uint8_t buttonsDown;  // bit n: DirectInput's button n
    uint8_t keysDown[32]; // by evdev code, below 256
    // Motion of the drain under way, reported as it ends.
    int64_t motion[2];
    int64_t wheel;
};

class CEvdevWindowSystem final : public emulated::IWindowSystem {
public:
    static CEvdevWindowSystem *Open(IEventSink &sink, emulated::OpenFailure *failure);
    ~CEvdevWindowSystem() override;

    bool Broken() override { return false; }
    void ReadEvents() override;
    bool IsWindowHandle(WindowHandle window) override { return window != emulated::kNoWindow; }
    bool WindowExists(WindowHandle) override { return true; }
    bool HasFocus(WindowHandle window) override;
    void SelectInput(bool, bool) override {}
    void WatchWindow(WindowHandle window, bool watch) override;
    uint32_t Seed(DeviceIdentifier kind, IStateSeed &seed) override;
    bool Grab(DeviceIdentifier kind, WindowHandle window) override;
    void Ungrab(DeviceIdentifier kind) override;
    void Synchronize() override {}

private:
    enum class OpenResult { Opened, Unused, Denied, Failed };

    explicit CEvdevWindowSystem(IEventSink &sink);

    // Opens every event device there is now; false when there are some and none could be opened
    // (no permission).
    bool OpenAll();
    OpenResult OpenDevice(int number);
    // Closes the device, reporting every key and button it held as released.
    void CloseDevice(InputDevice &device);
    InputDevice *FindDevice(int number);

    void DrainDevice(InputDevice &device);
    void Dispatch(InputDevice &device, const input_event &event);
    // After the kernel dropped events: libevdev's resynchronisation, then the device read empty
    // through libevdev.
    void DrainAfterDrop(InputDevice &device);
    void NoteKey(InputDevice &device, uint32_t code, bool down);
    void FlushMotion(InputDevice &device);

    void TakeHotplug();
    void TakeTerminalSwitch();
    bool OnOwnTerminal();

    uint32_t SlotBit(const InputDevice &device) const { return 1u << (&device - m_devices); }

    bool WantsGrab(const InputDevice &device) const;
    bool ApplyGrab(InputDevice &device);

    uint32_t NextSerial() { return m_serial++; }

    IEventSink &m_sink;
    int m_epoll = -1;
    int m_hotplug = -1;        // inotify on /dev/input
    int m_activeTerminal = -1; // /sys/class/tty/tty0/active, or -1 where foreground is always
    int m_terminal = 0;        // the process's virtual terminal, 0 for none
    bool m_foreground = true;  // as last reported
    bool m_reporting = false;  // off while the devices are first opened
    bool m_grabs[2] = {false, false}; // by kind: the keyboard's, the mouse's
    uint32_t m_serial = 1;
    // Bit n: the previous read of device n stopped with events left (at its bound, or in a
    // resynchronisation), and the next one goes on with it first.
    uint32_t m_unfinished = 0;
    static_assert(kMostDevices <= 32, "one bit a device");
    // How many devices hold each DirectInput key and button down.
    uint8_t m_keyHolders[256] = {};
    uint8_t m_buttonHolders[emulated::kMouseButtons] = {};
    WindowHandle m_windows[kMostWindows] = {};
    int m_windowCount = 0;
    InputDevice m_devices[kMostDevices];
    input_event m_batch[kEventsPerRead];
};

} // namespace frameinput::platform::evdev
