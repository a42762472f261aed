#include "evdev_window_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

namespace frameinput::platform::evdev {

namespace {

constexpr char kInputFolder[] = "/dev/input";
// Where the console says which virtual terminal is in front ("tty3"); it signals a switch with
// EPOLLPRI, as logind watches it.
constexpr char kActiveTerminal[] = "/sys/class/tty/tty0/active";

// The epoll tags of the two descriptors that are no device (devices are tagged by their slot).
constexpr uint32_t kHotplugTag = kMostDevices;
constexpr uint32_t kTerminalTag = kMostDevices + 1;

// N of a name "eventN", or -1.
int EventNumber(const char *name) {
    if (std::strncmp(name, "event", 5) != 0 || name[5] < '0' || name[5] > '9') {
        return -1;
    }
    char *end = nullptr;
    const long number = std::strtol(name + 5, &end, 10);
    return *end == '\0' && number <= 1 << 20 ? static_cast<int>(number) : -1;
}

// The virtual terminal this process has as its controlling terminal (/dev/ttyN: major 4, minor
// 1 to 63), or 0.
int ControllingVirtualTerminal() {
    const int fd = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    char stat[512];
    const ssize_t size = read(fd, stat, sizeof stat - 1);
    close(fd);
    if (size <= 0) {
        return 0;
    }
    stat[size] = '\0';
    // The command's name may hold anything; the fields after its closing parenthesis are
    // state, ppid, pgrp, session, tty_nr.
    const char *field = std::strrchr(stat, ')');
    for (int skipped = 0; field != nullptr && skipped < 5; ++skipped) {
        field = std::strchr(field + 1, ' ');
    }
    if (field == nullptr) {
        return 0;
    }
    const unsigned long device = std::strtoul(field + 1, nullptr, 10);
    const unsigned long major = (device >> 8) & 0xfff;
    const unsigned long minor = (device & 0xff) | ((device >> 12) & 0xfff00);
    return major == 4 && minor >= 1 && minor <= 63 ? static_cast<int>(minor) : 0;
}

// The virtual terminal in front, read from the console's file, or -1.
int ActiveTerminal(int fd) {
    char text[16];
    const ssize_t size = pread(fd, text, sizeof text - 1, 0);
    if (size <= 3 || std::strncmp(text, "tty", 3) != 0) {
        return -1;
    }
    text[size] = '\0';
    return static_cast<int>(std::strtol(text + 3, nullptr, 10));
}

} // namespace

CEvdevWindowSystem::CEvdevWindowSystem(IEventSink &sink) : m_sink(sink) {
    for (InputDevice &device : m_devices) {
        device = InputDevice{};
        device.fd = -1;
    }
}

CEvdevWindowSystem *CEvdevWindowSystem::Open(IEventSink &sink, emulated::OpenFailure *failure) {
    auto *created = new (std::nothrow) CEvdevWindowSystem(sink);
    if (created == nullptr) {
        *failure = emulated::OpenFailure::OutOfMemory;
        return nullptr;
    }
    created->m_epoll = epoll_create1(EPOLL_CLOEXEC);
    created->m_hotplug = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    epoll_event watch = {};
    watch.events = EPOLLIN;
    watch.data.u32 = kHotplugTag;
    // Watched before the folder is listed, so that no device comes between the two unseen.
    const bool watching =
        created->m_epoll >= 0 && created->m_hotplug >= 0 &&
        inotify_add_watch(created->m_hotplug, kInputFolder,
                          IN_CREATE | IN_ATTRIB | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM) >= 0 &&
        epoll_ctl(created->m_epoll, EPOLL_CTL_ADD, created->m_hotplug, &watch) == 0;
    // No device that can be read: no input subsystem, or no permission to read it.
    if (!watching || !created->OpenAll()) {
        delete created;
        *failure = emulated::OpenFailure::NoDisplay;
        return nullptr;
    }
    created->m_terminal = ControllingVirtualTerminal();
    if (created->m_terminal != 0) {
        created->m_activeTerminal = open(kActiveTerminal, O_RDONLY | O_CLOEXEC);
        watch.events = EPOLLPRI;
        watch.data.u32 = kTerminalTag;
        if (created->m_activeTerminal >= 0 &&
            epoll_ctl(created->m_epoll, EPOLL_CTL_ADD, created->m_activeTerminal, &watch) != 0) {
            close(created->m_activeTerminal);
            created->m_activeTerminal = -1;
        }
        created->m_foreground = created->OnOwnTerminal();
    }
    created->m_reporting = true;
    return created;
}

CEvdevWindowSystem::~CEvdevWindowSystem() {
    m_reporting = false;
    for (InputDevice &device : m_devices) {
        if (device.fd >= 0) {
            CloseDevice(device);
        }
    }
    for (const int fd : {m_activeTerminal, m_hotplug, m_epoll}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

bool CEvdevWindowSystem::OpenAll() {
    DIR *folder = opendir(kInputFolder);
    if (folder == nullptr) {
        return false;
    }
    bool any = false;
    bool readable = false;
    while (const dirent *entry = readdir(folder)) {
        const int number = EventNumber(entry->d_name);
        if (number >= 0) {
            any = true;
            const OpenResult result = OpenDevice(number);
            readable = readable || result == OpenResult::Opened || result == OpenResult::Unused;
        }
    }
    closedir(folder);
    // With no device yet, the first to come is read when it is plugged in.
    return readable || !any;
}

void CEvdevWindowSystem::ReadEvents() {
    // The devices a drain left unfinished go on first, once: a drain that stops at its bound
    // here waits for the next read.
    const uint32_t resumed = m_unfinished;
    for (uint32_t left = resumed; left != 0; left &= left - 1) {
        InputDevice &device = m_devices[__builtin_ctz(left)];
        if (device.fd >= 0) {
            DrainDevice(device);
        }
    }
    epoll_event ready[kMostDevices + 2];
    const int count = epoll_wait(m_epoll, ready, kMostDevices + 2, 0);
    bool hotplug = false;
    bool terminal = false;
    for (int index = 0; index < count; ++index) {
        const uint32_t tag = ready[index].data.u32;
        if (tag == kHotplugTag) {
            hotplug = true;
        } else if (tag == kTerminalTag) {
            terminal = true;
        } else if (tag < kMostDevices && m_devices[tag].fd >= 0 &&
                   (resumed & m_unfinished & (1u << tag)) == 0) {
            // A resumed device that finished is read again: its notice may be of events that
            // came after that drain, and an edge-triggered notice comes only once.
            DrainDevice(m_devices[tag]);
        }
    }
    // After the devices, so that a device's last events come before its removal.
    if (hotplug) {
        TakeHotplug();
    }
    if (terminal) {
        TakeTerminalSwitch();
    }
}

// Only here, on a notice that a device node came, went or changed its permissions, is a device
// opened or closed; its events up to now are read at once.
void CEvdevWindowSystem::TakeHotplug() {
    alignas(inotify_event) char notices[4096];
    bool overflowed = false;
    for (;;) {
        const ssize_t size = read(m_hotplug, notices, sizeof notices);
        if (size <= 0) {
            break;
        }
        for (ssize_t offset = 0; offset < size;) {
            const auto *notice = reinterpret_cast<const inotify_event *>(notices + offset);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + notice->len);
            overflowed = overflowed || (notice->mask & IN_Q_OVERFLOW) != 0;
            const int number = notice->len > 0 ? EventNumber(notice->name) : -1;
            if (number < 0) {
                continue;
            }
            if ((notice->mask & (IN_DELETE | IN_MOVED_FROM)) != 0) {
                if (InputDevice *device = FindDevice(number)) {
                    CloseDevice(*device);
                }
            } else if (FindDevice(number) == nullptr && OpenDevice(number) == OpenResult::Opened) {
                DrainDevice(*FindDevice(number));
            }
        }
    }
    // Notices were lost: the folder tells what is there now.
    if (overflowed) {
        OpenAll();
    }
}

bool CEvdevWindowSystem::OnOwnTerminal() {
    return m_activeTerminal < 0 || ActiveTerminal(m_activeTerminal) == m_terminal;
}

void CEvdevWindowSystem::TakeTerminalSwitch() {
    // The read takes the notice too.
    const bool foreground = OnOwnTerminal();
    if (foreground == m_foreground) {
        return;
    }
    m_foreground = foreground;
    const uint32_t serial = NextSerial();
    for (int index = 0; index < m_windowCount; ++index) {
        m_sink.FocusChanged(m_windows[index], foreground, serial);
    }
}

bool CEvdevWindowSystem::HasFocus(WindowHandle) { return m_terminal == 0 || OnOwnTerminal(); }

void CEvdevWindowSystem::WatchWindow(WindowHandle window, bool watch) {
    for (int index = 0; index < m_windowCount; ++index) {
        if (m_windows[index] == window) {
            if (!watch) {
                m_windows[index] = m_windows[--m_windowCount];
            }
            return;
        }
    }
    if (watch && m_windowCount < kMostWindows) {
        m_windows[m_windowCount++] = window;
    }
}

// The state is the merged holders after every event queued until now; what that read reports is
// part of the seed.
uint32_t CEvdevWindowSystem::Seed(DeviceIdentifier kind, IStateSeed &seed) {
    ReadEvents();
    if (kind == DeviceIdentifier::SysKeyboard) {
        for (uint32_t key = 1; key < 256; ++key) {
            if (m_keyHolders[key] != 0) {
                seed.KeyDown(static_cast<uint8_t>(key));
            }
        }
    } else {
        for (int button = 0; button < emulated::kMouseButtons; ++button) {
            if (m_buttonHolders[button] != 0) {
                seed.ButtonDown(button);
            }
        }
    }
    return m_serial;
}

} // namespace frameinput::platform::evdev

namespace frameinput::platform::emulated {

IWindowSystem *OpenWindowSystem(HINSTANCE, IEventSink &sink, OpenFailure *failure) {
    return evdev::CEvdevWindowSystem::Open(sink, failure);
}

} // namespace frameinput::platform::emulated
