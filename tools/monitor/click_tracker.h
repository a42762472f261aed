// What the library's callbacks imply across frames, told from them alone: where a key's or a
// button's repeat starts, which press comes after a first click but too late for a double-click,
// and how much of a first click's double-click window is still open. The timeline, the run's
// summary and the live view all read these from here.
#pragma once

#include <array>
#include <cstdint>

#include "session.h"

namespace frameinput::monitor {

// The library's double-click window: a second press less than this long after a first click's
// release is a double-click.
constexpr float kDoubleClickSeconds = 0.3f;

// The buttons whose clicks are followed: the eight of the mouse's state.
constexpr int kTrackedButtons = 8;

class CClickTracker {
public:
    // Takes the next frame's report; the questions below are then about that frame.
    void Add(const FrameReport &report);

    // Whether the key's (or button's) first repeat since its press came in this frame.
    bool RepeatStarted(bool keyboard, uint8_t item) const {
        return m_repeatStarted[!keyboard][item];
    }
    int RepeatsStarted() const { return m_repeatsStarted; }

    // Whether the button was pressed in this frame after a first click's release, and yet was no
    // double-click; if so, how long after that release.
    bool PressedLate(int button, double &secondsSinceRelease) const;

    // The part of the button's double-click window still open in this frame, 0 to 1 (0: closed).
    float DoubleClickLeft(int button) const { return m_doubleClickLeft[button]; }

private:
    void TrackRepeats(const DeviceFrame &frame, int device);
    void TrackClicks(const DeviceFrame &mouse, double time);

    // Keyboard first, then the mouse, by code.
    bool m_repeating[2][256] = {}; // in repeat since its last press
    bool m_repeatStarted[2][256] = {};
    int m_repeatsStarted = 0;
    // A mirror of the library's pending first clicks: a press that was no double-click, until the
    // next press.
    std::array<bool, kTrackedButtons> m_firstClick{};
    std::array<bool, kTrackedButtons> m_windowOpen{};
    std::array<double, kTrackedButtons> m_releasedAt{};
    std::array<bool, kTrackedButtons> m_pressedLate{};
    std::array<double, kTrackedButtons> m_lateBy{};
    std::array<float, kTrackedButtons> m_doubleClickLeft{};
};

} // namespace frameinput::monitor
