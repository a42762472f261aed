#include "mutter_fixture.h"

#include <sys/stat.h>

#include <fstream>

#include <systemd/sd-bus.h>

#include "wayland_lacks.h"

namespace frameinput::testing {

namespace {

constexpr char kRemoteDesktop[] = "org.gnome.Mutter.RemoteDesktop";
constexpr char kRemoteDesktopPath[] = "/org/gnome/Mutter/RemoteDesktop";
constexpr char kSession[] = "org.gnome.Mutter.RemoteDesktop.Session";
// Relative motion stops at the output's edge: this far reaches the corner from anywhere.
constexpr double kToTheCorner = -100000;
constexpr uint32_t kVerticalAxis = 0;
constexpr uint32_t kScrollFinished = 1;

// A remote-desktop session, which lives as long as the connection that made it: one for the
// whole test. Every call waits for its answer, so that nothing is reordered or lost unseen.
class CRemoteDesktopInjector : public IDesktopInjector {
public:
    explicit CRemoteDesktopInjector(const std::string &busAddress) : m_busAddress(busAddress) {}
    ~CRemoteDesktopInjector() override {
        if (!m_session.empty()) {
            Call("Stop", "");
        }
    }

    bool Open(std::string *reason) override {
        if (!m_bus.Open(m_busAddress, reason)) {
            return false;
        }
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message *reply = nullptr;
        const char *session = nullptr;
        if (sd_bus_call_method(m_bus.Bus(), kRemoteDesktop, kRemoteDesktopPath, kRemoteDesktop,
                               "CreateSession", &error, &reply, "") < 0 ||
            sd_bus_message_read(reply, "o", &session) < 0) {
            *reason = std::string("no remote-desktop session: ") +
                      (error.message != nullptr ? error.message : "no answer");
            sd_bus_error_free(&error);
            sd_bus_message_unref(reply);
            return false;
        }
        m_session = session;
        sd_bus_message_unref(reply);
        if (!Call("Start", "")) {
            *reason = "the remote-desktop session would not start";
            return false;
        }
        return true;
    }

    void Key(uint32_t evdevCode, bool down) override {
        Call("NotifyKeyboardKeycode", "ub", evdevCode, static_cast<int>(down));
    }
    void Button(uint32_t buttonCode, bool down) override {
        Call("NotifyPointerButton", "ib", static_cast<int32_t>(buttonCode), static_cast<int>(down));
    }
    void MoveBy(double dx, double dy) override {
        Call("NotifyPointerMotionRelative", "dd", dx, dy);
    }
    void Scroll(int32_t notches) override {
        Call("NotifyPointerAxisDiscrete", "ui", kVerticalAxis, notches);
    }
    void ScrollSmoothly(double distance) override {
        Call("NotifyPointerAxis", "ddu", 0.0, distance, kScrollFinished);
    }
    void Home() override { MoveBy(kToTheCorner, kToTheCorner); }
    bool Sync() override {
        const bool answered = m_answered;
        m_answered = true;
        return answered;
    }

private:
    template <class... TArguments>
    bool Call(const char *method, const char *signature, TArguments... arguments) {
        const bool answered =
            sd_bus_call_method(m_bus.Bus(), kRemoteDesktop, m_session.c_str(), kSession, method,
                               nullptr, nullptr, signature, arguments...) >= 0;
        m_answered = m_answered && answered;
        return answered;
    }

    std::string m_busAddress;
    CBusConnection m_bus;
    std::string m_session;
    bool m_answered = true;
};

} // namespace

CMutterCompositor::CMutterCompositor()
    : CDesktopCompositor("mutter", kRemoteDesktop, "wayland-0") {}

bool CMutterCompositor::Command(const std::string &folder, std::vector<std::string> *arguments,
                                std::vector<std::string> *environment, std::string *reason) {
    std::string mutter;
    if (!FindInPath("mutter", &mutter)) {
        *reason = "mutter is not installed (Debian: mutter)";
        return false;
    }
    // GNOME keeps the left Super key for its overview, and no window sees it; the key table's
    // check wants it.
    std::string settings = folder + "/home";
    for (const char *part : {"/.config", "/glib-2.0", "/settings"}) {
        settings += part;
        mkdir(settings.c_str(), 0700);
    }
    std::ofstream keyfile(settings + "/keyfile");
    keyfile << "[org/gnome/mutter]\noverlay-key=''\n";
    keyfile.close();
    if (!keyfile) {
        *reason = "cannot write mutter's settings";
        return false;
    }
    *environment = {"GSETTINGS_BACKEND=keyfile"};
    *arguments = {mutter,      "--headless",        "--wayland", "--no-x11", "--wayland-display",
                  "wayland-0", "--virtual-monitor", "1280x720"};
    return true;
}

CMutterFixture::CMutterFixture()
    : CDesktopFixture("mutter",
                      {kNoBackgroundInput,
                       kNoKeyboardHold,
                       kNoRivalHold,
                       {Capability::PointerStopsAtEdge,
                        "mutter stops a real mouse at the output's edge, but not its "
                        "remote-desktop pointer, which leaves the window"},
                       {Capability::ExactScrollDistance,
                        "mutter's remote-desktop session rescales a smooth scroll's distance "
                        "(0.125 arrives as 0.1171875, 1.125 as 1.1328125)"}},
                      true) {}

std::unique_ptr<IDesktopInjector> CreateRemoteDesktopInjector(const std::string &busAddress) {
    return std::make_unique<CRemoteDesktopInjector>(busAddress);
}

std::unique_ptr<IDesktopInjector> CMutterFixture::CreateInjector() {
    return CreateRemoteDesktopInjector(m_mutter.BusAddress());
}

} // namespace frameinput::testing
