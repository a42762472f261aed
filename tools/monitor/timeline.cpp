#include "timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <frameinput/keys.h>
#include <frameinput/scripted.h>

namespace frameinput::monitor {

namespace {

constexpr double kLeft = 150.0; // room for the lane labels
constexpr double kRight = 30.0;
constexpr double kTop = 50.0; // room for the legend
constexpr double kLaneHeight = 30.0;
constexpr double kBarHeight = 14.0;
constexpr double kPlotWidth = 900.0;

std::string FormatNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string Escape(const std::string &text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// A tick step of 1, 2 or 5 times a power of ten that gives about ten ticks.
double ChooseTickStep(double duration) {
    const double rough = std::max(duration, 0.1) / 10.0;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * power >= rough) {
            return factor * power;
        }
    }
    return 10.0 * power;
}

// What the bars and the three marks mean, with the double-click window the late presses missed.
std::string DrawLegend() {
    return "<g class=\"legend\">\n"
           "<rect x=\"150\" y=\"14\" width=\"24\" height=\"10\" fill=\"#4a7fc1\"/>"
           "<text x=\"180\" y=\"23\">down</text>\n"
           "<path d=\"M 240 12 l 5 7 l -5 7 l -5 -7 z\" fill=\"#e08a00\"/>"
           "<text x=\"252\" y=\"23\">repeat starts (held past 1.0 s; shifts at once)</text>\n"
           "<circle cx=\"545\" cy=\"19\" r=\"6\" fill=\"#2a9d3a\"/>"
           "<text x=\"556\" y=\"23\">double-click</text>\n"
           "<path d=\"M 640 13 l 12 12 M 652 13 l -12 12\" stroke=\"#c0392b\" "
           "stroke-width=\"3\"/>"
           "<text x=\"660\" y=\"23\">press too late for a double-click (" +
           FormatNumber(kDoubleClickSeconds) +
           " s)</text>\n"
           "</g>\n";
}

// Where a time of the run is drawn, and the run's end.
struct TimeScale {
    double seconds;   // at least 0.1, so that an empty run still has a width
    double perSecond; // pixels
    double end;
};

std::string PlaceTime(const TimeScale &scale, double at) {
    return FormatNumber(kLeft + at * scale.perSecond);
}

std::string DrawLane(const TimelineLane &lane, double middle, const TimeScale &scale) {
    std::string svg = "<g class=\"lane\" data-name=\"" + Escape(lane.label) + "\">\n";
    svg += "<line x1=\"" + FormatNumber(kLeft) + "\" y1=\"" + FormatNumber(middle) + "\" x2=\"" +
           FormatNumber(kLeft + kPlotWidth) + "\" y2=\"" + FormatNumber(middle) +
           "\" stroke=\"#dddddd\"/>\n";
    svg += "<text x=\"" + FormatNumber(kLeft - 8) + "\" y=\"" + FormatNumber(middle + 4) +
           "\" text-anchor=\"end\">" + Escape(lane.label) + "</text>\n";
    std::vector<std::pair<double, double>> bars = lane.bars;
    if (lane.downSince >= 0.0) {
        bars.emplace_back(lane.downSince, scale.end);
    }
    for (const auto &bar : bars) {
        svg += "<rect class=\"down\" x=\"" + PlaceTime(scale, bar.first) + "\" y=\"" +
               FormatNumber(middle - kBarHeight / 2) + "\" width=\"" +
               FormatNumber(std::max((bar.second - bar.first) * scale.perSecond, 1.0)) +
               "\" height=\"" + FormatNumber(kBarHeight) + "\" fill=\"#4a7fc1\"><title>" +
               Escape(lane.label) + " down " + FormatNumber(bar.first * 1000) + " to " +
               FormatNumber(bar.second * 1000) + " ms</title></rect>\n";
    }
    for (double when : lane.repeatStarts) {
        svg += "<path class=\"repeat-start\" d=\"M " + PlaceTime(scale, when) + " " +
               FormatNumber(middle - 9) + " l 5 9 l -5 9 l -5 -9 z\" fill=\"#e08a00\"><title>" +
               "repeat from " + FormatNumber(when * 1000) + " ms</title></path>\n";
    }
    for (double when : lane.doubleClicks) {
        svg += "<circle class=\"double-click\" cx=\"" + PlaceTime(scale, when) + "\" cy=\"" +
               FormatNumber(middle) + "\" r=\"6\" fill=\"#2a9d3a\"><title>double-click at " +
               FormatNumber(when * 1000) + " ms</title></circle>\n";
    }
    for (const auto &late : lane.latePresses) {
        svg += "<g class=\"late-press\"><path d=\"M " + PlaceTime(scale, late.first) + " " +
               FormatNumber(middle) +
               " m -6 -6 l 12 12 m 0 -12 l -12 12\" stroke=\"#c0392b\" "
               "stroke-width=\"3\"/><text x=\"" +
               FormatNumber(kLeft + late.first * scale.perSecond - 8) + "\" y=\"" +
               FormatNumber(middle - 9) +
               "\" text-anchor=\"end\" font-size=\"11\" fill=\"#c0392b\">" +
               FormatNumber(late.second * 1000) + " ms after the release</text></g>\n";
    }
    return svg + "</g>\n";
}

std::string DrawAxis(double plotBottom, const TimeScale &scale) {
    std::string svg = "<g class=\"axis\">\n<line x1=\"" + FormatNumber(kLeft) + "\" y1=\"" +
                      FormatNumber(plotBottom) + "\" x2=\"" + FormatNumber(kLeft + kPlotWidth) +
                      "\" y2=\"" + FormatNumber(plotBottom) + "\" stroke=\"black\"/>\n";
    const double step = ChooseTickStep(scale.seconds);
    for (int tick = 0; tick * step <= scale.seconds + 1e-9; ++tick) {
        const double seconds = tick * step;
        char label[32];
        std::snprintf(label, sizeof label, "%g s", seconds);
        svg += "<line x1=\"" + PlaceTime(scale, seconds) + "\" y1=\"" + FormatNumber(plotBottom) +
               "\" x2=\"" + PlaceTime(scale, seconds) + "\" y2=\"" + FormatNumber(plotBottom + 6) +
               "\" stroke=\"black\"/>";
        svg += "<text class=\"tick\" x=\"" + PlaceTime(scale, seconds) + "\" y=\"" +
               FormatNumber(plotBottom + 20) + "\" text-anchor=\"middle\">" + label + "</text>\n";
    }
    svg += "<text x=\"" + FormatNumber(kLeft + kPlotWidth / 2) + "\" y=\"" +
           FormatNumber(plotBottom + 40) +
           "\" text-anchor=\"middle\">time since the first frame</text>\n</g>\n";
    return svg;
}

} // namespace

