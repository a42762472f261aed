// The frames of a live run: this machine's devices read through the native library at a steady
// rate, each frame shown in the monitor's own window.
#include <dirent.h>
#include <unistd.h>

#include <frameinput/scripted.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "frame_source.h"
#include "library.h"
#include "live_window.h"

namespace frameinput::monitor {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) { g_interrupted = 1; }

// Wayland where a session offers it, as toolkits choose; X11 when asked for or when the build
// has no Wayland.
bool UsesWayland(const Options &options) {
#ifdef FRAMEINPUT_MONITOR_WAYLAND
    const char *display = std::getenv("WAYLAND_DISPLAY");
    return !options.x11 && display != nullptr && display[0] != '\0';
#else
    (void)options;
    return false;
#endif
}

bool IsSet(const char *variable) {
    const char *value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

// The evdev library when asked for, or where no display is set and an input device can be read.
bool UsesEvdev(const Options &options) {
#ifdef FRAMEINPUT_MONITOR_EVDEV
    if (options.evdev) {
        return true;
    }
    if (options.x11 || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY")) {
        return false;
    }
    DIR *folder = opendir("/dev/input");
    bool readable = false;
    while (folder != nullptr && !readable) {
        const dirent *entry = readdir(folder);
        if (entry == nullptr) {
            break;
        }
        const std::string name = entry->d_name;
        readable = name.rfind("event", 0) == 0 && access(("/dev/input/" + name).c_str(), R_OK) == 0;
    }
    if (folder != nullptr) {
        closedir(folder);
    }
    return readable;
#else
    (void)options;
    return false;
#endif
}

std::unique_ptr<ILiveWindow> OpenLiveWindow(bool wayland, std::string &error) {
#ifdef FRAMEINPUT_MONITOR_WAYLAND
    if (wayland) {
        return OpenWaylandWindow(error);
    }
#endif
    (void)wayland;
    return OpenX11Window(error);
}

const char *NativeLibrary(bool wayland) {
#ifdef FRAMEINPUT_MONITOR_WAYLAND
    return wayland ? FRAMEINPUT_MONITOR_WAYLAND_LIBRARY : FRAMEINPUT_MONITOR_NATIVE_LIBRARY;
#else
    (void)wayland;
    return FRAMEINPUT_MONITOR_NATIVE_LIBRARY;
#endif
}

class CLiveSource : public IFrameSource {
    using Clock = std::chrono::steady_clock;

public:
    explicit CLiveSource(double rate)
        : m_rate(rate), m_period(std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(1.0 / rate))) {}

    bool Open(const Options &options, std::string &error);

    CreateInputSystemFunction Create() const override { return m_create; }
    void SetHandles(CMonitorSession::Settings &settings) const override {
        settings.window = m_window->Handle();
        settings.instance = m_window->Instance();
    }
    std::string RecordingComment() const override { return "recorded live by frameinput-monitor"; }
    void Begin() override;
    std::string Introduction() const override {
        char intro[160];
        std::snprintf(intro, sizeof intro,
                      "reading live input at %.0f frames/s; type and move the mouse, Ctrl-C stops",
                      m_rate);
        return intro;
    }
    std::string Conclusion(long long frames, double) const override {
        return "stopped after " + std::to_string(frames) + " frames";
    }

    Wait NextFrame(int64_t &intervalCounts) override;
    void Show(const FrameReport &report) override { m_window->Show(report); }

private:
    double m_rate;
    Clock::duration m_period;
    std::unique_ptr<ILiveWindow> m_window;
    CLoadedLibrary m_library;
    CreateInputSystemFunction m_create = nullptr;
    bool m_started = false; // the clock starts with the first frame
    Clock::time_point m_last;
    Clock::time_point m_next;
};

bool CLiveSource::Open(const Options &options, std::string &error) {
    const bool evdev = UsesEvdev(options);
    const bool wayland = !evdev && UsesWayland(options);
    const char *native = NativeLibrary(wayland);
#ifdef FRAMEINPUT_MONITOR_EVDEV
    if (evdev) {
        m_window = OpenConsoleWindow();
        native = FRAMEINPUT_MONITOR_EVDEV_LIBRARY;
    } else
#endif
    {
        if (options.evdev) {
            error = "no evdev library: this monitor was built without it";
            return false;
        }
        m_window = OpenLiveWindow(wayland, error);
    }
    if (m_window == nullptr) {
        return false;
    }
    if (!m_library.Open(options.library.empty() ? native : options.library, error)) {
        error = "no native platform library: " + error;
        return false;
    }
    m_create = m_library.CreateInputSystem(error);
    return m_create != nullptr;
}

void CLiveSource::Begin() {
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    setvbuf(stdout, nullptr, _IOLBF, 0);
}

IFrameSource::Wait CLiveSource::NextFrame(int64_t &intervalCounts) {
    if (g_interrupted) {
        return Wait::Ended;
    }
    if (!m_started) {
        m_started = true;
        m_last = Clock::now();
        m_next = m_last;
    }
    m_next += m_period;
    std::this_thread::sleep_until(m_next);
    const ILiveWindow::State state = m_window->Pump();
    if (state == ILiveWindow::State::Closed) {
        return Wait::WindowClosed;
    }
    if (state == ILiveWindow::State::DisplayLost) {
        return Wait::DisplayLost;
    }
    const Clock::time_point now = Clock::now();
    // After a stall (a suspended process, a slow terminal) go on from now rather than run the
    // missed frames back to back.
    if (now - m_next > m_period) {
        m_next = now;
    }
    // In counts of the 10 MHz virtual counter, so that a recording replays at the same pace.
    intervalCounts = std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_last).count() /
                     (1000000000 / FI_SCRIPTED_COUNTER_FREQUENCY);
    m_last = now;
    return Wait::Frame;
}

} // namespace

std::unique_ptr<IFrameSource> OpenLiveSource(const Options &options, std::string &error) {
    auto source = std::make_unique<CLiveSource>(options.rate);
    if (!source->Open(options, error)) {
        return nullptr;
    }
    return source;
}

} // namespace frameinput::monitor
