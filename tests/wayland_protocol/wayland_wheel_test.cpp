// The wheel that a wl_pointer's vertical scrolling turns, event by event as the dispatcher hands
// them over: notches, continuous values and frames in the orders compositors send them.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/wayland/wayland_wheel.h"

namespace frameinput::testing {
namespace {

using platform::wayland::CWheelScroll;

// One event of the vertical axis, in Wayland's sense: positive scrolls towards the user.
struct AxisEvent {
    enum Kind { Notch, Axis, Frame } kind;
    // A notch's count scaled to 120ths, or the continuous value.
    double value;
};

constexpr AxisEvent Notch(int hundredTwentieths) {
    return {AxisEvent::Notch, double(hundredTwentieths)};
}
constexpr AxisEvent Axis(double value) { return {AxisEvent::Axis, value}; }
constexpr AxisEvent kFrame = {AxisEvent::Frame, 0};

struct WheelCase {
    const char *name;
    // Whether the pointer has frames (version 5 and later).
    bool framed;
    std::vector<AxisEvent> events;
    // DirectInput's wheel: 120ths, positive away from the user.
    int32_t wheel;
};

std::ostream &operator<<(std::ostream &out, const WheelCase &row) { return out << row.name; }

class CWheelScrollTest : public ::testing::TestWithParam<WheelCase> {};

TEST_P(CWheelScrollTest, TheWheelTurnsOnceByTheScrolling) {
    CWheelScroll scroll(GetParam().framed);
    int32_t wheel = 0;
    for (const AxisEvent &event : GetParam().events) {
        switch (event.kind) {
        case AxisEvent::Notch:
            wheel += scroll.Notched(static_cast<int32_t>(event.value));
            break;
        case AxisEvent::Axis:
            wheel += scroll.Scrolled(wl_fixed_from_double(event.value));
            break;
        case AxisEvent::Frame:
            wheel += scroll.FrameEnded();
            break;
        }
    }
    EXPECT_EQ(wheel, GetParam().wheel);
}

std::vector<AxisEvent> Repeated(std::vector<AxisEvent> events, int times) {
    std::vector<AxisEvent> repeated;
    for (int time = 0; time < times; ++time) {
        repeated.insert(repeated.end(), events.begin(), events.end());
    }
    return repeated;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, CWheelScrollTest,
    ::testing::Values(
        WheelCase{
            "SmoothScrollingOfANotchsWorth", true, {Axis(10), kFrame, Axis(-25), kFrame}, 180},
        // sway's wheel on seat 7, mutter's on seat 8: the count comes before its value.
        WheelCase{"NotchBeforeItsValue", true, {Notch(240), Axis(30), kFrame}, -240},
        WheelCase{"NotchAfterItsValue", true, {Axis(-10), Notch(-120), kFrame}, 120},
        WheelCase{"HighResolutionNotch",
                  true,
                  {Notch(30), Axis(2.5), kFrame, Notch(30), Axis(2.5), kFrame},
                  -60},
        // A notch wins only in its own frame.
        WheelCase{"SmoothScrollingAfterANotch",
                  true,
                  {Notch(120), Axis(15), kFrame, Axis(2.5), kFrame},
                  -150},
        WheelCase{"SmoothScrollingUntilItsFrame", true, {Axis(10)}, 0},
        // 0.125 is 1.5 120ths: each half is carried to the next.
        WheelCase{"FractionsAddUp", true, Repeated({Axis(0.125), kFrame}, 8), -12},
        WheelCase{"FractionsBothWays", true,
                  Repeated({Axis(0.125), kFrame, Axis(-0.125), kFrame}, 3), 0},
        WheelCase{"SmallestStepsAddUp", true, Repeated({Axis(1.0 / 256), kFrame}, 64), -3},
        // Before version 5 each value is scrolling of its own, with no frame to wait for.
        WheelCase{
            "UnframedPointer", false, {Axis(15), Axis(-2.5), Axis(0.125), Axis(0.125)}, -153}),
    [](const ::testing::TestParamInfo<WheelCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace frameinput::testing
