#include "sway_compositor.h"

#include "compositor_folder.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace frameinput::testing {

namespace {

// sway refuses to run as root; the tests run as root on the CI, so sway runs as nobody.
constexpr uid_t kUnprivilegedUser = 65534;
constexpr gid_t kUnprivilegedGroup = 65534;
constexpr int kReadyTimeoutMilliseconds = 20000;
constexpr int kStopTimeoutMilliseconds = 5000;
constexpr const char kReadyFile[] = "ready";
constexpr const char kLogFile[] = "sway.log";

// Without a seat line pointer lock and confinement never activate; with focus following the
// mouse, moving the pointer would move the focus a test sets.
constexpr const char kConfig[] = "output HEADLESS-1 resolution 1024x768 position 0 0\n"
                                 "default_border none\n"
                                 "focus_follows_mouse no\n"
                                 "seat * pointer_constraint enable\n";

[[noreturn]] void RunSway(const std::string &folder, pid_t parent, bool kernelDevices) {
    RedirectOutput(folder + "/" + kLogFile);
    if (geteuid() == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(kUnprivilegedGroup) != 0 ||
            setuid(kUnprivilegedUser) != 0) {
            std::perror("dropping root");
            _exit(126);
        }
    }
    // Set after the change of user, which clears it. A test process that dies takes its
    // compositor with it; one that died before this line would leave it to init.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
        _exit(125);
    }
    const std::string runtime = "XDG_RUNTIME_DIR=" + folder;
    const std::string home = "HOME=" + folder;
    const std::string config = folder + "/config";
    // A clean environment, so that no display of the caller's leaks in.
    const char *environment[] = {
        "PATH=/usr/local/bin:/usr/bin:/bin",
        runtime.c_str(),
        home.c_str(),
        "WLR_RENDERER=pixman",
        kernelDevices ? "WLR_BACKENDS=headless,libinput" : "WLR_BACKENDS=headless",
        kernelDevices ? "LIBSEAT_BACKEND=seatd" : "WLR_LIBINPUT_NO_DEVICES=1",
        nullptr};
    const char *arguments[] = {"sway", "--config", config.c_str(), nullptr};
    execvpe("sway", const_cast<char *const *>(arguments), const_cast<char *const *>(environment));
    std::perror("sway");
    _exit(127);
}

} // namespace

CSwayCompositor::~CSwayCompositor() { Stop(); }

uid_t CSwayCompositor::User() { return geteuid() == 0 ? kUnprivilegedUser : geteuid(); }

gid_t CSwayCompositor::Group() { return geteuid() == 0 ? kUnprivilegedGroup : getegid(); }

bool CSwayCompositor::Start(std::string *reason) {
    if (!FindInPath("sway")) {
        *reason = "sway is not installed (Debian: sway)";
        return false;
    }
    char folder[] = "/tmp/frameinput-sway-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        *reason = std::string("no runtime folder: ") + std::strerror(errno);
        return false;
    }
    m_runtimeDirectory = folder;
    if (geteuid() == 0 && chown(folder, kUnprivilegedUser, kUnprivilegedGroup) != 0) {
        *reason = std::string("cannot give the runtime folder to nobody: ") + std::strerror(errno);
        RemoveRuntimeDirectory();
        return false;
    }
    if (!WriteConfig(reason)) {
        RemoveRuntimeDirectory();
        return false;
    }
    // Watched before sway starts, so that the ready file cannot come before the watch.
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0 || inotify_add_watch(watch, folder, IN_CLOSE_WRITE) < 0) {
        *reason = "no inotify watch on the runtime folder";
        if (watch >= 0) {
            close(watch);
        }
        RemoveRuntimeDirectory();
        return false;
    }
    const pid_t parent = getpid();
    const pid_t pid = Spawn();
    if (pid == 0) {
        RunSway(m_runtimeDirectory, parent, m_kernelDevices);
    }
    if (pid < 0) {
        close(watch);
        *reason = "fork failed";
        RemoveRuntimeDirectory();
        return false;
    }

    bool ready = false;
    const std::string readyPath = m_runtimeDirectory + "/" + kReadyFile;
    pollfd waits[2] = {{watch, POLLIN, 0}, {PidDescriptor(), POLLIN, 0}};
    while (!ready) {
        if (poll(waits, PidDescriptor() >= 0 ? 2 : 1, kReadyTimeoutMilliseconds) <= 0 ||
            (waits[1].revents & POLLIN) != 0) {
            break;
        }
        alignas(inotify_event) char events[4096];
        const ssize_t length = read(watch, events, sizeof events);
        for (ssize_t offset = 0; offset < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(events + offset);
            if (event->len > 0 && std::strcmp(event->name, kReadyFile) == 0) {
                ready = true;
            }
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);

    std::string display;
    std::ifstream readyFile(readyPath);
    if (ready && readyFile >> display >> m_swaySocket && (!m_xwayland || readyFile >> m_xDisplay)) {
        m_socket = m_runtimeDirectory + "/" + display;
        return true;
    }
    *reason = "sway did not come up:" + LogTail(m_runtimeDirectory + "/" + kLogFile, 5);
    Stop();
    return false;
}

