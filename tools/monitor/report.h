// How the monitor prints a frame: lines for people, or one JSON object for scripts.
#pragma once

#include <string>

#include "session.h"

namespace monitor {

// One line per device with something to report, each ending in a newline; empty when neither has.
std::string TextLines(const FrameReport &report);

// One JSON object on one line, newline included, for every frame.
std::string JsonLine(const FrameReport &report);

} // namespace monitor
