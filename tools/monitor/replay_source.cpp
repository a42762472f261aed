// The frames of a recording, stepped through the scripted library's replay functions.
#include <frameinput/scripted.h>

#include <cstdio>

#include "frame_source.h"
#include "library.h"

namespace frameinput::monitor {

namespace {

// The scripted functions a replay needs, taken from the loaded library.
struct ReplayFunctions {
    decltype(&FiScriptedReplayLoadFile) loadFile;
    decltype(&FiScriptedReplayFree) free;
    decltype(&FiScriptedReplayFrameCount) frameCount;
    decltype(&FiScriptedReplayStep) step;
    decltype(&FiScriptedGetCounter) counter;
};

template <class Function>
bool Take(const CLoadedLibrary &library, const char *name, Function &function, std::string &error) {
    function = reinterpret_cast<Function>(library.Symbol(name, error));
    return function != nullptr;
}

class CReplaySource : public IFrameSource {
public:
    ~CReplaySource() override {
        if (m_recording != nullptr) {
            m_functions.free(m_recording);
        }
    }

    bool Open(const Options &options, std::string &error);

    CreateInputSystemFunction Create() const override { return m_create; }
    void SetHandles(CMonitorSession::Settings &settings) const override {
        static int window; // the scripted platform takes any window
        settings.window = reinterpret_cast<HWND>(&window);
    }
    std::string RecordingComment() const override {
        return "re-recorded by frameinput-monitor from a replay";
    }
    std::string Introduction() const override {
        return "replaying " + m_name + " (" + std::to_string(m_functions.frameCount(m_recording)) +
               " frames) through the library on the scripted platform";
    }
    std::string Conclusion(long long frames, double seconds) const override {
        char summary[128];
        std::snprintf(summary, sizeof summary, "replayed %lld frames, %.3f s", frames, seconds);
        return summary;
    }

    Wait NextFrame(int64_t &intervalCounts) override {
        const int64_t before = m_functions.counter();
        if (!m_functions.step(m_recording)) {
            return Wait::Ended;
        }
        intervalCounts = m_functions.counter() - before;
        return Wait::Frame;
    }
    void Show(const FrameReport &) override {}

private:
    bool TakeFunctions(std::string &error);

    CLoadedLibrary m_library;
    CreateInputSystemFunction m_create = nullptr;
    ReplayFunctions m_functions{};
    FiScriptedReplay *m_recording = nullptr;
    std::string m_name; // the recording's file name, without its folder
};

bool CReplaySource::TakeFunctions(std::string &error) {
    m_create = m_library.CreateInputSystem(error);
    return m_create != nullptr &&
           Take(m_library, "FiScriptedReplayLoadFile", m_functions.loadFile, error) &&
           Take(m_library, "FiScriptedReplayFree", m_functions.free, error) &&
           Take(m_library, "FiScriptedReplayFrameCount", m_functions.frameCount, error) &&
           Take(m_library, "FiScriptedReplayStep", m_functions.step, error) &&
           Take(m_library, "FiScriptedGetCounter", m_functions.counter, error);
}

bool CReplaySource::Open(const Options &options, std::string &error) {
    if (!m_library.Open(options.library.empty() ? FRAMEINPUT_MONITOR_SCRIPTED_LIBRARY
                                                : options.library,
                        error)) {
        error = "cannot load the scripted library: " + error;
        return false;
    }
    if (!TakeFunctions(error)) {
        return false;
    }
    FiScriptedReplayError parseError;
    m_recording = m_functions.loadFile(options.replay.c_str(), &parseError);
    if (m_recording == nullptr) {
        error = parseError.line != 0 ? options.replay + " line " + std::to_string(parseError.line) +
                                           ": " + parseError.message
                                     : options.replay + ": " + parseError.message;
        return false;
    }
    const size_t slash = options.replay.find_last_of('/');
    m_name = slash == std::string::npos ? options.replay : options.replay.substr(slash + 1);
    return true;
}

} // namespace

std::unique_ptr<IFrameSource> OpenReplaySource(const Options &options, std::string &error) {
    auto source = std::make_unique<CReplaySource>();
    if (!source->Open(options, error)) {
        return nullptr;
    }
    return source;
}

} // namespace frameinput::monitor