bool CSwayCompositor::WriteConfig(std::string *reason) {
    const std::string readyPath = m_runtimeDirectory + "/" + kReadyFile;
    std::ofstream config(m_runtimeDirectory + "/config");
    // sway runs this once its backend is up: the readiness signal, with both socket names.
    // Xwayland starts at its first client; DISPLAY is set before sway runs this.
    config << (m_xwayland ? "xwayland enable\n" : "xwayland disable\n") << kConfig
           << (m_kernelDevices ? "input type:pointer accel_profile flat\n" : "") << m_extraConfig
           << "exec echo \"$WAYLAND_DISPLAY $SWAYSOCK" << (m_xwayland ? " $DISPLAY" : "") << "\" > "
           << readyPath << "\n";
    config.close();
    if (!config) {
        *reason = "cannot write sway's configuration";
        return false;
    }
    return true;
}

void CSwayCompositor::Stop() {
    Terminate(kStopTimeoutMilliseconds);
    RemoveRuntimeDirectory();
}

void CSwayCompositor::RemoveRuntimeDirectory() {
    if (!m_runtimeDirectory.empty()) {
        RemoveFolder(m_runtimeDirectory);
        m_runtimeDirectory.clear();
    }
}

bool CSwayCompositor::Command(const std::string &command, std::string *reply) {
    const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", m_swaySocket.c_str());
    if (connection < 0 ||
        connect(connection, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        if (connection >= 0) {
            close(connection);
        }
        return false;
    }
    // The IPC header: magic, payload length, message type (0 runs a command), native byte order.
    std::string message = "i3-ipc";
    const uint32_t header[2] = {static_cast<uint32_t>(command.size()), 0};
    message.append(reinterpret_cast<const char *>(header), sizeof header);
    message += command;
    bool sent = send(connection, message.data(), message.size(), MSG_NOSIGNAL) ==
                static_cast<ssize_t>(message.size());
    std::string answer;
    char buffer[4096];
    size_t expected = 14;
    while (sent && answer.size() < expected) {
        const ssize_t length = recv(connection, buffer, sizeof buffer, 0);
        if (length <= 0) {
            break;
        }
        answer.append(buffer, static_cast<size_t>(length));
        if (answer.size() >= 14) {
            uint32_t payload;
            std::memcpy(&payload, answer.data() + 6, sizeof payload);
            expected = 14 + payload;
        }
    }
    close(connection);
    if (answer.size() < expected || expected == 14) {
        return false;
    }
    const std::string body = answer.substr(14);
    if (reply != nullptr) {
        *reply = body;
    }
    return body.find("true") != std::string::npos && body.find("false") == std::string::npos;
}

} // namespace frameinput::testing
