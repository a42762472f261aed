#include "options.h"

#include <cstdio>
#include <cstdlib>

namespace frameinput::monitor {

const char kUsage[] =
    "usage: frameinput-monitor [options]\n"
    "Shows what the library reports each frame: live from this machine's keyboard and mouse\n"
    "(through a small window of its own), or replayed from a recording.\n"
    "\n"
    "  --replay FILE            replay a recording on the scripted platform\n"
    "  --record FILE            write what the platform answered, for --replay\n"
    "  --timeline FILE.svg      with --replay: draw the keys and buttons over time\n"
    "  --rate HZ                frames per second of a live run (default 60)\n"
    "  --frames N               stop after N frames (default: the whole recording, or until\n"
    "                           the window closes or Ctrl-C)\n"
    "  --sensitivity-x F        factor of the x motion (default 1.0)\n"
    "  --sensitivity-y F        factor of the y motion\n"
    "  --sensitivity-wheel F    factor of the wheel motion\n"
    "  --json                   one JSON object per frame instead of lines for people\n"
    "  --library PATH           load this frameinput library instead of the built one\n"
    "  --x11                    read live input on X11 even where WAYLAND_DISPLAY is set\n"
    "  --evdev                  read live input from /dev/input, with no display (the default\n"
    "                           where neither DISPLAY nor WAYLAND_DISPLAY is set)\n"
    "  --help                   show this\n";

namespace {

bool ParseNumber(const char *text, double &value) {
    char *end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0';
}

bool TakesValue(const std::string &option) {
    static const char *const valued[] = {
        "--replay", "--record",        "--timeline",      "--library",          "--rate",
        "--frames", "--sensitivity-x", "--sensitivity-y", "--sensitivity-wheel"};
    for (const char *name : valued) {
        if (option == name) {
            return true;
        }
    }
    return false;
}

// One of the options that take a number, given a number.
bool TakeNumber(const std::string &option, double number, Options &options, std::string &error) {
    if (option == "--rate") {
        if (!(number >= 1.0 && number <= 1000.0)) {
            error = "--rate takes 1 to 1000 frames per second";
            return false;
        }
        options.rate = number;
        options.rateGiven = true;
    } else if (option == "--frames") {
        if (!(number >= 1.0 && number <= 1e12) || number != static_cast<long long>(number)) {
            error = "--frames takes a whole number of frames, 1 or more";
            return false;
        }
        options.frames = static_cast<long long>(number);
    } else {
        if (!(number >= -1e6 && number <= 1e6)) {
            error = option + " takes a factor between -1000000 and 1000000";
            return false;
        }
        const int axis = option == "--sensitivity-x" ? 0 : option == "--sensitivity-y" ? 1 : 2;
        options.sensitivity[axis] = static_cast<float>(number);
    }
    return true;
}

bool TakeValue(const std::string &option, const char *value, Options &options, std::string &error) {
    double number = 0.0;
    if (option == "--replay") {
        options.replay = value;
    } else if (option == "--record") {
        options.record = value;
    } else if (option == "--timeline") {
        options.timeline = value;
    } else if (option == "--library") {
        options.library = value;
    } else if (!ParseNumber(value, number)) {
        error = option + " takes a number, not '" + value + "'";
        return false;
    } else {
        return TakeNumber(option, number, options, error);
    }
    return true;
}

// What the options mean together.
bool CheckCombination(const Options &options, std::string &error) {
    if (!options.timeline.empty() && options.replay.empty()) {
        error = "--timeline draws a replay: give --replay FILE with it";
        return false;
    }
    if (options.rateGiven && !options.replay.empty()) {
        error = "--rate sets a live run's frames; a replay keeps the recording's intervals";
        return false;
    }
    if (!options.record.empty()) {
        for (float factor : options.sensitivity) {
            if (factor != 1.0f) {
                error = "--record keeps raw motion, so it takes no sensitivity: give the "
                        "sensitivities when you replay";
                return false;
            }
        }
    }
    return true;
}

} // namespace

bool ParseOptions(int argc, char **argv, Options &options, bool &help, std::string &error) {
    for (int index = 1; index < argc; ++index) {
        const std::string option = argv[index];
        if (option == "--help" || option == "-h") {
            help = true;
            return true;
        }
        if (option == "--json") {
            options.json = true;
        } else if (option == "--x11") {
            options.x11 = true;
        } else if (option == "--evdev") {
            options.evdev = true;
        } else if (!TakesValue(option)) {
            error = "unknown option '" + option + "' (--help lists the options)";
            return false;
        } else if (index + 1 == argc) {
            error = option + " needs a value";
            return false;
        } else if (!TakeValue(option, argv[++index], options, error)) {
            return false;
        }
    }
    return CheckCombination(options, error);
}

int ReportFailure(int code, const std::string &message) {
    std::fprintf(stderr, "frameinput-monitor: %s\n", message.c_str());
    return code;
}

} // namespace frameinput::monitor
