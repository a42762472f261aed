#include "host_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace frameinput::testing {
namespace {

// Long enough for a host under the sanitizers on a loaded two-core machine.
constexpr std::chrono::seconds kTimeLimit{30};

std::chrono::steady_clock::time_point Deadline() {
    return std::chrono::steady_clock::now() + kTimeLimit;
}

int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

CHostProcess::CHostProcess(const std::string &program, const std::vector<std::string> &arguments,
                           const std::string &display, const std::vector<std::string> &settings) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return;
    }
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &argument : arguments) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    m_pid = fork();
    if (m_pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        if (display.empty()) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", display.c_str(), 1);
        }
        for (const std::string &setting : settings) {
            putenv(const_cast<char *>(setting.c_str()));
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    m_output_fd = fds[0];
}

CHostProcess::~CHostProcess() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_output_fd >= 0) {
        close(m_output_fd);
    }
}

bool CHostProcess::ReadMore() {
    char buffer[4096];
    const ssize_t count = read(m_output_fd, buffer, sizeof buffer);
    if (count <= 0) {
        return false;
    }
    m_output.append(buffer, static_cast<size_t>(count));
    return true;
}

bool CHostProcess::WaitForLine(const std::function<bool(const std::string &)> &matches,
                               std::string *line) {
    const auto deadline = Deadline();
    for (;;) {
        size_t end;
        while ((end = m_output.find('\n', m_consumed)) != std::string::npos) {
            std::string candidate = m_output.substr(m_consumed, end - m_consumed);
            m_consumed = end + 1;
            if (matches(candidate)) {
                *line = candidate;
                return true;
            }
        }
        pollfd readable = {m_output_fd, POLLIN, 0};
        if (poll(&readable, 1, MillisecondsUntil(deadline)) <= 0 || !ReadMore()) {
            return false;
        }
    }
}

int CHostProcess::WaitForExit() {
    const auto deadline = Deadline();
    // Draining the output keeps a host that still writes from blocking on a full pipe.
    for (;;) {
        pollfd readable = {m_output_fd, POLLIN, 0};
        if (poll(&readable, 1, MillisecondsUntil(deadline)) <= 0) {
            return -1;
        }
        if (!ReadMore()) {
            break;
        }
    }
    int status = 0;
    if (waitpid(m_pid, &status, 0) != m_pid) {
        return -1;
    }
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace frameinput::testing
