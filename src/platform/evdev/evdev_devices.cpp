// The devices of the evdev window system: opening and classifying them, reading their events,
// merging their keys and buttons, and resynchronising after the kernel dropped events.
#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "evdev_window_system.h"
#include "platform/linux/evdev_keys.h"

namespace frameinput::platform::evdev {

namespace {

// A drain stops after this many full reads (16384 events), so that a device flooding without
// pause cannot keep a frame inside the library; the rest is read by the next one.
constexpr int kMostReadsPerDrain = 64;
// Resynchronisations in a row before the rest waits for the next read.
constexpr int kMostResyncs = 4;

// BTN_LEFT, BTN_RIGHT, BTN_MIDDLE and BTN_SIDE are DirectInput's buttons 0 to 3, in code order.
int ToButtonIndex(uint32_t code) {
    return code >= BTN_LEFT && code < BTN_LEFT + emulated::kMouseButtons
               ? static_cast<int>(code - BTN_LEFT)
               : -1;
}

bool HasNamedKey(libevdev *device) {
    for (uint32_t code = 1; code < 256; ++code) {
        if (linux_keys::EvdevToKeyCode(code) != 0 &&
            libevdev_has_event_code(device, EV_KEY, code) != 0) {
            return true;
        }
    }
    return false;
}

bool IsKeyDown(const InputDevice &device, uint32_t code) {
    return (device.keysDown[code / 8] & (1u << (code % 8))) != 0;
}

// Motion and wheel of a mouse, summed until the drain ends.
inline void AddMotion(InputDevice &device, const input_event &event) {
    if (!device.mouse) {
        return;
    }
    switch (event.code) {
    case REL_X:
    case REL_Y:
        device.motion[event.code] += event.value;
        break;
    case REL_WHEEL:
        if (!device.hiResWheel) {
            device.wheel += static_cast<int64_t>(event.value) * emulated::kWheelNotch;
        }
        break;
    case REL_WHEEL_HI_RES:
        // Already in 120ths of a notch, up positive.
        device.wheel += event.value;
        break;
    default:
        break;
    }
}

constexpr emulated::FixedPoint ToFixedPoint(int64_t units) {
    return static_cast<emulated::FixedPoint>(static_cast<uint64_t>(units)
                                             << emulated::kFixedPointShift);
}

} // namespace

InputDevice *CEvdevWindowSystem::FindDevice(int number) {
    for (InputDevice &device : m_devices) {
        if (device.fd >= 0 && device.number == number) {
            return &device;
        }
    }
    return nullptr;
}

CEvdevWindowSystem::OpenResult CEvdevWindowSystem::OpenDevice(int number) {
    if (FindDevice(number) != nullptr) {
        return OpenResult::Opened;
    }
    InputDevice *slot = nullptr;
    for (InputDevice &device : m_devices) {
        if (device.fd < 0) {
            slot = &device;
            break;
        }
    }
    char path[32];
    std::snprintf(path, sizeof path, "/dev/input/event%d", number);
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno == EACCES || errno == EPERM ? OpenResult::Denied : OpenResult::Failed;
    }
    libevdev *device = nullptr;
    if (libevdev_new_from_fd(fd, &device) != 0) {
        close(fd);
        return OpenResult::Failed;
    }
    const bool keyboard = HasNamedKey(device);
    const bool mouse = libevdev_has_event_code(device, EV_REL, REL_X) != 0 &&
                       libevdev_has_event_code(device, EV_REL, REL_Y) != 0;
    if ((!keyboard && !mouse) || slot == nullptr) {
        libevdev_free(device);
        close(fd);
        return OpenResult::Unused;
    }
    epoll_event watch = {};
    // Edge-triggered: every drain reads the device empty (or marks it unfinished), so a read
    // after one that emptied it finds an empty ready list rather than polling the device again.
    watch.events = EPOLLIN | EPOLLET;
    watch.data.u32 = static_cast<uint32_t>(slot - m_devices);
    if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &watch) != 0) {
        libevdev_free(device);
        close(fd);
        return OpenResult::Failed;
    }
    *slot = InputDevice{};
    slot->device = device;
    slot->fd = fd;
    slot->number = number;
    slot->keyboard = keyboard;
    slot->mouse = mouse;
    slot->hiResWheel = libevdev_has_event_code(device, EV_REL, REL_WHEEL_HI_RES) != 0;
    // What it holds as it is opened: libevdev read its state.
    for (uint32_t code = 1; code < 256; ++code) {
        if (libevdev_get_event_value(device, EV_KEY, code) != 0) {
            NoteKey(*slot, code, true);
        }
    }
    for (uint32_t code = BTN_LEFT; code < BTN_LEFT + emulated::kMouseButtons; ++code) {
        if (libevdev_get_event_value(device, EV_KEY, code) != 0) {
            NoteKey(*slot, code, true);
        }
    }
    ApplyGrab(*slot);
    return OpenResult::Opened;
}

