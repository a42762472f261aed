// The evdev library's frame update beside the transport's floor and SDL2, on a uinput keyboard and
// mouse of its own. The floor reads the two devices' nodes with bare non-blocking reads, takes the
// motion, and reads the keys anew where the kernel dropped events; SDL2 reads them through its
// dummy video driver's evdev input (SDL_VIDEODRIVER=evdev).
//
// The kernel sizes each reader's buffer of a device by the events it expects a frame: a plain
// mouse's holds 127 events, fewer than the 266 of 133 motions with their reports (an 8 kHz mouse
// read once a 60 Hz frame). The mouse here also declares a multitouch position axis, which it never
// reports, so that uinput expects 60 events a frame and every reader's buffer holds 511: the
// motions are all queued when a side reads. With --overflow the mouse is a plain one, its buffer
// overflows before any side reads, and that load measures each side's way through SYN_DROPPED.
#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "allocation_counter.h"
#include "side_by_side.h"
#include "uinput_device.h"

namespace frameinput::bench {

namespace {

using testing::CUinputDevice;

// The benchmark's mouse: the test devices' buttons and axes, and with `roomy` the unused axis that
// gives it the larger buffer.
class CBenchMouse {
public:
    ~CBenchMouse() {
        if (m_device != nullptr) {
            libevdev_uinput_destroy(m_device);
        }
        libevdev_free(m_description);
    }

    bool Create(bool roomy, std::string *reason) {
        m_description = libevdev_new();
        libevdev_set_name(m_description, "frameinput bench mouse");
        libevdev_enable_event_type(m_description, EV_KEY);
        for (unsigned int code = BTN_LEFT; code <= BTN_TASK; ++code) {
            libevdev_enable_event_code(m_description, EV_KEY, code, nullptr);
        }
        libevdev_enable_event_type(m_description, EV_REL);
        for (unsigned int code : {REL_X, REL_Y, REL_WHEEL}) {
            libevdev_enable_event_code(m_description, EV_REL, code, nullptr);
        }
        if (roomy) {
            // Without ABS_MT_POSITION_Y udev takes it for no touch device: it stays a mouse.
            const input_absinfo range = {0, 0, 1023, 0, 0, 0};
            libevdev_enable_event_code(m_description, EV_ABS, ABS_MT_POSITION_X, &range);
        }
        const int status = libevdev_uinput_create_from_device(
            m_description, LIBEVDEV_UINPUT_OPEN_MANAGED, &m_device);
        if (status != 0) {
            *reason = std::string("uinput: ") + std::strerror(-status);
            return false;
        }
        return true;
    }

    const char *Node() const { return libevdev_uinput_get_devnode(m_device); }

    void Move(int dx) {
        libevdev_uinput_write_event(m_device, EV_REL, REL_X, dx);
        libevdev_uinput_write_event(m_device, EV_SYN, SYN_REPORT, 0);
    }

private:
    libevdev *m_description = nullptr;
    libevdev_uinput *m_device = nullptr;
};

class CEvdevTestbed final : public ITestbed {
public:
    explicit CEvdevTestbed(bool overflow) : m_overflow(overflow) {}

    bool Start(std::string *reason) override {
        m_keyboard = CUinputDevice::Create(CUinputDevice::Kind::Keyboard,
                                           "frameinput bench keyboard", reason);
        if (m_keyboard == nullptr || !m_mouse.Create(!m_overflow, reason)) {
            return false;
        }
        // SDL2 finds its devices by the properties udev gives them.
        if (std::system("udevadm settle --timeout=10 2>/dev/null") != 0) {
            *reason = "udev did not settle";
            return false;
        }
        return true;
    }
    const char *Name() const override { return "the kernel's uinput devices"; }

    HINSTANCE Instance() const override { return reinterpret_cast<HINSTANCE>(1); }
    HWND Window() const override { return reinterpret_cast<HWND>(1); }
    bool FocusHost() override { return true; }

