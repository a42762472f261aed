// Where each frame's report goes: printed as lines or JSON, drawn into the timeline, counted for
// the run's summary, and at the end written to the files the run was asked for.
#pragma once

#include <string>

#include "options.h"
#include "output_files.h"
#include "report.h"
#include "session.h"
#include "timeline.h"

namespace frameinput::monitor {

class CFrameOutput {
public:
    CFrameOutput(const Options &options, OutputFiles &files) : m_options(options), m_files(files) {}

    void Frame(const FrameReport &report);
    // A line for people; JSON output has none.
    void Say(const std::string &line);
    void Summarise() { Say(m_summary.Text()); }
    // Writes the recording (when there is a writer) and the timeline; false with the reason.
    bool Finish(const CRecordingWriter *writer, std::string &error);

private:
    const Options &m_options;
    OutputFiles &m_files;
    CTimeline m_timeline;
    CRunSummary m_summary;
};

} // namespace frameinput::monitor