void CEvdevWindowSystem::CloseDevice(InputDevice &device) {
    for (uint32_t code = 1; code < 256; ++code) {
        if (IsKeyDown(device, code)) {
            NoteKey(device, code, false);
        }
    }
    for (uint32_t code = BTN_LEFT; code < BTN_LEFT + emulated::kMouseButtons; ++code) {
        NoteKey(device, code, false);
    }
    // Closing the descriptor takes it out of the epoll set and gives back its grab.
    m_unfinished &= ~SlotBit(device);
    libevdev_free(device.device);
    close(device.fd);
    device = InputDevice{};
    device.fd = -1;
}

void CEvdevWindowSystem::NoteKey(InputDevice &device, uint32_t code, bool down) {
    const int button = device.mouse ? ToButtonIndex(code) : -1;
    if (button >= 0) {
        const auto bit = static_cast<uint8_t>(1u << button);
        if (((device.buttonsDown & bit) != 0) == down) {
            return;
        }
        device.buttonsDown =
            static_cast<uint8_t>(down ? device.buttonsDown | bit : device.buttonsDown & ~bit);
        libevdev_set_event_value(device.device, EV_KEY, code, down ? 1 : 0);
        const bool changed = down ? m_buttonHolders[button]++ == 0 : --m_buttonHolders[button] == 0;
        if (changed && m_reporting) {
            m_sink.ButtonChanged(button, down, NextSerial());
        }
        return;
    }
    if (code >= 256 || IsKeyDown(device, code) == down) {
        return;
    }
    const auto bit = static_cast<uint8_t>(1u << (code % 8));
    device.keysDown[code / 8] = static_cast<uint8_t>(down ? device.keysDown[code / 8] | bit
                                                          : device.keysDown[code / 8] & ~bit);
    // libevdev's view is what its resynchronisation compares the kernel's with.
    libevdev_set_event_value(device.device, EV_KEY, code, down ? 1 : 0);
    const uint8_t key = linux_keys::EvdevToKeyCode(code);
    if (key == 0) {
        return;
    }
    const bool changed = down ? m_keyHolders[key]++ == 0 : --m_keyHolders[key] == 0;
    if (changed && m_reporting) {
        m_sink.KeyChanged(key, down, NextSerial());
    }
}

// Motion is reported once a drain: the layer sums it anyway, and every event of one drain is new
// to the same devices.
void CEvdevWindowSystem::FlushMotion(InputDevice &device) {
    if (device.motion[0] != 0 || device.motion[1] != 0) {
        m_sink.MouseMoved(ToFixedPoint(device.motion[0]), ToFixedPoint(device.motion[1]),
                          NextSerial());
        device.motion[0] = 0;
        device.motion[1] = 0;
    }
    if (device.wheel != 0) {
        // Past the 32-bit range a flood wraps, as the layer's sum does.
        m_sink.WheelTurned(static_cast<int32_t>(static_cast<uint32_t>(device.wheel)), NextSerial());
        device.wheel = 0;
    }
}

void CEvdevWindowSystem::Dispatch(InputDevice &device, const input_event &event) {
    if (event.type == EV_REL) {
        AddMotion(device, event);
    } else if (event.type == EV_KEY && event.value != 2) {
        // 2 is the kernel's autorepeat of a key already down.
        NoteKey(device, event.code, event.value != 0);
    }
}

