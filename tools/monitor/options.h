// frameinput-monitor's command line: its options, what it prints for --help, and its exit statuses.
#pragma once

#include <string>

namespace frameinput::monitor {

constexpr int kExitFailure = 1; // the run could not be had: no display, a refusal, a bad file
constexpr int kExitUsage = 2;   // the command line is wrong

extern const char kUsage[];

struct Options {
    std::string replay;
    std::string record;
    std::string timeline;
    std::string library;
    double rate = 60.0;
    bool rateGiven = false;
    long long frames = -1;
    float sensitivity[3] = {1.0f, 1.0f, 1.0f};
    bool json = false;
    bool x11 = false;
    bool evdev = false;
};

// Fills `options`; returns false with the one line that says what is wrong.
bool ParseOptions(int argc, char **argv, Options &options, bool &help, std::string &error);

// Prints the monitor's one line about what went wrong and returns `code`, the exit status.
int ReportFailure(int code, const std::string &message);

} // namespace frameinput::monitor
