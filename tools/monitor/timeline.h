// A picture of a run: one lane per key or button that went down, bars while it was down, marks
// where repeat started, where a double-click completed and where a second click came too late.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "click_tracker.h"
#include "session.h"

namespace frameinput::monitor {

// One key or button of the picture.
struct TimelineLane {
    std::string label;
    std::vector<std::pair<double, double>> bars; // down from, up at
    std::vector<double> repeatStarts;
    std::vector<double> doubleClicks;
    std::vector<std::pair<double, double>> latePresses; // when, seconds since release
    double downSince = -1.0;
    size_t order = 0; // lanes are drawn in the order their keys or buttons were first used
};

class CTimeline {
public:
    void Add(const FrameReport &report);
    std::string Svg() const;

    // A press that came after a first click but too late for a double-click is marked when it came
    // within this many seconds of the release; later ones are new clicks, not near misses.
    static constexpr double kLateWindow = 1.0;

private:
    TimelineLane &LaneOf(bool keyboard, uint8_t item);
    void AddDevice(const DeviceFrame &frame, bool keyboard, double time);

    // By kind (keyboard first) and code.
    std::map<std::pair<int, uint8_t>, TimelineLane> m_lanes;
    double m_end = 0.0;
    CClickTracker m_tracker;
};

} // namespace frameinput::monitor
