#include "click_tracker.h"

#include <algorithm>
#include <cstring>

namespace frameinput::monitor {

namespace {

bool IsInList(const std::vector<uint8_t> &list, int item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

void CClickTracker::Add(const FrameReport &report) {
    std::memset(m_repeatStarted, 0, sizeof m_repeatStarted);
    m_repeatsStarted = 0;
    TrackRepeats(report.keyboard, 0);
    TrackRepeats(report.mouse, 1);
    TrackClicks(report.mouse, report.time);
}

void CClickTracker::TrackRepeats(const DeviceFrame &frame, int device) {
    for (uint8_t item : frame.lists[kPressed]) {
        m_repeating[device][item] = false;
    }
    for (uint8_t item : frame.lists[kRepeat]) {
        if (!m_repeating[device][item]) {
            m_repeating[device][item] = true;
            m_repeatStarted[device][item] = true;
            ++m_repeatsStarted;
        }
    }
}

// A button is in at most one of the pressed and released lists of a frame: it went down, or up.
void CClickTracker::TrackClicks(const DeviceFrame &mouse, double time) {
    for (int button = 0; button < kTrackedButtons; ++button) {
        m_pressedLate[button] = false;
        if (IsInList(mouse.lists[kDoubleClick], button)) {
            m_firstClick[button] = false;
            m_windowOpen[button] = false;
        } else if (IsInList(mouse.lists[kPressed], button)) {
            if (m_firstClick[button]) {
                m_pressedLate[button] = true;
                m_lateBy[button] = time - m_releasedAt[button];
            }
            m_firstClick[button] = true;
            m_windowOpen[button] = false;
        } else if (IsInList(mouse.lists[kReleased], button) && m_firstClick[button]) {
            m_windowOpen[button] = true;
            m_releasedAt[button] = time;
        }
        float left = 0.0f;
        if (m_windowOpen[button]) {
            left = static_cast<float>(1.0 - (time - m_releasedAt[button]) / kDoubleClickSeconds);
            if (left <= 0.0f) {
                left = 0.0f;
                m_windowOpen[button] = false;
            }
        }
        m_doubleClickLeft[button] = left;
    }
}

bool CClickTracker::PressedLate(int button, double &secondsSinceRelease) const {
    secondsSinceRelease = m_lateBy[button];
    return m_pressedLate[button];
}

} // namespace frameinput::monitor
