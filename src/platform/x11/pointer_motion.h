// The motion of the pointer in raw valuators, device by device.
//
// A relative device (a mouse) puts its motion in its x and y valuators. An absolute one (a
// tablet, a touchscreen, the pointer of a virtual machine or a remote desktop) puts a position in
// the range of each valuator, which the server maps onto the whole screen: its motion is the
// change of that position, scaled from the range to the screen's pixels. Positions are never
// motion; where a position has nothing before it to be measured from, it gives none.
//
// The table is fixed in size and taken with the connection, so that a read allocates nothing.
#pragma once

#include <cstdint>

#include "platform/emulated/window_system.h"

namespace frameinput::platform::x11 {

using emulated::FixedPoint;

// Whether `serial` is `reference` or later, across the wrap of the 32-bit count.
inline bool IsAtOrAfter(uint32_t serial, uint32_t reference) {
    return static_cast<int32_t>(serial - reference) >= 0;
}

// The valuator that carries x (or y) on one device, as the server describes it. The default is
// what a device that was never described is taken for: relative motion in valuator 0 (x) or 1 (y).
struct PointerAxis {
    uint16_t valuator = 0;
    bool absolute = false;
    FixedPoint minimum = 0;
    FixedPoint maximum = 0;
};

inline PointerAxis UndescribedAxis(int axis) {
    PointerAxis relative;
    relative.valuator = static_cast<uint16_t>(axis);
    return relative;
}

// What one raw event carries for an axis.
struct AxisReading {
    bool present = false;
    FixedPoint value = 0;
};

class CPointerMotion {
public:
    // Devices are kept by id, which the X server gives below this (it has room for no more).
    // A device with a higher id is taken for relative, as one never described.
    static constexpr uint32_t kDeviceLimit = 256;

    // The size of the screen that absolute ranges map onto, in pixels.
    void SetScreen(uint32_t width, uint32_t height);

    // What the server says of the device's x and y: its positions start anew.
    void Describe(uint16_t device, const PointerAxis &x, const PointerAxis &y);
    // The device was added or changed and its description is on its way: until it comes, the
    // device gives no motion, since it may be absolute.
    void Await(uint16_t device);
    bool Awaits(uint16_t device) const;
    // No description will come: every awaited device is taken for relative again.
    void StopAwaiting();
    // The device's next position is measured from nothing: it gives no motion.
    void Restart(uint16_t device);
    // Every device starts anew with its first event at `serial` or later. Events from before it,
    // still queued from an earlier time, give no motion and leave no position behind.
    void RestartAll(uint32_t serial);

    // The axis of the device for x (0) or y (1).
    PointerAxis Axis(uint16_t device, int axis) const;

    // The motion of one raw event of `device`, in 32.32 pixels for absolute axes and in the
    // device's own units for relative ones.
    void Move(uint16_t device, const AxisReading readings[2], uint32_t serial,
              FixedPoint motion[2]);

private:
    enum class State : uint8_t { Unknown, Awaited, Described };
    struct Track {
        PointerAxis axis;
        bool placed = false; // `position` holds the device's last absolute value
        FixedPoint position = 0;
    };
    struct Device {
        State state = State::Unknown;
        Track tracks[2];
    };

    static FixedPoint AbsoluteMotion(Track &track, const AxisReading &reading, uint32_t screen);

    Device m_devices[kDeviceLimit];
    uint32_t m_screen[2] = {0, 0};
    // While set, events before m_freshFrom are stale; cleared at the first event from then on,
    // since events come in order.
    bool m_staleBefore = false;
    uint32_t m_freshFrom = 0;
};

} // namespace frameinput::platform::x11
