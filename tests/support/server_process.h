// A server the test process runs as its child: started by the class that knows the server, and
// killed, paused and resumed here alike for every server.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace frameinput::testing {

class CServerProcess {
public:
    CServerProcess(const CServerProcess &) = delete;
    CServerProcess &operator=(const CServerProcess &) = delete;

    // Ends it at once, as a crash would, and waits for it to be gone. (Its pid descriptor stays
    // open until the next start or the end of this, so that the test's own descriptors do not
    // change while it counts the library's.)
    void Kill() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

    // Stops it answering anything, and lets it go on again.
    void Pause() {
        if (m_pid > 0) {
            kill(m_pid, SIGSTOP);
            waitpid(m_pid, nullptr, WUNTRACED);
        }
    }
    void Resume() {
        if (m_pid > 0) {
            kill(m_pid, SIGCONT);
        }
    }

    bool Running() const { return m_pid > 0; }

protected:
    CServerProcess() = default;
    ~CServerProcess() {
        Kill();
        ClosePidDescriptor();
    }

    // fork(): 0 in the child, which must exec or _exit; the child's pid, or -1, in the test.
    pid_t Spawn() {
        ClosePidDescriptor();
        m_pid = fork();
        if (m_pid > 0) {
            m_pidDescriptor = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
        }
        return m_pid;
    }

    // Readable once the child has ended; -1 where the kernel has no pid descriptors.
    int PidDescriptor() const { return m_pidDescriptor; }

    // Asks it to end, and kills it if it is still there after `timeoutMilliseconds`.
    void Terminate(int timeoutMilliseconds) {
        Resume();
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            pollfd gone = {m_pidDescriptor, POLLIN, 0};
            if (m_pidDescriptor < 0 || poll(&gone, 1, timeoutMilliseconds) != 1) {
                kill(m_pid, SIGKILL);
            }
        }
        Kill();
    }

private:
    void ClosePidDescriptor() {
        if (m_pidDescriptor >= 0) {
            close(m_pidDescriptor);
            m_pidDescriptor = -1;
        }
    }

    pid_t m_pid = -1;
    int m_pidDescriptor = -1;
};

} // namespace frameinput::testing
