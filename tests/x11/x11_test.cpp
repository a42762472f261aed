// What only X11 has, on the suite's Xvfb: the default level with no window, focus in a child
// window, focus that follows the pointer, and no server at all.
#include <linux/input-event-codes.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/end_to_end_test.h"
#include "xvfb_fixture.h"

namespace frameinput::testing {
namespace {

class CX11Test : public CFixtureTest<CXvfbFixture> {
protected:
    CXClient &Client() const { return Own().Client(); }
};

TEST_F(CX11Test, NoWindowTakesInputFromAnywhere) {
    // No window is DirectInput's default level.
    EXPECT_EQ(m_keyboard->SetCooperativeLevel(nullptr, kNonExclusiveBackground), S_OK);
    ASSERT_EQ(m_keyboard->Acquire(), S_OK);
    Client().Focus(XCB_NONE);
    Client().PressKey(KEY_B);
    Client().Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x30});
    Client().ReleaseKey(KEY_B);
}

TEST_F(CX11Test, FocusInAChildWindowKeepsInput) {
    const xcb_window_t child = Client().CreateWindow(Own().HostWindow());
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    Client().Focus(child);
    Client().PressKey(KEY_C);
    Client().Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x2E});
    Client().ReleaseKey(KEY_C);
    Client().Focus(Own().HostWindow());
    Client().Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{});
    // Acquired with focus already in the child.
    m_keyboard->Unacquire();
    Client().Focus(child);
    EXPECT_EQ(m_keyboard->Acquire(), S_OK);
}

TEST_F(CX11Test, FocusFollowingThePointerCountsWhileThePointerIsInside) {
    const xcb_window_t other = Client().CreateWindow(XCB_NONE, 600, 400);
    Client().Focus(XCB_INPUT_FOCUS_POINTER_ROOT);
    Client().MoveTo(10, 10);
    EXPECT_EQ(AcquireKeyboard(), INPUT_DIERR_OTHERAPPHASPRIO);
    Client().MoveTo(200, 200);
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    Client().PressKey(KEY_F);
    Client().Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x21});
    Client().ReleaseKey(KEY_F);
    // Focus given to a window elsewhere leaves this one, though the pointer stays in it.
    Client().Focus(other);
    ReadKeys(INPUT_DIERR_OTHERAPPHASPRIO);
}

TEST(CX11DisplayTest, NoDisplayFailsCreation) {
    const char *saved = std::getenv("DISPLAY");
    const std::string previous = saved != nullptr ? saved : "";
    unsetenv("DISPLAY");
    IInputSystem *system = reinterpret_cast<IInputSystem *>(1);
    EXPECT_EQ(CreateInputSystem(reinterpret_cast<HINSTANCE>(1), &system),
              INPUT_DIERR_NOTINITIALIZED);
    EXPECT_EQ(system, nullptr);
    setenv("DISPLAY", ":65000", 1); // no server there: no socket of that number
    EXPECT_EQ(CreateInputSystem(reinterpret_cast<HINSTANCE>(1), &system),
              INPUT_DIERR_NOTINITIALIZED);
    if (saved != nullptr) {
        setenv("DISPLAY", previous.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}

} // namespace
} // namespace frameinput::testing
