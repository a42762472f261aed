// How the monitor prints a frame: lines for people, or one JSON object for scripts.
#pragma once

#include <string>

#include "click_tracker.h"
#include "session.h"

namespace frameinput::monitor {

// One line per device with something to report, each ending in a newline; empty when neither has.
std::string FormatTextLines(const FrameReport &report);

// One JSON object on one line, newline included, for every frame.
std::string FormatJsonLine(const FrameReport &report);

// Counts of what a run showed, for its last line.
class CRunSummary {
public:
    void Add(const FrameReport &report);
    std::string Text() const;

private:
    int m_keyPresses = 0;
    int m_clicks = 0;
    int m_doubleClicks = 0;
    int m_repeatsStarted = 0;
    int m_inputLost = 0;
    CClickTracker m_tracker;
};

} // namespace frameinput::monitor
