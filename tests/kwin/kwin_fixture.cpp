#include "kwin_fixture.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <wayland-client.h>

#include "fake-input-client.h"
#include "wayland_clients.h"
#include "wayland_lacks.h"

namespace frameinput::testing {

namespace {

constexpr char kSocketName[] = "wayland-0";
constexpr uint32_t kFakeInputVersion = 4;
constexpr uint32_t kVerticalAxis = 0;
// As for the harness's own injector: flushed before the compositor's socket buffer fills.
constexpr int kRequestsPerFlush = 64;
constexpr int kFlushTimeoutMilliseconds = 5000;

bool CopyProgram(const std::string &from, const std::string &to) {
    const int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status = {};
    if (source < 0 || fstat(source, &status) != 0) {
        if (source >= 0) {
            close(source);
        }
        return false;
    }
    const int target = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
    off_t offset = 0;
    bool copied = target >= 0;
    while (copied && offset < status.st_size) {
        copied =
            sendfile(target, source, &offset, static_cast<size_t>(status.st_size - offset)) > 0;
    }
    close(source);
    if (target >= 0) {
        copied = close(target) == 0 && copied;
    }
    return copied;
}

struct FakeInputGlobals {
    org_kde_kwin_fake_input *fakeInput = nullptr;
};

void Global(void *data, wl_registry *registry, uint32_t name, const char *interface,
            uint32_t version) {
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 &&
        version >= kFakeInputVersion) {
        static_cast<FakeInputGlobals *>(data)->fakeInput =
            static_cast<org_kde_kwin_fake_input *>(wl_registry_bind(
                registry, name, &org_kde_kwin_fake_input_interface, kFakeInputVersion));
    }
}
void GlobalRemoved(void *, wl_registry *, uint32_t) {}
constexpr wl_registry_listener kRegistry = {Global, GlobalRemoved};

// KWin's fake input on a connection of its own. KWin handles input as it reads the request, so a
// round trip on this connection is a barrier for the host's events too.
class CFakeInputInjector : public IDesktopInjector {
public:
    explicit CFakeInputInjector(const std::string &socket) : m_socket(socket) {}
    ~CFakeInputInjector() override {
        if (m_fakeInput != nullptr) {
            org_kde_kwin_fake_input_destroy(m_fakeInput);
        }
        if (m_registry != nullptr) {
            wl_registry_destroy(m_registry);
        }
        if (m_display != nullptr) {
            wl_display_flush(m_display);
            wl_display_disconnect(m_display);
        }
    }

    bool Open(std::string *reason) override {
        m_display = wl_display_connect(m_socket.c_str());
        if (m_display == nullptr) {
            *reason = "cannot connect to " + m_socket;
            return false;
        }
        FakeInputGlobals globals;
        m_registry = wl_display_get_registry(m_display);
        wl_registry_add_listener(m_registry, &kRegistry, &globals);
        wl_display_roundtrip(m_display);
        m_fakeInput = globals.fakeInput;
        if (m_fakeInput == nullptr) {
            *reason = "KWin offers no fake input of version 4";
            return false;
        }
        // Accepted without asking where KWin checks no permissions.
        org_kde_kwin_fake_input_authenticate(m_fakeInput, "frameinput tests", "injected input");
        if (!Sync()) {
            *reason = "KWin refused the fake input";
            return false;
        }
        return true;
    }

    void Key(uint32_t evdevCode, bool down) override {
        org_kde_kwin_fake_input_keyboard_key(m_fakeInput, evdevCode,
                                             down ? WL_KEYBOARD_KEY_STATE_PRESSED
                                                  : WL_KEYBOARD_KEY_STATE_RELEASED);
        Sent();
    }
    void Button(uint32_t buttonCode, bool down) override {
        org_kde_kwin_fake_input_button(m_fakeInput, buttonCode,
                                       down ? WL_POINTER_BUTTON_STATE_PRESSED
                                            : WL_POINTER_BUTTON_STATE_RELEASED);
        Sent();
    }
    void MoveBy(double dx, double dy) override {
        org_kde_kwin_fake_input_pointer_motion(m_fakeInput, wl_fixed_from_double(dx),
                                               wl_fixed_from_double(dy));
        Sent();
    }
    // KWin's fake input has no notches: only the axis's value, as a touchpad sends it.
    void Scroll(int32_t) override {}
    void ScrollSmoothly(double distance) override {
        org_kde_kwin_fake_input_axis(m_fakeInput, kVerticalAxis, wl_fixed_from_double(distance));
        Sent();
    }
    void Home() override {
        org_kde_kwin_fake_input_pointer_motion_absolute(m_fakeInput, 0, 0);
        Sent();
    }
    bool Sync() override { return Flush() && wl_display_roundtrip(m_display) >= 0; }

private:
    void Sent() {
        if (++m_unflushed >= kRequestsPerFlush) {
            Flush();
        }
    }
    bool Flush() {
        m_unflushed = 0;
        return FlushDisplay(m_display, kFlushTimeoutMilliseconds);
    }

    std::string m_socket;
    wl_display *m_display = nullptr;
    wl_registry *m_registry = nullptr;
    org_kde_kwin_fake_input *m_fakeInput = nullptr;
    int m_unflushed = 0;
};

} // namespace

CKWinCompositor::CKWinCompositor() : CDesktopCompositor("KWin", "org.kde.KWin", kSocketName) {}

bool CKWinCompositor::Command(const std::string &folder, std::vector<std::string> *arguments,
                              std::vector<std::string> *environment, std::string *reason) {
    std::string installed;
    if (!FindInPath("kwin_wayland", &installed)) {
        *reason = "kwin_wayland is not installed (Debian: kwin-wayland)";
        return false;
    }
    const std::string copy = folder + "/kwin_wayland";
    if (!CopyProgram(installed, copy)) {
        *reason = "cannot copy " + installed + ": " + std::strerror(errno);
        return false;
    }
    *arguments = {copy,
                  "--virtual",
                  "--no-lockscreen",
                  "--no-global-shortcuts",
                  "--no-kactivities",
                  "--width",
                  "1280",
                  "--height",
                  "720",
                  "--socket",
                  kSocketName};
    // Without it KWin offers fake input to no client.
    *environment = {"KWIN_WAYLAND_NO_PERMISSION_CHECKS=1"};
    return true;
}

CKWinFixture::CKWinFixture()
    : CDesktopFixture("kwin",
                      {kNoBackgroundInput,
                       kNoKeyboardHold,
                       kNoRivalHold,
                       {Capability::WheelNotches,
                        "KWin's fake input sends the axis's value with no notch count"}},
                      false) {}

std::unique_ptr<IDesktopInjector> CreateFakeInputInjector(const std::string &socket) {
    return std::make_unique<CFakeInputInjector>(socket);
}

std::unique_ptr<IDesktopInjector> CKWinFixture::CreateInjector() {
    return CreateFakeInputInjector(m_kwin.Socket());
}

} // namespace frameinput::testing
