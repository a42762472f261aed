// The test harness itself on headless sway, seen only through the host's own listeners: what
// the end-to-end tests rely on before the library is in the picture.
#include <linux/input-event-codes.h>
#include <sys/stat.h>

#include "sway_fixture.h"

namespace frameinput::testing {
namespace {

TEST_F(CSwayTest, InjectedInputReachesTheFocusedHost) {
    m_injector.TapKey(KEY_A);
    m_injector.PressKey(KEY_B);
    m_injector.MoveBy(3.5, -2);
    m_injector.Click(BTN_LEFT);
    m_injector.Scroll(-2);
    Sync();
    ASSERT_TRUE(m_host.Dispatch());
    const SHostCounts &counts = m_host.Counts();
    EXPECT_EQ(counts.keyPresses, 2);
    EXPECT_EQ(counts.keyReleases, 1);
    EXPECT_GE(counts.motions, 1);
    EXPECT_EQ(counts.buttonPresses, 1);
    EXPECT_EQ(counts.axisEvents, 1);
}

TEST_F(CSwayTest, FloodOfMotionsArrivesWhole) {
    ASSERT_TRUE(m_host.Dispatch());
    const int before = m_host.Counts().motions;
    for (int step = 0; step < 1000; ++step) {
        m_injector.MoveBy(step % 2 == 0 ? 1 : -1, 0);
    }
    Sync();
    ASSERT_TRUE(m_host.Dispatch());
    EXPECT_EQ(m_host.Counts().motions - before, 1000);
}

TEST_F(CSwayTest, FocusMovesToAnotherToplevelAndBack) {
    OpenOtherWindow();
    ASSERT_TRUE(m_host.Dispatch());
    EXPECT_FALSE(m_host.KeyboardFocused());
    m_injector.TapKey(KEY_C);
    Sync();
    ASSERT_TRUE(m_host.Dispatch());
    EXPECT_EQ(m_host.Counts().keyPresses, 0);
    FocusHost();
    ASSERT_TRUE(m_host.Dispatch());
    EXPECT_TRUE(m_host.KeyboardFocused());
}

TEST_F(CSwayTest, StoppedCompositorLeavesNothingBehind) {
    const std::string folder = m_sway.RuntimeDirectory();
    m_sway.Stop();
    struct stat status;
    EXPECT_NE(stat(folder.c_str(), &status), 0);
    // The host's next read meets a closed connection rather than waiting.
    EXPECT_FALSE(m_host.Dispatch());
}

} // namespace
} // namespace frameinput::testing

namespace frameinput::testing {
namespace {

TEST_F(CSwayTest, KeyboardReplacedOnTheSeatReachesTheHostAnew) {
    std::string reason;
    ASSERT_TRUE(m_injector.ReplaceKeyboard(&reason)) << reason;
    Sync();
    ASSERT_TRUE(m_host.Dispatch());
    ASSERT_TRUE(m_host.Dispatch());
    m_injector.PressKey(KEY_K);
    Sync();
    ASSERT_TRUE(m_host.Dispatch());
    EXPECT_EQ(m_host.Counts().keyPresses, 1);
    EXPECT_TRUE(m_host.KeyboardFocused());
}

} // namespace
} // namespace frameinput::testing
