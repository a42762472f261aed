// The evdev library's frame update beside the transport's floor and SDL2, on a uinput keyboard and
// mouse of its own. The floor reads the two devices' nodes with bare non-blocking reads, takes the
// motion, and reads the keys anew where the kernel dropped events; SDL2 reads them through its
// dummy video driver's evdev input (SDL_VIDEODRIVER=evdev).
//
// The mouse's kernel buffer holds 128 events: 133 motions (266 events with their reports)
// overflow it before any side reads, as an 8 kHz mouse read once a 60 Hz frame does, so that load
// measures each side's way through SYN_DROPPED.
#include <fcntl.h>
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

class CEvdevTestbed final : public ITestbed {
public:
    bool Start(std::string *reason) override {
        m_keyboard = CUinputDevice::Create(CUinputDevice::Kind::Keyboard,
                                           "frameinput bench keyboard", reason);
        m_mouse =
            CUinputDevice::Create(CUinputDevice::Kind::Mouse, "frameinput bench mouse", reason);
        if (m_keyboard == nullptr || m_mouse == nullptr) {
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
    void MovePointer(int dx) override { m_mouse->Frame({{EV_REL, REL_X, dx}}); }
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
    const CUinputDevice &Mouse() const { return *m_mouse; }

private:
    std::unique_ptr<CUinputDevice> m_keyboard;
    std::unique_ptr<CUinputDevice> m_mouse;
};

class CEvdevFloor final : public ISide {
public:
    explicit CEvdevFloor(const CEvdevTestbed &testbed) : m_testbed(testbed) {}

    bool Open() override {
        m_fds[0] = open(m_testbed.Keyboard().Node().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_fds[1] = open(m_testbed.Mouse().Node().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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
    uint8_t m_keys[KEY_MAX / 8 + 1] = {};
};

} // namespace

} // namespace frameinput::bench

int main(int argc, char **argv) {
    frameinput::bench::CEvdevTestbed testbed;
    frameinput::bench::CEvdevFloor floor(testbed);
    return frameinput::bench::RunSideBySide(argc, argv, testbed, floor,
                                            frameinput::bench::ReadAllocationCount);
}
