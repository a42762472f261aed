// seatd, which opens the kernel's input devices for a compositor that does not run as root.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/server_process.h"

namespace frameinput::testing {

class CSeatd : public CServerProcess {
public:
    ~CSeatd() { Stop(); }

    // Starts it for the unprivileged user and waits for its socket; false, with the reason.
    bool Start(std::string *reason) {
        if (Spawn() == 0) {
            const int quiet = open("/dev/null", O_RDWR);
            dup2(quiet, STDIN_FILENO);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            execlp("seatd", "seatd", "-u", "nobody", "-g", "nogroup", static_cast<char *>(nullptr));
            _exit(127);
        }
        struct stat socket;
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (stat(kSocket, &socket) == 0) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        *reason = "seatd did not start (Debian: seatd)";
        Stop();
        return false;
    }

    void Stop() { Terminate(5000); }

private:
    static constexpr char kSocket[] = "/run/seatd.sock";
};

} // namespace frameinput::testing
