// frameinput-monitor: shows, frame by frame, what the library reports of the keyboard and the
// mouse, live from the machine's own devices or replayed from a recording.
#include <frameinput/frameinput.h>
#include <frameinput/scripted.h>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "library.h"
#include "live_window.h"
#include "recording_writer.h"
#include "report.h"
#include "session.h"
#include "timeline.h"

namespace {

constexpr int kExitFailure = 1; // the run could not be had: no display, a refusal, a bad file
constexpr int kExitUsage = 2;   // the command line is wrong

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
    "  --help                   show this\n";

const char kLegend[] = "each line: frame, time since the previous frame, device, and what its "
                       "callbacks received (in the order they are called); frames with nothing "
                       "to report are not shown";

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
};

volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) { g_interrupted = 1; }

int Fail(int code, const std::string &message) {
    std::fprintf(stderr, "frameinput-monitor: %s\n", message.c_str());
    return code;
}

// Whether two paths name one existing file.
bool SameFile(const std::string &first, const std::string &second) {
    struct stat a {};
    struct stat b {};
    return stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

bool ParseNumber(const char *text, double &value) {
    char *end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0';
}

// Fills `options`; returns false with the one line that says what is wrong.
bool ParseOptions(int argc, char **argv, Options &options, bool &help, std::string &error) {
    for (int index = 1; index < argc; ++index) {
        const std::string option = argv[index];
        if (option == "--help" || option == "-h") {
            help = true;
            return true;
        }
        if (option == "--json") {
            options.json = true;
            continue;
        }
        if (option == "--x11") {
            options.x11 = true;
            continue;
        }
        static const char *const valued[] = {
            "--replay", "--record",        "--timeline",      "--library",          "--rate",
            "--frames", "--sensitivity-x", "--sensitivity-y", "--sensitivity-wheel"};
        bool known = false;
        for (const char *name : valued) {
            known = known || option == name;
        }
        if (!known) {
            error = "unknown option '" + option + "' (--help lists the options)";
            return false;
        }
        if (index + 1 == argc) {
            error = option + " needs a value";
            return false;
        }
        const char *value = argv[++index];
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
        } else if (option == "--rate") {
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
    }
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

// A file the run will write, opened before the run starts so that a path that cannot be written
// stops the monitor at once, with the system's reason, rather than after a long session.
class COutputFile {
public:
    bool Open(const std::string &path, std::string &error) {
        m_path = path;
        m_file = std::fopen(path.c_str(), "wb");
        if (m_file == nullptr) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            return false;
        }
        return true;
    }
    ~COutputFile() {
        if (m_file != nullptr) {
            std::fclose(m_file);
        }
    }
    bool IsOpen() const { return m_file != nullptr; }
    const std::string &Path() const { return m_path; }
    // Hands the file over to whoever writes and closes it.
    std::FILE *Take() {
        std::FILE *file = m_file;
        m_file = nullptr;
        return file;
    }

private:
    std::string m_path;
    std::FILE *m_file = nullptr;
};

struct OutputFiles {
    COutputFile record;
    COutputFile timeline;
};

// Prints, draws and records one frame's report.
class Output {
public:
    Output(const Options &options, OutputFiles &files) : m_options(options), m_files(files) {}

    void Frame(const monitor::FrameReport &report) {
        const std::string text =
            m_options.json ? monitor::JsonLine(report) : monitor::TextLines(report);
        std::fwrite(text.data(), 1, text.size(), stdout);
        if (!m_options.timeline.empty()) {
            m_timeline.Add(report);
        }
        m_summary.Add(report);
    }

    void Summarise() { Say(m_summary.Text()); }

    bool Finish(monitor::RecordingWriter *writer, std::string &error) {
        std::fflush(stdout);
        if (writer != nullptr && m_files.record.IsOpen() &&
            !writer->WriteTo(m_files.record.Take(), m_files.record.Path(), error)) {
            return false;
        }
        if (m_files.timeline.IsOpen()) {
            std::FILE *file = m_files.timeline.Take();
            const std::string svg = m_timeline.Svg();
            const bool written = std::fwrite(svg.data(), 1, svg.size(), file) == svg.size();
            const int writeError = errno;
            if (std::fclose(file) != 0 || !written) {
                error = "cannot write " + m_files.timeline.Path() + ": " +
                        std::strerror(written ? errno : writeError);
                return false;
            }
        }
        return true;
    }

    void Say(const std::string &line) {
        if (!m_options.json) {
            std::printf("%s\n", line.c_str());
        }
    }

private:
    const Options &m_options;
    OutputFiles &m_files;
    monitor::Timeline m_timeline;
    monitor::RunSummary m_summary;
};

// The scripted functions a replay needs, taken from the loaded library.
struct ReplayFunctions {
    decltype(&FiScriptedReplayLoadFile) loadFile;
    decltype(&FiScriptedReplayFree) free;
    decltype(&FiScriptedReplayFrameCount) frameCount;
    decltype(&FiScriptedReplayStep) step;
    decltype(&FiScriptedGetCounter) counter;
};

template <class Function>
bool Take(const monitor::LoadedLibrary &library, const char *name, Function &function,
          std::string &error) {
    function = reinterpret_cast<Function>(library.Symbol(name, error));
    return function != nullptr;
}

int Replay(const Options &options, OutputFiles &files) {
    monitor::LoadedLibrary library;
    std::string error;
    if (!library.Open(options.library.empty() ? FRAMEINPUT_MONITOR_SCRIPTED_LIBRARY
                                              : options.library,
                      error)) {
        return Fail(kExitFailure, "cannot load the scripted library: " + error);
    }
    ReplayFunctions replay{};
    const monitor::CreateInputSystemFunction create = library.CreateInputSystem(error);
    if (create == nullptr || !Take(library, "FiScriptedReplayLoadFile", replay.loadFile, error) ||
        !Take(library, "FiScriptedReplayFree", replay.free, error) ||
        !Take(library, "FiScriptedReplayFrameCount", replay.frameCount, error) ||
        !Take(library, "FiScriptedReplayStep", replay.step, error) ||
        !Take(library, "FiScriptedGetCounter", replay.counter, error)) {
        return Fail(kExitFailure, error);
    }
    FiScriptedReplayError parseError;
    std::unique_ptr<FiScriptedReplay, decltype(replay.free)> recording(
        replay.loadFile(options.replay.c_str(), &parseError), replay.free);
    if (recording == nullptr) {
        return Fail(kExitFailure, parseError.line != 0
                                      ? options.replay + " line " +
                                            std::to_string(parseError.line) + ": " +
                                            parseError.message
                                      : options.replay + ": " + parseError.message);
    }

    monitor::MonitorSession session;
    monitor::MonitorSession::Settings settings;
    static int window; // the scripted platform takes any window
    settings.window = reinterpret_cast<HWND>(&window);
    std::memcpy(settings.sensitivity, options.sensitivity, sizeof settings.sensitivity);
    if (!session.Start(create, settings, error)) {
        return Fail(kExitFailure, error);
    }
    std::unique_ptr<monitor::RecordingWriter> writer;
    if (!options.record.empty()) {
        writer = std::make_unique<monitor::RecordingWriter>("re-recorded by frameinput-monitor "
                                                            "from a replay");
        session.RecordInto(writer.get());
    }

    Output output(options, files);
    const size_t frames = replay.frameCount(recording.get());
    const size_t slash = options.replay.find_last_of('/');
    const std::string name =
        slash == std::string::npos ? options.replay : options.replay.substr(slash + 1);
    output.Say("replaying " + name + " (" + std::to_string(frames) +
               " frames) through the library on the scripted platform");
    output.Say(kLegend);
    long long run = 0;
    double seconds = 0.0;
    while (options.frames < 0 || run < options.frames) {
        const int64_t before = replay.counter();
        if (!replay.step(recording.get())) {
            break;
        }
        const monitor::FrameReport report = session.RunFrame(replay.counter() - before);
        output.Frame(report);
        seconds = report.time;
        ++run;
    }
    char summary[128];
    std::snprintf(summary, sizeof summary, "replayed %lld frames, %.3f s", run, seconds);
    output.Say(summary);
    output.Summarise();
    if (!output.Finish(writer.get(), error)) {
        return Fail(kExitFailure, error);
    }
    return 0;
}

// Wayland where a session offers it, as toolkits choose; X11 when asked for or when the build
// has no Wayland.
bool UsesWayland(const Options &options) {
#ifdef FRAMEINPUT_MONITOR_WAYLAND
    const char *display = std::getenv("WAYLAND_DISPLAY");
    return !options.x11 && display != nullptr && display[0] != '\0';
#else
    (void)options;
    return false;
#endif
}

std::unique_ptr<monitor::LiveWindow> OpenLiveWindow(bool wayland, std::string &error) {
#ifdef FRAMEINPUT_MONITOR_WAYLAND
    if (wayland) {
        return monitor::OpenWaylandWindow(error);
    }
#endif
    (void)wayland;
    return monitor::LiveWindow::Open(error);
}

int Live(const Options &options, OutputFiles &files) {
    std::string error;
    const bool wayland = UsesWayland(options);
    std::unique_ptr<monitor::LiveWindow> window = OpenLiveWindow(wayland, error);
    if (window == nullptr) {
        return Fail(kExitFailure, error);
    }
#ifdef FRAMEINPUT_MONITOR_WAYLAND
    const char *nativeLibrary =
        wayland ? FRAMEINPUT_MONITOR_WAYLAND_LIBRARY : FRAMEINPUT_MONITOR_NATIVE_LIBRARY;
#else
    const char *nativeLibrary = FRAMEINPUT_MONITOR_NATIVE_LIBRARY;
#endif
    monitor::LoadedLibrary library;
    if (!library.Open(options.library.empty() ? nativeLibrary : options.library, error)) {
        return Fail(kExitFailure, "no native platform library: " + error);
    }
    const monitor::CreateInputSystemFunction create = library.CreateInputSystem(error);
    if (create == nullptr) {
        return Fail(kExitFailure, error);
    }
    monitor::MonitorSession session;
    monitor::MonitorSession::Settings settings;
    settings.window = window->Handle();
    settings.instance = window->Instance();
    std::memcpy(settings.sensitivity, options.sensitivity, sizeof settings.sensitivity);
    if (!session.Start(create, settings, error)) {
        return Fail(kExitFailure, error);
    }
    std::unique_ptr<monitor::RecordingWriter> writer;
    if (!options.record.empty()) {
        writer = std::make_unique<monitor::RecordingWriter>("recorded live by frameinput-monitor");
        session.RecordInto(writer.get());
    }

    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    Output output(options, files);
    char intro[160];
    std::snprintf(intro, sizeof intro,
                  "reading live input at %.0f frames/s; type and move the mouse, Ctrl-C stops",
                  options.rate);
    output.Say(intro);
    output.Say(kLegend);

    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / options.rate));
    Clock::time_point last = Clock::now();
    Clock::time_point next = last;
    long long run = 0;
    bool displayLost = false;
    while (!g_interrupted && (options.frames < 0 || run < options.frames)) {
        next += period;
        std::this_thread::sleep_until(next);
        const monitor::LiveWindow::State state = window->Pump();
        if (state == monitor::LiveWindow::State::Closed) {
            output.Say("the window was closed");
            break;
        }
        if (state == monitor::LiveWindow::State::DisplayLost) {
            displayLost = true;
            break;
        }
        const Clock::time_point now = Clock::now();
        // After a stall (a suspended process, a slow terminal) go on from now rather than run
        // the missed frames back to back.
        if (now - next > period) {
            next = now;
        }
        // In counts of the 10 MHz virtual counter, so that a recording replays at the same pace.
        const int64_t counts =
            std::chrono::duration_cast<std::chrono::nanoseconds>(now - last).count() /
            (1000000000 / FI_SCRIPTED_COUNTER_FREQUENCY);
        last = now;
        const monitor::FrameReport report = session.RunFrame(counts);
        output.Frame(report);
        window->Show(report);
        ++run;
    }
    output.Say("stopped after " + std::to_string(run) + " frames");
    output.Summarise();
    if (!output.Finish(writer.get(), error)) {
        return Fail(kExitFailure, error);
    }
    return displayLost ? Fail(kExitFailure, "the display went away") : 0;
}

} // namespace

int main(int argc, char **argv) {
    Options options;
    bool help = false;
    std::string error;
    if (!ParseOptions(argc, argv, options, help, error)) {
        return Fail(kExitUsage, error);
    }
    if (help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!options.replay.empty()) {
        // The library's loader says only that it cannot open the file; the system knows why.
        std::FILE *recording = std::fopen(options.replay.c_str(), "rb");
        if (recording == nullptr) {
            return Fail(kExitFailure,
                        "cannot open " + options.replay + ": " + std::strerror(errno));
        }
        std::fclose(recording);
        if (!options.record.empty() && SameFile(options.replay, options.record)) {
            return Fail(kExitUsage, "--record " + options.record +
                                        " would overwrite the recording being replayed");
        }
    }
    OutputFiles files;
    if ((!options.record.empty() && !files.record.Open(options.record, error)) ||
        (!options.timeline.empty() && !files.timeline.Open(options.timeline, error))) {
        return Fail(kExitFailure, error);
    }
    return options.replay.empty() ? Live(options, files) : Replay(options, files);
}
