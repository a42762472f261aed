// What only X11 has, on the suite's Xvfb: the default level with no window, focus in a child
// window, focus that follows the pointer, and no server at all.
#include <linux/input-event-codes.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <xcb/xinput.h>

#include "e2e/end_to_end_test.h"
#include "xvfb_fixture.h"

namespace frameinput::testing {
namespace {

class CX11Test : public CFixtureTest<CXvfbFixture> {
protected:
    CXClient &Client() const { return Own().Client(); }

    // Detaches every slave pointer that can be (not XTest's) and attaches it again, in one
    // hierarchy change; false if there is none.
    bool ReattachSlavePointers() {
        xcb_connection_t *connection = Client().Handle();
        xcb_input_xi_query_device_reply_t *devices = xcb_input_xi_query_device_reply(
            connection, xcb_input_xi_query_device(connection, XCB_INPUT_DEVICE_ALL), nullptr);
        std::vector<xcb_input_attach_slave_t> changes;
        for (auto info = xcb_input_xi_query_device_infos_iterator(devices);
             devices != nullptr && info.rem > 0; xcb_input_xi_device_info_next(&info)) {
            const std::string name(xcb_input_xi_device_info_name(info.data),
                                   xcb_input_xi_device_info_name_length(info.data));
            if (info.data->type == XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER &&
                name.find("XTEST") == std::string::npos) {
                // A detachment has the attachment's layout, with no master.
                changes.push_back(
                    {XCB_INPUT_HIERARCHY_CHANGE_TYPE_DETACH_SLAVE, 2, info.data->deviceid, 0});
                changes.push_back({XCB_INPUT_HIERARCHY_CHANGE_TYPE_ATTACH_SLAVE, 2,
                                   info.data->deviceid, info.data->attachment});
            }
        }
        std::free(devices);
        if (changes.empty()) {
            return false;
        }
        xcb_input_xi_change_hierarchy(
            connection, static_cast<uint8_t>(changes.size()),
            reinterpret_cast<const xcb_input_hierarchy_change_t *>(changes.data()));
        Client().Sync();
        return true;
    }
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

// A hierarchy change makes the library ask the server what its devices are, inside a read and
// without a wait; the mouse moved by XTest, which the change leaves alone, stays exact meanwhile
// and after the answer.
TEST_F(CX11Test, MouseStaysExactAcrossAHierarchyChange) {
    ASSERT_EQ(AcquireMouse(), S_OK);
    ASSERT_TRUE(ReattachSlavePointers());
    for (int read = 0; read < 3; ++read) {
        Client().MoveBy(5, -3);
        Client().MoveBy(5, -3);
        Client().Sync();
        EXPECT_EQ(ReadMouse().deltas, (Deltas{10, -6, 0})) << "read " << read;
    }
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
