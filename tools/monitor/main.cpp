// frameinput-monitor: shows, frame by frame, what the library reports of the keyboard and the
// mouse, live from the machine's own devices or replayed from a recording.
#include <cstdio>
#include <memory>
#include <string>

#include "frame_source.h"
#include "options.h"
#include "output_files.h"

namespace monitor = frameinput::monitor;

int main(int argc, char **argv) {
    monitor::Options options;
    bool help = false;
    std::string error;
    if (!monitor::ParseOptions(argc, argv, options, help, error)) {
        return monitor::ReportFailure(monitor::kExitUsage, error);
    }
    if (help) {
        std::fputs(monitor::kUsage, stdout);
        return 0;
    }
    int status = 0;
    if (!monitor::CheckReplayPaths(options, status, error)) {
        return monitor::ReportFailure(status, error);
    }
    monitor::OutputFiles files;
    if (!monitor::OpenOutputFiles(options, files, error)) {
        return monitor::ReportFailure(monitor::kExitFailure, error);
    }
    const std::unique_ptr<monitor::IFrameSource> source =
        options.replay.empty() ? monitor::OpenLiveSource(options, error)
                               : monitor::OpenReplaySource(options, error);
    if (source == nullptr) {
        return monitor::ReportFailure(monitor::kExitFailure, error);
    }
    return monitor::RunFrames(options, *source, files);
}
