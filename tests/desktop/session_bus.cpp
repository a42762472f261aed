#include "session_bus.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include <systemd/sd-bus.h>

namespace frameinput::testing {

namespace {

constexpr int kReadyTimeoutMilliseconds = 20000;
constexpr int kStopTimeoutMilliseconds = 5000;

[[noreturn]] void RunBusDaemon(const std::string &folder, int addressPipe, pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
        _exit(125);
    }
    const int quiet = open("/dev/null", O_RDWR);
    if (quiet >= 0) {
        dup2(quiet, STDIN_FILENO);
        dup2(quiet, STDOUT_FILENO);
        // It complains that it may not raise its descriptor limit, which does not matter here.
        dup2(quiet, STDERR_FILENO);
    }
    const std::string listen = "--address=unix:path=" + folder + "/bus";
    const std::string print = "--print-address=" + std::to_string(addressPipe);
    const char *arguments[] = {"dbus-daemon",  "--session",   "--nofork", "--nopidfile",
                               listen.c_str(), print.c_str(), nullptr};
    const char *environment[] = {"PATH=/usr/local/bin:/usr/bin:/bin", nullptr};
    execvpe("dbus-daemon", const_cast<char *const *>(arguments),
            const_cast<char *const *>(environment));
    std::perror("dbus-daemon");
    _exit(127);
}

struct NameWait {
    const char *name;
    bool owned;
};

int NameOwnerChanged(sd_bus_message *message, void *data, sd_bus_error *) {
    auto *wait = static_cast<NameWait *>(data);
    const char *name = nullptr;
    const char *oldOwner = nullptr;
    const char *newOwner = nullptr;
    if (sd_bus_message_read(message, "sss", &name, &oldOwner, &newOwner) >= 0 &&
        std::strcmp(name, wait->name) == 0 && newOwner[0] != '\0') {
        wait->owned = true;
    }
    return 0;
}

} // namespace

bool CSessionBusDaemon::Start(const std::string &folder, std::string *reason) {
    int address[2];
    if (pipe2(address, O_CLOEXEC) != 0) {
        *reason = "no pipe for the bus's address";
        return false;
    }
    const pid_t parent = getpid();
    const pid_t pid = Spawn();
    if (pid == 0) {
        // The write end is the daemon's to keep: the one descriptor that survives the exec.
        fcntl(address[1], F_SETFD, 0);
        RunBusDaemon(folder, address[1], parent);
    }
    close(address[1]);
    if (pid < 0) {
        close(address[0]);
        *reason = "fork failed";
        return false;
    }
    m_address.clear();
    char buffer[512];
    pollfd waits[2] = {{address[0], POLLIN, 0}, {PidDescriptor(), POLLIN, 0}};
    while (m_address.find('\n') == std::string::npos) {
        if (poll(waits, PidDescriptor() >= 0 ? 2 : 1, kReadyTimeoutMilliseconds) <= 0 ||
            (waits[0].revents & POLLIN) == 0) {
            break;
        }
        const ssize_t length = read(address[0], buffer, sizeof buffer);
        if (length <= 0) {
            break;
        }
        m_address.append(buffer, static_cast<size_t>(length));
    }
    close(address[0]);
    const size_t end = m_address.find('\n');
    if (end == std::string::npos) {
        *reason = "dbus-daemon did not start (Debian: dbus-daemon)";
        Stop();
        return false;
    }
    m_address.resize(end);
    return true;
}

void CSessionBusDaemon::Stop() {
    Terminate(kStopTimeoutMilliseconds);
    m_address.clear();
}

CBusConnection::~CBusConnection() {
    if (m_bus != nullptr) {
        sd_bus_flush_close_unref(m_bus);
    }
}

bool CBusConnection::Open(const std::string &address, std::string *reason) {
    if (sd_bus_new(&m_bus) < 0 || sd_bus_set_address(m_bus, address.c_str()) < 0 ||
        sd_bus_set_bus_client(m_bus, 1) < 0 || sd_bus_start(m_bus) < 0) {
        *reason = "cannot connect to the session bus at " + address;
        return false;
    }
    return true;
}

bool CBusConnection::WaitForName(const char *name, int stopDescriptor, int timeoutMilliseconds) {
    NameWait wait = {name, false};
    sd_bus_slot *slot = nullptr;
    // Matched before asking, so that an owner that comes in between is not missed.
    if (sd_bus_match_signal(m_bus, &slot, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                            "org.freedesktop.DBus", "NameOwnerChanged", NameOwnerChanged,
                            &wait) < 0) {
        return false;
    }
    sd_bus_message *reply = nullptr;
    if (sd_bus_call_method(m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "NameHasOwner", nullptr, &reply, "s",
                           name) >= 0) {
        int has = 0;
        wait.owned = sd_bus_message_read(reply, "b", &has) >= 0 && has != 0;
        sd_bus_message_unref(reply);
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    while (!wait.owned) {
        const int processed = sd_bus_process(m_bus, nullptr);
        if (processed < 0) {
            break;
        }
        if (processed > 0) {
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd waits[2] = {{sd_bus_get_fd(m_bus), static_cast<short>(sd_bus_get_events(m_bus)), 0},
                           {stopDescriptor, POLLIN, 0}};
        if (left <= 0 || poll(waits, stopDescriptor >= 0 ? 2 : 1, static_cast<int>(left)) <= 0 ||
            (waits[1].revents & POLLIN) != 0) {
            break;
        }
    }
    sd_bus_slot_unref(slot);
    return wait.owned;
}

} // namespace frameinput::testing
