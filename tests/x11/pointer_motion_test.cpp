// The motion that the X11 library makes of raw valuators: relative devices as they come, absolute
// ones as the change of their position, scaled from the valuator's range to the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/x11/pointer_motion.h"

namespace frameinput::testing {
namespace {

using platform::x11::AxisReading;
using platform::x11::CPointerMotion;
using platform::x11::FixedPoint;
using platform::x11::PointerAxis;

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

// Exact for every value the cases use: whole numbers and halves, quarters.
FixedPoint Fixed(double value) { return static_cast<FixedPoint>(std::ldexp(value, 32)); }

PointerAxis Absolute(uint16_t valuator, double minimum, double maximum) {
    PointerAxis axis;
    axis.valuator = valuator;
    axis.absolute = true;
    axis.minimum = Fixed(minimum);
    axis.maximum = Fixed(maximum);
    return axis;
}

PointerAxis Relative(uint16_t valuator) {
    PointerAxis axis;
    axis.valuator = valuator;
    return axis;
}

// A tablet whose range is twice the screen's size: half a pixel a unit.
const PointerAxis kTabletX = Absolute(0, 0, 2 * kWidth);
const PointerAxis kTabletY = Absolute(1, 0, 2 * kHeight);

struct MotionStep {
    enum class Kind { Describe, Await, StopAwaiting, Restart, RestartAll, Screen, Move };
    Kind kind = Kind::Move;
    uint16_t device = 0;
    PointerAxis axes[2];
    std::optional<double> values[2];
    // The serial of an event (0: the step's place), of a restart, or the screen's width and
    // height.
    uint32_t numbers[2] = {0, 0};
    double motion[2] = {0, 0}; // pixels for absolute axes, the device's units for relative ones
};

MotionStep Step(MotionStep::Kind kind, uint16_t device = 0) {
    MotionStep step;
    step.kind = kind;
    step.device = device;
    return step;
}

MotionStep Describe(uint16_t device, PointerAxis x, PointerAxis y) {
    MotionStep step = Step(MotionStep::Kind::Describe, device);
    step.axes[0] = x;
    step.axes[1] = y;
    return step;
}

MotionStep Await(uint16_t device) { return Step(MotionStep::Kind::Await, device); }
MotionStep StopAwaiting() { return Step(MotionStep::Kind::StopAwaiting); }
MotionStep Restart(uint16_t device) { return Step(MotionStep::Kind::Restart, device); }

MotionStep RestartAll(uint32_t serial) {
    MotionStep step = Step(MotionStep::Kind::RestartAll);
    step.numbers[0] = serial;
    return step;
}

MotionStep Screen(uint32_t width, uint32_t height) {
    MotionStep step = Step(MotionStep::Kind::Screen);
    step.numbers[0] = width;
    step.numbers[1] = height;
    return step;
}

// An event of `device` with the values x and y (none: not in the event) and the motion expected
// of it.
MotionStep Move(uint16_t device, std::optional<double> x, std::optional<double> y, double dx,
                double dy, uint32_t serial = 0) {
    MotionStep step = Step(MotionStep::Kind::Move, device);
    step.values[0] = x;
    step.values[1] = y;
    step.numbers[0] = serial;
    step.motion[0] = dx;
    step.motion[1] = dy;
    return step;
}

constexpr std::nullopt_t kNone = std::nullopt;

struct MotionCase {
    std::string name;
    std::vector<MotionStep> steps;
};

void PrintTo(const MotionCase &motionCase, std::ostream *out) { *out << motionCase.name; }

class CPointerMotionTest : public ::testing::TestWithParam<MotionCase> {
protected:
    CPointerMotionTest() { m_motion.SetScreen(kWidth, kHeight); }

    void Run(const MotionStep &step, uint32_t place) {
        switch (step.kind) {
        case MotionStep::Kind::Describe:
            m_motion.Describe(step.device, step.axes[0], step.axes[1]);
            break;
        case MotionStep::Kind::Await:
            m_motion.Await(step.device);
            break;
        case MotionStep::Kind::StopAwaiting:
            m_motion.StopAwaiting();
            break;
        case MotionStep::Kind::Restart:
            m_motion.Restart(step.device);
            break;
        case MotionStep::Kind::RestartAll:
            m_motion.RestartAll(step.numbers[0]);
            break;
        case MotionStep::Kind::Screen:
            m_motion.SetScreen(step.numbers[0], step.numbers[1]);
            break;
        case MotionStep::Kind::Move:
            ExpectMotion(step, step.numbers[0] != 0 ? step.numbers[0] : place);
            break;
        }
    }

