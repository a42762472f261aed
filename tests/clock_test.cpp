// The poll clock, on the virtual counter of the scripted platform.
#include <frameinput/scripted.h>

#include <gtest/gtest.h>

#include <cmath>

#include "platform/scripted/scripted_internal.h"
#include "timing/poll_clock.h"

namespace {

using frameinput::CPollClock;

class CPollClockTest : public ::testing::Test {
protected:
    void SetUp() override { FiScriptedSetCounter(1000); }
    void TearDown() override {
        frameinput::platform::scripted::SetCounterFrequency(FI_SCRIPTED_COUNTER_FREQUENCY);
    }
};

TEST_F(CPollClockTest, SuccessiveReadingsNeitherLoseNorRepeatTime) {
    CPollClock clock;
    FiScriptedAdvanceCounter(2500000);
    EXPECT_DOUBLE_EQ(clock.Elapsed(), 0.25);
    EXPECT_EQ(clock.Elapsed(), 0.0) << "a reading at the same count measures nothing";
    FiScriptedAdvanceCounter(1);
    EXPECT_DOUBLE_EQ(clock.Elapsed(), 1e-7);
}

TEST_F(CPollClockTest, RestartStartsTheIntervalAnew) {
    CPollClock clock;
    FiScriptedAdvanceSeconds(5.0);
    clock.Restart();
    FiScriptedAdvanceSeconds(0.5);
    EXPECT_DOUBLE_EQ(clock.Elapsed(), 0.5);
}

TEST_F(CPollClockTest, ABackwardCounterGivesANegativeInterval) {
    CPollClock clock;
    FiScriptedSetCounter(1000 - 10000000);
    EXPECT_DOUBLE_EQ(clock.Elapsed(), -1.0);
}

TEST_F(CPollClockTest, AGapOfDaysComesBackWhole) {
    CPollClock clock;
    const int64_t tenDays = int64_t{10} * 24 * 3600 * FI_SCRIPTED_COUNTER_FREQUENCY;
    FiScriptedAdvanceCounter(tenDays);
    EXPECT_DOUBLE_EQ(clock.Elapsed(), 10.0 * 24 * 3600);
}

TEST_F(CPollClockTest, ACounterWithoutFrequencyGivesZeroSeconds) {
    frameinput::platform::scripted::SetCounterFrequency(0);
    CPollClock clock;
    FiScriptedAdvanceCounter(12345);
    const double seconds = clock.Elapsed();
    EXPECT_TRUE(std::isfinite(seconds));
    EXPECT_EQ(seconds, 0.0);
}

// The division happens once, at construction: a later change of the frequency does not reach a
// clock that exists.
TEST_F(CPollClockTest, FrequencyIsReadOnceAtConstruction) {
    CPollClock clock;
    frameinput::platform::scripted::SetCounterFrequency(1);
    FiScriptedAdvanceCounter(5000000);
    EXPECT_DOUBLE_EQ(clock.Elapsed(), 0.5);
}

} // namespace
