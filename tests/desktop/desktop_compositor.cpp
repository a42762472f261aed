#include "desktop_compositor.h"

#include "compositor_folder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace frameinput::testing {

namespace {

// Generous: a compositor that renders in software on a loaded two-core machine.
constexpr int kReadyTimeoutMilliseconds = 30000;
constexpr int kStopTimeoutMilliseconds = 5000;
constexpr const char kLogFile[] = "compositor.log";

[[noreturn]] void Run(const std::vector<std::string> &arguments,
                      const std::vector<std::string> &environment, const std::string &folder,
                      pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
        _exit(125);
    }
    RedirectOutput(folder + "/" + kLogFile);
    std::vector<const char *> argv;
    for (const std::string &argument : arguments) {
        argv.push_back(argument.c_str());
    }
    argv.push_back(nullptr);
    std::vector<const char *> envp;
    for (const std::string &variable : environment) {
        envp.push_back(variable.c_str());
    }
    envp.push_back(nullptr);
    execve(argv[0], const_cast<char *const *>(argv.data()), const_cast<char *const *>(envp.data()));
    std::perror(argv[0]);
    _exit(127);
}

} // namespace

CDesktopCompositor::CDesktopCompositor(const char *name, const char *busName,
                                       const char *socketName)
    : m_name(name), m_busName(busName), m_socketName(socketName) {}

CDesktopCompositor::~CDesktopCompositor() { Stop(); }

bool CDesktopCompositor::Start(std::string *reason) {
    char folder[] = "/tmp/frameinput-desktop-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        *reason = std::string("no private folder: ") + std::strerror(errno);
        return false;
    }
    m_folder = folder;
    const std::string home = m_folder + "/home";
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    if (mkdir(home.c_str(), 0700) != 0 || !Command(m_folder, &arguments, &environment, reason) ||
        !m_bus.Start(m_folder, reason)) {
        if (reason->empty()) {
            *reason = "no home folder";
        }
        Stop();
        return false;
    }
    // A clean environment, so that no display or bus of the caller's leaks in.
    environment.insert(environment.end(),
                       {"PATH=/usr/local/bin:/usr/bin:/bin", "XDG_RUNTIME_DIR=" + m_folder,
                        "HOME=" + home, "DBUS_SESSION_BUS_ADDRESS=" + m_bus.Address()});
    const pid_t parent = getpid();
    const pid_t pid = Spawn();
    if (pid == 0) {
        Run(arguments, environment, m_folder, parent);
    }
    if (pid < 0) {
        *reason = "fork failed";
        Stop();
        return false;
    }
    if (!WaitUntilReady(reason)) {
        *reason = std::string(m_name) + " did not come up: " + *reason +
                  LogTail(m_folder + "/" + kLogFile, 8);
        Stop();
        return false;
    }
    return true;
}

bool CDesktopCompositor::WaitUntilReady(std::string *reason) {
    CBusConnection bus;
    if (!bus.Open(m_bus.Address(), reason)) {
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    if (!bus.WaitForName(m_busName, PidDescriptor(), kReadyTimeoutMilliseconds)) {
        *reason = std::string("no owner of ") + m_busName;
        return false;
    }
    // The socket is made before the name is taken on both desktops; watched all the same, since
    // nothing promises it.
    const std::string socket = m_folder + "/" + m_socketName;
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0 || inotify_add_watch(watch, m_folder.c_str(), IN_CREATE) < 0) {
        *reason = "no inotify watch on the runtime folder";
        if (watch >= 0) {
            close(watch);
        }
        return false;
    }
    bool ready = access(socket.c_str(), F_OK) == 0;
    while (!ready) {
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - start)
                               .count();
        pollfd waits[2] = {{watch, POLLIN, 0}, {PidDescriptor(), POLLIN, 0}};
        if (spent >= kReadyTimeoutMilliseconds ||
            poll(waits, PidDescriptor() >= 0 ? 2 : 1,
                 static_cast<int>(kReadyTimeoutMilliseconds - spent)) <= 0 ||
            (waits[1].revents & POLLIN) != 0) {
            break;
        }
        alignas(inotify_event) char events[4096];
        while (read(watch, events, sizeof events) > 0) {
        }
        ready = access(socket.c_str(), F_OK) == 0;
    }
    close(watch);
    if (!ready) {
        *reason = "no Wayland socket " + std::string(m_socketName);
        return false;
    }
    m_socket = socket;
    return true;
}

void CDesktopCompositor::Stop() {
    Terminate(kStopTimeoutMilliseconds);
    m_bus.Stop();
    RemovePrivateFolder();
}

void CDesktopCompositor::RemovePrivateFolder() {
    if (!m_folder.empty()) {
        RemoveFolder(m_folder);
        m_folder.clear();
        m_socket.clear();
    }
}

} // namespace frameinput::testing
