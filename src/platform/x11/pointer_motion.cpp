#include "pointer_motion.h"

#include <limits>

namespace frameinput::platform::x11 {

namespace {

// Wide enough for a 32.32 difference of any two values times a screen size times 2^32.
__extension__ typedef __int128 WideInteger;

WideInteger FloorDivide(WideInteger numerator, WideInteger denominator) {
    const WideInteger quotient = numerator / denominator;
    return (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) ? quotient - 1
                                                                                  : quotient;
}

// Where `value` lies on the screen, in 32.32 pixels from the range's minimum. Rounded down on a
// grid of 2^-32 pixels: motion is the difference of two such places, so the motion of many
// events adds up to exactly the difference of the first place and the last.
WideInteger ScreenPlace(FixedPoint value, const PointerAxis &axis, uint32_t screen) {
    const WideInteger offset = static_cast<WideInteger>(value) - axis.minimum;
    const WideInteger range = static_cast<WideInteger>(axis.maximum) - axis.minimum;
    return FloorDivide(offset * screen * (WideInteger(1) << emulated::kFixedPointShift), range);
}

FixedPoint Saturated(WideInteger value) {
    constexpr FixedPoint kLargest = std::numeric_limits<FixedPoint>::max();
    constexpr FixedPoint kSmallest = std::numeric_limits<FixedPoint>::min();
    return value > kLargest    ? kLargest
           : value < kSmallest ? kSmallest
                               : static_cast<FixedPoint>(value);
}

} // namespace

void CPointerMotion::SetScreen(uint32_t width, uint32_t height) {
    m_screen[0] = width;
    m_screen[1] = height;
}

void CPointerMotion::Describe(uint16_t device, const PointerAxis &x, const PointerAxis &y) {
    if (device >= kDeviceLimit) {
        return;
    }
    Device &entry = m_devices[device];
    entry.state = State::Described;
    entry.tracks[0] = Track{x};
    entry.tracks[1] = Track{y};
}

void CPointerMotion::Await(uint16_t device) {
    if (device < kDeviceLimit) {
        m_devices[device].state = State::Awaited;
    }
}

bool CPointerMotion::Awaits(uint16_t device) const {
    return device < kDeviceLimit && m_devices[device].state == State::Awaited;
}

void CPointerMotion::StopAwaiting() {
    for (Device &entry : m_devices) {
        if (entry.state == State::Awaited) {
            entry = Device{};
        }
    }
}

void CPointerMotion::Restart(uint16_t device) {
    if (device < kDeviceLimit) {
        for (Track &track : m_devices[device].tracks) {
            track.placed = false;
        }
    }
}

void CPointerMotion::RestartAll(uint32_t serial) {
    for (Device &entry : m_devices) {
        for (Track &track : entry.tracks) {
            track.placed = false;
        }
    }
    m_staleBefore = true;
    m_freshFrom = serial;
}

PointerAxis CPointerMotion::Axis(uint16_t device, int axis) const {
    if (device < kDeviceLimit && m_devices[device].state == State::Described) {
        return m_devices[device].tracks[axis].axis;
    }
    return UndescribedAxis(axis);
}

void CPointerMotion::Move(uint16_t device, const AxisReading readings[2], uint32_t serial,
                          FixedPoint motion[2]) {
    const bool stale = m_staleBefore && !IsAtOrAfter(serial, m_freshFrom);
    if (!stale) {
        m_staleBefore = false;
    }
    const State state = device < kDeviceLimit ? m_devices[device].state : State::Unknown;
    for (int axis = 0; axis < 2; ++axis) {
        motion[axis] = 0;
        if (state == State::Awaited) {
            continue;
        }
        if (state == State::Described && m_devices[device].tracks[axis].axis.absolute) {
            if (!stale) {
                motion[axis] =
                    AbsoluteMotion(m_devices[device].tracks[axis], readings[axis], m_screen[axis]);
            }
        } else if (readings[axis].present) {
            motion[axis] = readings[axis].value;
        }
    }
}

FixedPoint CPointerMotion::AbsoluteMotion(Track &track, const AxisReading &reading,
                                          uint32_t screen) {
    if (!reading.present) {
        return 0;
    }
    const bool measurable = track.placed && track.axis.maximum > track.axis.minimum;
    const FixedPoint previous = track.position;
    track.position = reading.value;
    track.placed = true;
    if (!measurable) {
        return 0;
    }
    return Saturated(ScreenPlace(reading.value, track.axis, screen) -
                     ScreenPlace(previous, track.axis, screen));
}

} // namespace frameinput::platform::x11