    void ExpectMotion(const MotionStep &step, uint32_t serial) {
        AxisReading readings[2];
        for (int axis = 0; axis < 2; ++axis) {
            readings[axis].present = step.values[axis].has_value();
            readings[axis].value = Fixed(step.values[axis].value_or(0));
        }
        FixedPoint motion[2] = {-1, -1};
        m_motion.Move(step.device, readings, serial, motion);
        EXPECT_EQ(motion[0], Fixed(step.motion[0])) << "x";
        EXPECT_EQ(motion[1], Fixed(step.motion[1])) << "y";
    }

    CPointerMotion m_motion;
};

TEST_P(CPointerMotionTest, GivesTheMotionOfEachEvent) {
    const std::vector<MotionStep> &steps = GetParam().steps;
    for (uint32_t place = 0; place < steps.size(); ++place) {
        SCOPED_TRACE("step " + std::to_string(place));
        Run(steps[place], place + 1);
    }
}

const MotionCase kMotionCases[] = {
    {"RelativeDeviceGivesItsValuesEvenWhenTheyRepeat",
     {Describe(4, Relative(0), Relative(1)), Move(4, 7.25, -3, 7.25, -3),
      Move(4, 7.25, -3, 7.25, -3)}},
    {"DeviceNeverDescribedIsRelative", {Move(30, 5, 6, 5, 6)}},
    {"FirstEventOfAnAbsoluteDeviceIsNoJump",
     {Describe(8, kTabletX, kTabletY), Move(8, 3000, 1000, 0, 0), Move(8, 3010, 990, 5, -5),
      Move(8, 2000, 1990, -505, 500)}},
    {"RangeNotStartingAtZero",
     {Describe(8, Absolute(0, 1000, 1000 + 2 * kWidth), Absolute(1, -1.0 * kHeight, kHeight)),
      Move(8, 1000, -1080, 0, 0), Move(8, 1000 + 2 * kWidth, 1080, kWidth, kHeight)}},
    {"FullRangeOfTheWireFormat",
     {Describe(8, Absolute(0, -2147483648.0, 2147483647.0),
               Absolute(1, -2147483648.0, 2147483647.0)),
      Move(8, -2147483648.0, 2147483647.0, 0, 0),
      Move(8, 2147483647.0, -2147483648.0, kWidth, -1.0 * kHeight)}},
    {"AbsoluteXWithRelativeY",
     {Describe(8, Absolute(0, 0, 2 * kWidth), Relative(5)), Move(8, 100, 2.5, 0, 2.5),
      Move(8, 104, -1, 2, -1)}},
    {"AxisMissingFromAnEventKeepsItsPosition",
     {Describe(8, kTabletX, kTabletY), Move(8, 100, 100, 0, 0), Move(8, kNone, 110, 0, 5),
      Move(8, 120, kNone, 10, 0)}},
    {"SeveralDevicesEachFromItsOwnPosition",
     {Describe(8, kTabletX, kTabletY), Describe(9, Absolute(0, 0, kWidth / 2), Absolute(1, 0, 540)),
      Describe(4, Relative(0), Relative(1)), Move(8, 100, 100, 0, 0), Move(9, 500, 500, 0, 0),
      Move(8, 110, 100, 5, 0), Move(4, 3, 3, 3, 3), Move(9, 501, 499, 2, -2),
      Move(8, 100, 104, -5, 2)}},
    {"DeviceDescribedAgainStartsAnewInItsNewRange",
     {Describe(8, kTabletX, kTabletY), Move(8, 100, 100, 0, 0), Move(8, 200, 100, 50, 0),
      Describe(8, Absolute(0, 0, kWidth), Absolute(1, 0, kHeight)), Move(8, 900, 900, 0, 0),
      Move(8, 910, 900, 10, 0)}},
    {"AwaitedDeviceGivesNoMotionUntilDescribed",
     {Describe(12, kTabletX, kTabletY), Move(12, 100, 100, 0, 0), Await(12), Move(12, 5, 5, 0, 0),
      Describe(12, kTabletX, kTabletY), Move(12, 900, 100, 0, 0), Move(12, 902, 100, 1, 0)}},
    {"AwaitedDeviceThatIsNeverDescribedIsRelativeAgain",
     {Await(12), Move(12, 5, 5, 0, 0), StopAwaiting(), Move(12, 5, 5, 5, 5)}},
    {"DeviceComingBackFromAnotherStartsAnew",
     {Describe(8, kTabletX, kTabletY), Move(8, 100, 100, 0, 0), Move(8, 110, 100, 5, 0), Restart(8),
      Move(8, 3000, 2000, 0, 0), Move(8, 3010, 2000, 5, 0)}},
    {"AcquisitionStartsEveryDeviceAnewAndLeavesQueuedEventsOut",
     {Describe(8, kTabletX, kTabletY), Describe(9, kTabletX, kTabletY),
      Describe(4, Relative(0), Relative(1)), Move(8, 100, 100, 0, 0, 10),
      Move(9, 100, 100, 0, 0, 11), RestartAll(20), Move(8, 3000, 100, 0, 0, 15),
      Move(4, 2, 2, 2, 2, 16), Move(8, 3010, 100, 0, 0, 20), Move(8, 3020, 100, 5, 0, 21),
      Move(9, 200, 100, 0, 0, 22), Move(9, 202, 100, 1, 0, 23)}},
    {"AcquisitionAcrossTheWrapOfTheSerial",
     {Describe(8, kTabletX, kTabletY), RestartAll(0xFFFFFFF0u),
      Move(8, 3000, 100, 0, 0, 0xFFFFFFE0u), Move(8, 3010, 100, 0, 0, 0xFFFFFFF5u),
      Move(8, 3020, 100, 5, 0, 3)}},
    {"EmptyRangeGivesNoMotion",
     {Describe(8, Absolute(0, 5, 5), Absolute(1, 10, 0)), Move(8, 5, 5, 0, 0),
      Move(8, 50, 50, 0, 0)}},
    {"ScreenOfAnotherSize",
     {Describe(8, kTabletX, kTabletY), Move(8, 0, 0, 0, 0), Move(8, 10, 10, 5, 5),
      Screen(2 * kWidth, kHeight / 2), Move(8, 20, 20, 10, 2.5)}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CPointerMotionTest, ::testing::ValuesIn(kMotionCases),
                         [](const ::testing::TestParamInfo<MotionCase> &info) {
                             return info.param.name;
                         });

// A move across a range that does not divide the screen, one unit at a time: the fractions
// carried in each event's motion add up to exactly the pixels of the whole move.
TEST(CPointerMotionSumTest, FractionsOfSmallMovesAddUpExactly) {
    CPointerMotion motion;
    motion.SetScreen(kWidth, kHeight);
    motion.Describe(8, Absolute(0, 0, 65535), Absolute(1, 0, 32767));
    FixedPoint total[2] = {0, 0};
    uint32_t serial = 1;
    const auto move = [&](double x, double y) {
        AxisReading readings[2] = {{true, Fixed(x)}, {true, Fixed(y)}};
        FixedPoint step[2];
        motion.Move(8, readings, serial++, step);
        total[0] += step[0];
        total[1] += step[1];
    };
    move(0, 32767);
    for (int unit = 1; unit <= 65535; ++unit) {
        move(unit, 32767 - unit / 2);
    }
    EXPECT_EQ(total[0], Fixed(kWidth));
    EXPECT_EQ(total[1], -Fixed(kHeight));
    // And back over part of it: a third of the range, which is no whole number of pixels.
    for (int unit = 65534; unit >= 65535 - 21845; --unit) {
        move(unit, 0);
    }
    EXPECT_EQ(total[0], Fixed(kWidth) - Fixed(kWidth) * 21845 / 65535);
}

} // namespace
} // namespace frameinput::testing