    // A write reaches every reader's buffer before it returns: nothing to deliver or wait for.
    void MovePointer(int dx) override { m_mouse.Move(dx); }
    void Deliver() override {}

    SDL_SYSWM_TYPE SdlWindowSystem() const override { return SDL_SYSWM_UNKNOWN; }
    void PointSdlAtServer() override { setenv("SDL_VIDEODRIVER", "evdev", 1); }
    // Its window is only a record; relative motion comes as the devices report it.
    bool BringSdlForward(SDL_Window *, const SDL_SysWMinfo &) override {
        const char *driver = SDL_GetCurrentVideoDriver();
        if (driver == nullptr || std::strcmp(driver, "evdev") != 0) {
            std::fprintf(stderr, "SDL2 chose the video driver %s, not evdev\n",
                         driver != nullptr ? driver : "(none)");
            return false;
        }
        SDL_PumpEvents();
        return true;
    }

    const CUinputDevice &Keyboard() const { return *m_keyboard; }
    const CBenchMouse &Mouse() const { return m_mouse; }

private:
    bool m_overflow;
    std::unique_ptr<CUinputDevice> m_keyboard;
    CBenchMouse m_mouse;
};

class CEvdevFloor final : public ISide {
public:
    explicit CEvdevFloor(const CEvdevTestbed &testbed) : m_testbed(testbed) {}

    bool Open() override {
        m_fds[0] = open(m_testbed.Keyboard().Node().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_fds[1] = open(m_testbed.Mouse().Node(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        return m_fds[0] >= 0 && m_fds[1] >= 0;
    }

    void Close() override {
        for (int &fd : m_fds) {
            if (fd >= 0) {
                close(fd);
            }
            fd = -1;
        }
    }

    bool Update() override {
        return Drain() && Drain(); // the keyboard's, the mouse's
    }

    int64_t Drops() const { return m_drops; }

private:
    // As the library reads: a batch a read, until a short one finds the device empty.
    bool Drain() {
        for (const int fd : m_fds) {
            for (;;) {
                const ssize_t size = read(fd, m_batch, sizeof m_batch);
                if (size < 0) {
                    if (errno != EAGAIN) {
                        return false;
                    }
                    break;
                }
                // The least a reader does with them: take the motion.
                const auto count = static_cast<size_t>(size) / sizeof(input_event);
                for (size_t index = 0; index < count; ++index) {
                    const input_event &event = m_batch[index];
                    if (event.type == EV_REL && event.code == REL_X) {
                        m_motion += event.value;
                    } else if (event.type == EV_SYN && event.code == SYN_DROPPED) {
                        // The kernel dropped events: a reader learns the keys down anew.
                        ioctl(fd, EVIOCGKEY(sizeof m_keys), m_keys);
                        ++m_drops;
                    }
                }
                if (static_cast<size_t>(size) < sizeof m_batch) {
                    break;
                }
            }
        }
        return true;
    }

    const CEvdevTestbed &m_testbed;
    int m_fds[2] = {-1, -1};
    input_event m_batch[256];
    int64_t m_motion = 0;
    int64_t m_drops = 0;
    uint8_t m_keys[KEY_MAX / 8 + 1] = {};
};

} // namespace

} // namespace frameinput::bench

int main(int argc, char **argv) {
    bool overflow = false;
    int kept = 1;
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--overflow") == 0) {
            overflow = true;
        } else {
            argv[kept++] = argv[index];
        }
    }
    argc = kept;
    frameinput::bench::CEvdevTestbed testbed(overflow);
    frameinput::bench::CEvdevFloor floor(testbed);
    const int status = frameinput::bench::RunSideBySide(argc, argv, testbed, floor,
                                                        frameinput::bench::ReadAllocationCount);
    // What the 133 row measured.
    std::printf("%s; the floor met SYN_DROPPED %lld times\n",
                overflow ? "--overflow: a plain mouse, whose buffer 133 motions overflow"
                         : "a mouse whose buffer holds 133 motions",
                static_cast<long long>(floor.Drops()));
    return status;
}
