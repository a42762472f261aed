// A headless sway of the test's own: its own runtime folder and configuration, run as an
// unprivileged user where the test runs as root, started and stopped by the test process.
#pragma once

#include <sys/types.h>

#include <string>

namespace frameinput::testing {

class CSwayCompositor {
public:
    CSwayCompositor() = default;
    ~CSwayCompositor();
    CSwayCompositor(const CSwayCompositor &) = delete;
    CSwayCompositor &operator=(const CSwayCompositor &) = delete;

    // Starts it and waits until its backend is up; false, with the reason, if it cannot.
    bool Start(std::string *reason);
    // SIGTERM and waits for it to be gone (SIGKILL if it lingers); nothing left on disk after.
    void Stop();
    // Ends it at once, as a crash would; the folder stays until Stop or the destructor.
    void Kill();
    // Stops it answering anything, and lets it go on again.
    void Pause();
    void Resume();
    bool Running() const { return m_pid > 0; }

    // The absolute path of its Wayland socket: wl_display_connect takes it as it is.
    const std::string &Socket() const { return m_socket; }
    const std::string &RuntimeDirectory() const { return m_runtimeDirectory; }
    // The path of its IPC socket (SWAYSOCK), for Command.
    const std::string &SwaySocket() const { return m_swaySocket; }

    // Runs one sway command (as swaymsg would) and tells whether sway reported success.
    bool Command(const std::string &command, std::string *reply = nullptr);

private:
    bool WriteConfig(std::string *reason);
    bool WaitUntilReady(std::string *reason);
    void RemoveRuntimeDirectory();

    pid_t m_pid = -1;
    int m_pidDescriptor = -1;
    std::string m_runtimeDirectory;
    std::string m_socket;
    std::string m_swaySocket;
};

} // namespace frameinput::testing
