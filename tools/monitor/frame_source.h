// Where a run's frames come from: a recording replayed on the scripted platform, or this
// machine's devices read live through the monitor's own window. One frame loop (RunFrames) runs
// either.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "options.h"
#include "output_files.h"
#include "session.h"

namespace frameinput::monitor {

class IFrameSource {
public:
    enum class Wait { Frame, Ended, WindowClosed, DisplayLost };

    virtual ~IFrameSource() = default;

    // The library's CreateInputSystem, and the handles its devices take.
    virtual CreateInputSystemFunction Create() const = 0;
    virtual void SetHandles(CMonitorSession::Settings &settings) const = 0;
    // The comment of a recording made of the run.
    virtual std::string RecordingComment() const = 0;
    // Called once the session has started, before anything is printed.
    virtual void Begin() {}
    // The line that opens the run's output, and the one after its last frame.
    virtual std::string Introduction() const = 0;
    virtual std::string Conclusion(long long frames, double seconds) const = 0;

    // Lets the next frame's time pass and tells how long it was, in counts of the virtual
    // counter; anything but Frame ends the run.
    virtual Wait NextFrame(int64_t &intervalCounts) = 0;
    // Shows a frame's report where the source has a place for it.
    virtual void Show(const FrameReport &report) = 0;
};

// Null with the line that says why (the library, or the recording, cannot be had).
std::unique_ptr<IFrameSource> OpenReplaySource(const Options &options, std::string &error);
// Null with the line that says why (no display, or no native library).
std::unique_ptr<IFrameSource> OpenLiveSource(const Options &options, std::string &error);

// Starts the session on the source, runs its frames into the output and writes the files;
// returns the exit status.
int RunFrames(const Options &options, IFrameSource &source, OutputFiles &files);

} // namespace frameinput::monitor