TimelineLane &CTimeline::LaneOf(bool keyboard, uint8_t item) {
    TimelineLane &lane = m_lanes[{keyboard ? 0 : 1, item}];
    if (lane.label.empty()) {
        lane.order = m_lanes.size();
        char code[8];
        if (keyboard) {
            std::snprintf(code, sizeof code, "0x%02X", item);
            const char *name = InputKeyName(item);
            lane.label = std::string(name != nullptr ? name : "KEY") + " " + code;
        } else {
            lane.label = std::string("mouse ") + InputMouseButtonName(item);
        }
    }
    return lane;
}

void CTimeline::Add(const FrameReport &report) {
    m_tracker.Add(report);
    AddDevice(report.keyboard, true, report.time);
    AddDevice(report.mouse, false, report.time);
    m_end = std::max(m_end, report.time);
}

void CTimeline::AddDevice(const DeviceFrame &frame, bool keyboard, double time) {
    for (uint8_t item : frame.lists[kReleased]) {
        TimelineLane &lane = LaneOf(keyboard, item);
        if (lane.downSince >= 0.0) {
            lane.bars.emplace_back(lane.downSince, time);
        }
        lane.downSince = -1.0;
    }
    for (uint8_t item : frame.lists[kPressed]) {
        TimelineLane &lane = LaneOf(keyboard, item);
        lane.downSince = time;
        if (keyboard || item >= kTrackedButtons) {
            continue;
        }
        double sinceRelease = 0.0;
        if (std::find(frame.lists[kDoubleClick].begin(), frame.lists[kDoubleClick].end(), item) !=
            frame.lists[kDoubleClick].end()) {
            lane.doubleClicks.push_back(time);
        } else if (m_tracker.PressedLate(item, sinceRelease) && sinceRelease < kLateWindow) {
            lane.latePresses.emplace_back(time, sinceRelease);
        }
    }
    for (uint8_t item : frame.lists[kRepeat]) {
        TimelineLane &lane = LaneOf(keyboard, item);
        if (m_tracker.RepeatStarted(keyboard, item)) {
            lane.repeatStarts.push_back(time);
        }
    }
    for (uint8_t item : frame.lists[kHeld]) {
        TimelineLane &lane = LaneOf(keyboard, item);
        // Down already when the run began: its bar starts with the run.
        if (lane.downSince < 0.0) {
            lane.downSince = 0.0;
        }
    }
}

std::string CTimeline::Svg() const {
    const TimeScale scale = {std::max(m_end, 0.1), kPlotWidth / std::max(m_end, 0.1), m_end};
    const double plotBottom = kTop + kLaneHeight * static_cast<double>(m_lanes.size());
    const double height = plotBottom + 50.0;
    const double width = kLeft + kPlotWidth + kRight;

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + FormatNumber(width) +
           "\" height=\"" + FormatNumber(height) + "\" viewBox=\"0 0 " + FormatNumber(width) + " " +
           FormatNumber(height) + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += DrawLegend();

    std::vector<std::pair<std::pair<int, size_t>, const TimelineLane *>> ordered;
    for (const auto &entry : m_lanes) {
        ordered.push_back({{entry.first.first, entry.second.order}, &entry.second});
    }
    std::sort(ordered.begin(), ordered.end());
    double laneTop = kTop;
    for (const auto &entry : ordered) {
        svg += DrawLane(*entry.second, laneTop + kLaneHeight / 2, scale);
        laneTop += kLaneHeight;
    }
    svg += DrawAxis(plotBottom, scale);
    svg += "</svg>\n";
    return svg;
}

} // namespace frameinput::monitor
