// The test harness itself on headless sway, seen only through the host's own listeners: what
// the end-to-end tests rely on before the library is in the picture.
#include <linux/input-event-codes.h>
#include <sys/stat.h>

#include "support/real_components.h"
#include "sway_fixture.h"

namespace frameinput::testing {
namespace {

// The suite's sway fixture with no library on it.
class CSwayTest : public ::testing::Test {
protected:
    void SetUp() override {
        FRAMEINPUT_START_OR_SKIP(m_fixture.StartServer, "headless sway");
        std::string reason;
        ASSERT_TRUE(m_fixture.CreateHostWindow(&reason)) << reason;
    }

    void Sync() { ASSERT_TRUE(m_fixture.Sync()); }
    void OpenOtherWindow() { ASSERT_TRUE(m_fixture.FocusElsewhere()); }
    void FocusHost() { ASSERT_TRUE(m_fixture.FocusHost()); }

    CHostWindow &Host() { return m_fixture.Host(); }
    CInjector &Injector() { return m_fixture.Injector(); }

    CSwayFixture m_fixture;
};

TEST_F(CSwayTest, InjectedInputReachesTheFocusedHost) {
    Injector().TapKey(KEY_A);
    Injector().PressKey(KEY_B);
    Injector().MoveBy(3.5, -2);
    Injector().Click(BTN_LEFT);
    Injector().Scroll(-2);
    Sync();
    ASSERT_TRUE(Host().Dispatch());
    const SHostCounts &counts = Host().Counts();
    EXPECT_EQ(counts.keyPresses, 2);
    EXPECT_EQ(counts.keyReleases, 1);
    EXPECT_GE(counts.motions, 1);
    EXPECT_EQ(counts.buttonPresses, 1);
    EXPECT_EQ(counts.axisEvents, 1);
}

TEST_F(CSwayTest, FloodOfMotionsArrivesWhole) {
    ASSERT_TRUE(Host().Dispatch());
    const int before = Host().Counts().motions;
    for (int step = 0; step < 1000; ++step) {
        Injector().MoveBy(step % 2 == 0 ? 1 : -1, 0);
    }
    Sync();
    ASSERT_TRUE(Host().Dispatch());
    EXPECT_EQ(Host().Counts().motions - before, 1000);
}

TEST_F(CSwayTest, FocusMovesToAnotherToplevelAndBack) {
    OpenOtherWindow();
    ASSERT_TRUE(Host().Dispatch());
    EXPECT_FALSE(Host().KeyboardFocused());
    Injector().TapKey(KEY_C);
    Sync();
    ASSERT_TRUE(Host().Dispatch());
    EXPECT_EQ(Host().Counts().keyPresses, 0);
    FocusHost();
    ASSERT_TRUE(Host().Dispatch());
    EXPECT_TRUE(Host().KeyboardFocused());
}

TEST_F(CSwayTest, StoppedCompositorLeavesNothingBehind) {
    const std::string folder = m_fixture.Compositor().RuntimeDirectory();
    m_fixture.Compositor().Stop();
    struct stat status;
    EXPECT_NE(stat(folder.c_str(), &status), 0);
    // The host's next read meets a closed connection rather than waiting.
    EXPECT_FALSE(Host().Dispatch());
}

TEST_F(CSwayTest, KeyboardReplacedOnTheSeatReachesTheHostAnew) {
    std::string reason;
    ASSERT_TRUE(Injector().ReplaceKeyboard(&reason)) << reason;
    Sync();
    ASSERT_TRUE(Host().Dispatch());
    ASSERT_TRUE(Host().Dispatch());
    Injector().PressKey(KEY_K);
    Sync();
    ASSERT_TRUE(Host().Dispatch());
    EXPECT_EQ(Host().Counts().keyPresses, 1);
    EXPECT_TRUE(Host().KeyboardFocused());
}

} // namespace
} // namespace frameinput::testing
