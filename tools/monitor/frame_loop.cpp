#include <cstring>

#include "frame_output.h"
#include "frame_source.h"

namespace frameinput::monitor {

namespace {

const char kLegend[] = "each line: frame, time since the previous frame, device, and what its "
                       "callbacks received (in the order they are called); frames with nothing "
                       "to report are not shown";

} // namespace

int RunFrames(const Options &options, IFrameSource &source, OutputFiles &files) {
    CMonitorSession session;
    CMonitorSession::Settings settings;
    source.SetHandles(settings);
    std::memcpy(settings.sensitivity, options.sensitivity, sizeof settings.sensitivity);
    std::string error;
    if (!session.Start(source.Create(), settings, error)) {
        return ReportFailure(kExitFailure, error);
    }
    std::unique_ptr<CRecordingWriter> writer;
    if (!options.record.empty()) {
        writer = std::make_unique<CRecordingWriter>(source.RecordingComment());
        session.RecordInto(writer.get());
    }

    source.Begin();
    CFrameOutput output(options, files);
    output.Say(source.Introduction());
    output.Say(kLegend);
    long long run = 0;
    double seconds = 0.0;
    IFrameSource::Wait wait = IFrameSource::Wait::Frame;
    while (options.frames < 0 || run < options.frames) {
        int64_t intervalCounts = 0;
        wait = source.NextFrame(intervalCounts);
        if (wait != IFrameSource::Wait::Frame) {
            break;
        }
        const FrameReport report = session.RunFrame(intervalCounts);
        output.Frame(report);
        source.Show(report);
        seconds = report.time;
        ++run;
    }
    if (wait == IFrameSource::Wait::WindowClosed) {
        output.Say("the window was closed");
    }
    output.Say(source.Conclusion(run, seconds));
    output.Summarise();
    if (!output.Finish(writer.get(), error)) {
        return ReportFailure(kExitFailure, error);
    }
    return wait == IFrameSource::Wait::DisplayLost
               ? ReportFailure(kExitFailure, "the display went away")
               : 0;
}

} // namespace frameinput::monitor
