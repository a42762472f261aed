// A headless sway of the test's own: its own runtime folder and configuration, run as an
// unprivileged user where the test runs as root, started and stopped by the test process.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>

#include "../support/server_process.h"

namespace frameinput::testing {

class CSwayCompositor : public CServerProcess {
public:
    // With `xwayland`, sway runs an X server for X clients too: see XDisplay. With
    // `kernelDevices`, its input is the machine's evdev devices, through libinput on a seat of
    // seatd's (which must run), with flat acceleration, and `extraConfig` is added to its
    // configuration.
    explicit CSwayCompositor(bool xwayland = false, bool kernelDevices = false,
                             std::string extraConfig = "")
        : m_xwayland(xwayland), m_kernelDevices(kernelDevices),
          m_extraConfig(std::move(extraConfig)) {}
    ~CSwayCompositor();

    // Starts it and waits until its backend is up; false, with the reason, if it cannot.
    bool Start(std::string *reason);
    // SIGTERM and waits for it to be gone (SIGKILL if it lingers); nothing left on disk after.
    // (Kill leaves the folder until Stop or the destructor.)
    void Stop();

    // The absolute path of its Wayland socket: wl_display_connect takes it as it is.
    const std::string &Socket() const { return m_socket; }
    const std::string &RuntimeDirectory() const { return m_runtimeDirectory; }
    // The path of its IPC socket (SWAYSOCK), for Command.
    const std::string &SwaySocket() const { return m_swaySocket; }
    // Xwayland's display name (":N"), where it runs; it admits only clients of the User.
    const std::string &XDisplay() const { return m_xDisplay; }
    // The user sway and its Xwayland run as.
    static uid_t User();
    static gid_t Group();

    // Runs one sway command (as swaymsg would) and tells whether sway reported success.
    bool Command(const std::string &command, std::string *reply = nullptr);

private:
    bool WriteConfig(std::string *reason);
    bool WaitUntilReady(std::string *reason);
    void RemoveRuntimeDirectory();

    std::string m_runtimeDirectory;
    std::string m_socket;
    std::string m_swaySocket;
    std::string m_xDisplay;
    bool m_xwayland;
    bool m_kernelDevices;
    std::string m_extraConfig;
};

} // namespace frameinput::testing