// One read takes as many events as the batch holds; a shorter read found the device's buffer
// empty, so the drain ends without the read that would say so.
void CEvdevWindowSystem::DrainDevice(InputDevice &device) {
    const uint32_t bit = SlotBit(device);
    const bool resume = (m_unfinished & bit) != 0;
    m_unfinished &= ~bit;
    if (resume && device.resyncing) {
        DrainAfterDrop(device);
        return;
    }
    for (int reads = 0; reads < kMostReadsPerDrain; ++reads) {
        const ssize_t size = read(device.fd, m_batch, sizeof m_batch);
        if (size < 0) {
            if (errno == EAGAIN) {
                break;
            }
            if (errno == EINTR) {
                m_unfinished |= bit;
                break;
            }
            // ENODEV: unplugged.
            CloseDevice(device);
            return;
        }
        const auto count = static_cast<size_t>(size) / sizeof(input_event);
        for (size_t index = 0; index < count; ++index) {
            const input_event &event = m_batch[index];
            // Most of a busy read is motion and the reports that end its frames.
            if (event.type == EV_REL) {
                AddMotion(device, event);
            } else if (event.type == EV_SYN) {
                if (event.code == SYN_DROPPED) {
                    // The rest of the batch came before the state the resynchronisation reads.
                    DrainAfterDrop(device);
                    return;
                }
            } else {
                Dispatch(device, event);
            }
        }
        if (static_cast<size_t>(size) < sizeof m_batch) {
            break;
        }
        if (reads + 1 == kMostReadsPerDrain) {
            m_unfinished |= bit;
        }
    }
    FlushMotion(device);
}

// libevdev's resynchronisation gives the keys and buttons that changed while events were lost,
// against its view; then what libevdev read meanwhile and what came since are read through it,
// until the device is empty or drops events again.
void CEvdevWindowSystem::DrainAfterDrop(InputDevice &device) {
    // The motion of a frame cut short by the drop is not known whole.
    device.motion[0] = 0;
    device.motion[1] = 0;
    device.wheel = 0;
    input_event event;
    int status = libevdev_next_event(device.device, LIBEVDEV_READ_FLAG_FORCE_SYNC, &event);
    for (int round = 0; round < kMostResyncs && status == LIBEVDEV_READ_STATUS_SYNC; ++round) {
        while ((status = libevdev_next_event(device.device, LIBEVDEV_READ_FLAG_SYNC, &event)) ==
               LIBEVDEV_READ_STATUS_SYNC) {
            Dispatch(device, event);
        }
        if (status != -EAGAIN) {
            break;
        }
        while ((status = libevdev_next_event(device.device, LIBEVDEV_READ_FLAG_NORMAL, &event)) ==
               LIBEVDEV_READ_STATUS_SUCCESS) {
            Dispatch(device, event);
        }
    }
    if (status == -ENODEV) {
        CloseDevice(device);
        return;
    }
    // Still dropping: the next read goes on from here. Any other stop but an empty device leaves
    // events that no further notice may announce.
    device.resyncing = status == LIBEVDEV_READ_STATUS_SYNC;
    if (status != -EAGAIN) {
        m_unfinished |= SlotBit(device);
    }
    FlushMotion(device);
}

bool CEvdevWindowSystem::WantsGrab(const InputDevice &device) const {
    return (device.keyboard && m_grabs[0]) || (device.mouse && m_grabs[1]);
}

bool CEvdevWindowSystem::ApplyGrab(InputDevice &device) {
    const bool wanted = WantsGrab(device);
    if (wanted == device.grabbed) {
        return true;
    }
    if (libevdev_grab(device.device, wanted ? LIBEVDEV_GRAB : LIBEVDEV_UNGRAB) != 0) {
        return false;
    }
    device.grabbed = wanted;
    return true;
}

bool CEvdevWindowSystem::Grab(DeviceIdentifier kind, WindowHandle) {
    const int index = kind == DeviceIdentifier::SysKeyboard ? 0 : 1;
    m_grabs[index] = true;
    bool granted = true;
    for (InputDevice &device : m_devices) {
        if (device.fd >= 0 && !ApplyGrab(device)) {
            granted = false; // another client holds it
            break;
        }
    }
    if (!granted) {
        Ungrab(kind);
    }
    return granted;
}

void CEvdevWindowSystem::Ungrab(DeviceIdentifier kind) {
    m_grabs[kind == DeviceIdentifier::SysKeyboard ? 0 : 1] = false;
    for (InputDevice &device : m_devices) {
        if (device.fd >= 0) {
            ApplyGrab(device);
        }
    }
}

} // namespace frameinput::platform::evdev
