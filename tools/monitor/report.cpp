#include "report.h"

#include <cstdio>

#include <frameinput/keys.h>
#include <frameinput/scripted.h>

namespace frameinput::monitor {

namespace {

std::string FormatHex(uint8_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", code);
    return text;
}

std::string DescribeKey(uint8_t code) {
    const char *name = InputKeyName(code);
    return (name != nullptr ? std::string(name) : std::string("KEY")) + " " + FormatHex(code);
}

std::string DescribeButton(uint8_t button) {
    return std::string(InputMouseButtonName(button)) + " " + std::to_string(button);
}

std::string FormatPrefix(const FrameReport &report, const char *device) {
    char text[64];
    std::snprintf(text, sizeof text, "frame %5llu  %6.1f ms  %-8s",
                  static_cast<unsigned long long>(report.number),
                  static_cast<double>(report.intervalCounts) * 1000.0 /
                      FI_SCRIPTED_COUNTER_FREQUENCY,
                  device);
    return text;
}

std::string FormatDeviceLine(const FrameReport &report, const DeviceFrame &frame, bool keyboard) {
    std::string line = FormatPrefix(report, keyboard ? "keyboard" : "mouse");
    if (!keyboard && (frame.motion[0] != 0 || frame.motion[1] != 0 || frame.motion[2] != 0)) {
        line += "  motion " + std::to_string(frame.motion[0]) + "," +
                std::to_string(frame.motion[1]) + "," + std::to_string(frame.motion[2]);
    }
    for (int list = 0; list < kListCount; ++list) {
        if (frame.lists[list].empty()) {
            continue;
        }
        line += std::string("  ") + kListNames[list] + ":";
        const char *separator = " ";
        for (uint8_t item : frame.lists[list]) {
            line += separator + (keyboard ? DescribeKey(item) : DescribeButton(item));
            separator = ", ";
        }
    }
    if (!frame.notice.empty()) {
        line += "  [" + frame.notice + "]";
    }
    return line + "\n";
}

void AppendJsonDevice(std::string &json, const DeviceFrame &frame, bool keyboard) {
    json += std::string("\"") + (keyboard ? "keyboard" : "mouse") + "\":{";
    json += "\"result\":\"" + FormatResult(frame.result) + "\",\"read\":";
    json += frame.read ? "true" : "false";
    if (!keyboard) {
        json += ",\"motion\":[" + std::to_string(frame.motion[0]) + "," +
                std::to_string(frame.motion[1]) + "," + std::to_string(frame.motion[2]) + "]";
    }
    for (int list = 0; list < (keyboard ? kDoubleClick : kListCount); ++list) {
        json += std::string(",\"") + (list == kDoubleClick ? "double_click" : kListNames[list]) +
                "\":[";
        const char *separator = "";
        for (uint8_t item : frame.lists[list]) {
            json += separator;
            if (keyboard) {
                const char *name = InputKeyName(item);
                json += "{\"code\":" + std::to_string(item) + ",\"name\":\"" +
                        (name != nullptr ? name : "") + "\"}";
            } else {
                json += std::to_string(item);
            }
            separator = ",";
        }
        json += "]";
    }
    if (!keyboard) {
        json += ",\"buttons\":[";
        for (int button = 0; button < 8; ++button) {
            json += (button == 0 ? "" : ",") + std::to_string(frame.state[button]);
        }
        json += "]";
    }
    if (!frame.notice.empty()) {
        json += ",\"notice\":\"" + frame.notice + "\"";
    }
    json += "}";
}

} // namespace

std::string FormatTextLines(const FrameReport &report) {
    std::string lines;
    if (HasEvents(report.keyboard)) {
        lines += FormatDeviceLine(report, report.keyboard, true);
    }
    if (HasEvents(report.mouse)) {
        lines += FormatDeviceLine(report, report.mouse, false);
    }
    return lines;
}

std::string FormatJsonLine(const FrameReport &report) {
    std::string json = "{\"frame\":" + std::to_string(report.number) +
                       ",\"interval_counts\":" + std::to_string(report.intervalCounts) +
                       ",\"time\":";
    char time[32];
    std::snprintf(time, sizeof time, "%.7f", report.time);
    json += time;
    json += ",";
    AppendJsonDevice(json, report.keyboard, true);
    json += ",";
    AppendJsonDevice(json, report.mouse, false);
    return json + "}\n";
}

void CRunSummary::Add(const FrameReport &report) {
    m_tracker.Add(report);
    m_repeatsStarted += m_tracker.RepeatsStarted();
    for (const DeviceFrame *frame : {&report.keyboard, &report.mouse}) {
        if (!frame->read && FAILED(frame->result)) {
            ++m_inputLost;
        }
    }
    m_keyPresses += static_cast<int>(report.keyboard.lists[kPressed].size());
    m_clicks += static_cast<int>(report.mouse.lists[kPressed].size());
    m_doubleClicks += static_cast<int>(report.mouse.lists[kDoubleClick].size());
}

std::string CRunSummary::Text() const {
    auto count = [](int number, const char *one, const char *many) {
        return std::to_string(number) + " " + (number == 1 ? one : many);
    };
    return "seen: " + count(m_keyPresses, "key press", "key presses") + ", " +
           count(m_repeatsStarted, "repeat started", "repeats started") + ", " +
           count(m_clicks, "click", "clicks") + ", " +
           count(m_doubleClicks, "double-click", "double-clicks") + ", input lost " +
           count(m_inputLost, "time", "times");
}

} // namespace frameinput::monitor
