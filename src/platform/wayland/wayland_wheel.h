// The vertical scrolling of one wl_pointer as DirectInput's wheel: 120ths of a notch, positive
// away from the user, where Wayland's positive vertical axis is towards the user.
//
// A notch comes as a count (axis_discrete, or axis_value120 already in 120ths) together with an
// axis value in the same frame; a touchpad sends the axis value alone. Continuous scrolling of
// 10.0, one notch's worth on GNOME's scale and libinput's for touchpads, is 120. Within a frame a
// notch wins over the axis value beside it, whichever came first, so that no notch counts twice.
// Before wl_pointer version 5 there are neither frames nor notch counts: every axis value is
// scrolling of its own.
#pragma once

#include <cstdint>

#include <wayland-client.h>

#include "platform/emulated/window_system.h"

namespace frameinput::platform::wayland {

// One notch's worth of wl_pointer.axis, in wl_fixed_t's 1/256.
constexpr int64_t kAxisPerNotch = 10 * 256;

class CWheelScroll {
public:
    explicit CWheelScroll(bool framed) : m_framed(framed) {}

    // A notch count in Wayland's sense, scaled to 120ths: what the wheel turns now.
    int32_t Notched(int32_t hundredTwentieths) {
        m_notched = true;
        return -hundredTwentieths;
    }

    // A continuous axis value: what the wheel turns now, which within a frame is nothing yet.
    int32_t Scrolled(wl_fixed_t value) {
        if (!m_framed) {
            return Turn(value);
        }
        m_frameValue += value;
        return 0;
    }

    // The frame's continuous scrolling, unless a notch came in it. Every pointer event ends in a
    // frame, motion too, so the frame with nothing to add is kept cheap.
    int32_t FrameEnded() {
        if (m_frameValue == 0 && !m_notched) {
            return 0;
        }
        const int64_t value = m_notched ? 0 : m_frameValue;
        m_frameValue = 0;
        m_notched = false;
        return Turn(value);
    }

private:
    // The part of a 120th left over is carried to the next scrolling, so that many small scrolls
    // add up exactly: wl_fixed_t's 1/256 is 3/64 of a 120th.
    int32_t Turn(int64_t value) {
        m_remainder -= value * emulated::kWheelNotch;
        const int64_t whole = m_remainder / kAxisPerNotch;
        m_remainder -= whole * kAxisPerNotch;
        return static_cast<int32_t>(whole);
    }

    bool m_framed;
    bool m_notched = false;
    int64_t m_frameValue = 0;
    // In 1/kAxisPerNotch of a 120th, between -kAxisPerNotch and kAxisPerNotch.
    int64_t m_remainder = 0;
};

} // namespace frameinput::platform::wayland
