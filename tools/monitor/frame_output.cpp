#include "frame_output.h"

#include <cstdio>

namespace frameinput::monitor {

void CFrameOutput::Frame(const FrameReport &report) {
    const std::string text = m_options.json ? FormatJsonLine(report) : FormatTextLines(report);
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (!m_options.timeline.empty()) {
        m_timeline.Add(report);
    }
    m_summary.Add(report);
}

void CFrameOutput::Say(const std::string &line) {
    if (!m_options.json) {
        std::printf("%s\n", line.c_str());
    }
}

bool CFrameOutput::Finish(const CRecordingWriter *writer, std::string &error) {
    std::fflush(stdout);
    if (writer != nullptr && m_files.record.IsOpen() &&
        !m_files.record.WriteAndClose(writer->Text(), error)) {
        return false;
    }
    return !m_files.timeline.IsOpen() || m_files.timeline.WriteAndClose(m_timeline.Svg(), error);
}

} // namespace frameinput::monitor
