#include "live_view.h"

#include <cstdio>

#include <frameinput/keys.h>
#include <frameinput/scripted.h>

namespace frameinput::monitor {

namespace {

std::string DescribeKey(uint8_t code) {
    const char *name = InputKeyName(code);
    if (name != nullptr) {
        return name;
    }
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", code);
    return text;
}

// Names in a row, cut with an ellipsis where the row ends.
void AppendNames(std::string &row, const std::string &name) {
    if (row.size() + 1 + name.size() > static_cast<std::size_t>(kViewColumns)) {
        if (row.size() + 4 <= static_cast<std::size_t>(kViewColumns) &&
            row.compare(row.size() - 3, 3, "...") != 0) {
            row += " ...";
        }
        return;
    }
    row += ' ';
    row += name;
}

} // namespace

CLiveView::CLiveView() {
    SetRow(kRowTitle, "frameinput-monitor: waiting for the first frame");
    SetRow(kRowKeysDown, "keys down:");
    for (int list = 0; list < kListCount; ++list) {
        SetRow(kRowFirstList + list, std::string(kListNames[list]) + ":");
    }
    SetRow(kRowButtons, "buttons:");
    SetRow(kRowMotion, "motion:");
    SetRow(kRowDoubleClick, "double-click window:");
}

void CLiveView::SetRow(int row, std::string text) {
    if (text.size() > static_cast<std::size_t>(kViewColumns)) {
        text.resize(kViewColumns);
    }
    if (text != m_rows[row]) {
        m_rows[row] = std::move(text);
        m_rowChanged[row] = true;
    }
}

void CLiveView::Add(const FrameReport &report) {
    char title[96];
    std::snprintf(title, sizeof title, "frame %llu  %.1f ms  %.2f s",
                  static_cast<unsigned long long>(report.number),
                  static_cast<double>(report.intervalCounts) * 1000.0 /
                      FI_SCRIPTED_COUNTER_FREQUENCY,
                  report.time);
    SetRow(kRowTitle, title);

    // The keys down are the copied-out states, which a read that failed leaves as they were.
    std::string keys = "keys down:";
    for (int code = 1; code < 256; ++code) {
        if ((report.keyboard.state[code] & 0x80) != 0) {
            AppendNames(keys, DescribeKey(static_cast<uint8_t>(code)));
        }
    }
    SetRow(kRowKeysDown, keys);

    for (int list = 0; list < kListCount; ++list) {
        std::string row = std::string(kListNames[list]) + ":";
        for (uint8_t code : report.keyboard.lists[list]) {
            AppendNames(row, DescribeKey(code));
        }
        for (uint8_t button : report.mouse.lists[list]) {
            AppendNames(row, std::string("mouse ") + InputMouseButtonName(button));
        }
        SetRow(kRowFirstList + list, row);
    }

    std::string buttons = "buttons:";
    for (int button = 0; button < kButtonsShown; ++button) {
        const bool down = (report.mouse.state[button] & 0x80) != 0;
        buttons += down ? "  [" : "   ";
        buttons += InputMouseButtonName(button);
        buttons += down ? "]" : " ";
    }
    SetRow(kRowButtons, buttons);

    char motion[96];
    std::snprintf(motion, sizeof motion, "motion: x %+d  y %+d  wheel %+d",
                  static_cast<int>(report.mouse.motion[0]),
                  static_cast<int>(report.mouse.motion[1]),
                  static_cast<int>(report.mouse.motion[2]));
    SetRow(kRowMotion, motion);
    const std::array<int32_t, 2> sample = {report.mouse.motion[0], report.mouse.motion[1]};
    // An idle history stays as drawn: only motion, or its leaving the graph, redraws it.
    bool historyMoves = sample[0] != 0 || sample[1] != 0;
    for (const std::array<int32_t, 2> &old : m_motion) {
        historyMoves = historyMoves || old[0] != 0 || old[1] != 0;
    }
    m_motion[m_motionNext] = sample;
    m_motionNext = (m_motionNext + 1) % kMotionFrames;
    m_motionChanged = m_motionChanged || historyMoves;

    ShowDoubleClicks(report);
}

void CLiveView::ShowDoubleClicks(const FrameReport &report) {
    m_tracker.Add(report);
    std::string row = "double-click window:";
    for (int button = 0; button < kButtonsShown; ++button) {
        const float left = m_tracker.DoubleClickLeft(button);
        if (left != m_doubleClickLeft[button]) {
            m_doubleClickLeft[button] = left;
            m_doubleClickChanged = true;
        }
        if (left > 0.0f) {
            char text[48];
            std::snprintf(text, sizeof text, "  %s %.2f s", InputMouseButtonName(button),
                          static_cast<double>(left * kDoubleClickSeconds));
            row += text;
        }
    }
    SetRow(kRowDoubleClick, row);
}

int32_t CLiveView::Motion(int frame, int axis) const {
    return m_motion[(m_motionNext + frame) % kMotionFrames][axis];
}

void CLiveView::MarkAllChanged() {
    m_rowChanged.fill(true);
    m_motionChanged = true;
    m_doubleClickChanged = true;
}

void CLiveView::MarkDrawn() {
    m_rowChanged.fill(false);
    m_motionChanged = false;
    m_doubleClickChanged = false;
}

} // namespace frameinput::monitor
