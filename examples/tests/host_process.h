// An example host run as its own process, its standard output and error read line by line as
// they come.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace frameinput::testing {

class CHostProcess {
public:
    // Starts program with arguments, in this process's environment with DISPLAY=display (none
    // when display is empty) and each NAME=VALUE of settings.
    CHostProcess(const std::string &program, const std::vector<std::string> &arguments,
                 const std::string &display, const std::vector<std::string> &settings = {});
    // Kills it if it is still running.
    ~CHostProcess();
    CHostProcess(const CHostProcess &) = delete;
    CHostProcess &operator=(const CHostProcess &) = delete;

    bool Started() const { return m_pid > 0; }
    // Reads lines until one satisfies matches, which then goes to *line; false once the host
    // ends its output or the time runs out.
    bool WaitForLine(const std::function<bool(const std::string &)> &matches, std::string *line);
    // Waits for the host to exit and returns its status (128 + signal), or -1 when it outlives
    // the time limit.
    int WaitForExit();
    // Everything it wrote so far, for the failure message.
    const std::string &Output() const { return m_output; }

private:
    bool ReadMore();

    pid_t m_pid = -1;
    int m_output_fd = -1;
    std::string m_output;
    size_t m_consumed = 0;
};

} // namespace frameinput::testing
