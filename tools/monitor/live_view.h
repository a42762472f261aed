// What the live window shows, apart from how a window system draws it: the keys down, the lists
// of the latest frame, the mouse buttons, the motion of recent frames and the double-click
// window, laid out in rows of text and two small graphics. Each window implementation draws this
// and redraws only the parts whose Changed flag is set.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "click_tracker.h"
#include "session.h"

namespace frameinput::monitor {

// The layout, in character cells of the window's font; the image test finds a row by it.
constexpr int kViewColumns = 80;
enum ViewRow {
    kRowTitle = 0,
    kRowKeysDown,
    kRowFirstList, // the five lists, in the order the library calls their callbacks
    kRowButtons = kRowFirstList + kListCount,
    kRowMotion,
    kRowDoubleClick,
    kViewRowCount
};
constexpr int kMotionFrames = 64; // frames of motion history drawn
constexpr int kButtonsShown = 4;  // the buttons the platforms read

class CLiveView {
public:
    CLiveView();

    // Takes one frame's report; what it changes is marked until MarkDrawn.
    void Add(const FrameReport &report);
    // After an expose: everything is drawn again.
    void MarkAllChanged();
    void MarkDrawn();

    const std::string &Row(int row) const { return m_rows[row]; }
    bool RowChanged(int row) const { return m_rowChanged[row]; }

    // Motion of the last kMotionFrames frames, oldest first; axis 0 is x, 1 is y.
    int32_t Motion(int frame, int axis) const;
    bool MotionChanged() const { return m_motionChanged; }

    // The part of the double-click window still open for a button, 0 to 1 (0: closed).
    float DoubleClickLeft(int button) const { return m_doubleClickLeft[button]; }
    bool DoubleClickChanged() const { return m_doubleClickChanged; }

private:
    void SetRow(int row, std::string text);
    void ShowDoubleClicks(const FrameReport &report);

    std::array<std::string, kViewRowCount> m_rows;
    std::array<bool, kViewRowCount> m_rowChanged{};
    std::array<std::array<int32_t, 2>, kMotionFrames> m_motion{};
    int m_motionNext = 0; // where the next frame's motion goes: the oldest slot
    bool m_motionChanged = true;
    CClickTracker m_tracker;
    std::array<float, kButtonsShown> m_doubleClickLeft{}; // as drawn
    bool m_doubleClickChanged = true;
};

} // namespace frameinput::monitor
