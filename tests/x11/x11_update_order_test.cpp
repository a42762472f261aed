// Whatever order and number of updates a host makes, each update has every event that the server
// sent before it began.
#include <linux/input-event-codes.h>

#include <ostream>
#include <string>

#include "x11_fixture.h"

namespace frameinput::testing {
namespace {

struct OrderCase {
    const char *name;
    // The updates of frame `frame`, in order: 'K' the keyboard's, 'M' the mouse's.
    std::string (*frameUpdates)(int frame);
};
void PrintTo(const OrderCase &value, std::ostream *out) { *out << value.name; }

class X11UpdateOrderTest : public X11Test, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(X11UpdateOrderTest, EveryUpdateHasWhatTheServerSentBeforeIt) {
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    ASSERT_EQ(AcquireMouse(), S_OK);
    std::vector<int> pressedSinceKeyboardUpdate;
    int motionSinceMouseUpdate = 0;
    for (int frame = 0; frame < 8; ++frame) {
        // KEY_1 and on are DirectInput's 0x02 and on too.
        const uint32_t key = KEY_1 + static_cast<uint32_t>(frame);
        m_client->PressKey(key);
        m_client->ReleaseKey(key);
        m_client->MoveBy(1, 0);
        m_client->Sync();
        pressedSinceKeyboardUpdate.push_back(static_cast<int>(key));
        ++motionSinceMouseUpdate;
        for (char update : GetParam().frameUpdates(frame)) {
            if (update == 'K') {
                EXPECT_EQ(DownKeys(ReadKeys()), pressedSinceKeyboardUpdate) << "frame " << frame;
                pressedSinceKeyboardUpdate.clear();
            } else {
                const MouseRead mouse = ReadMouse();
                EXPECT_EQ(mouse.result, S_OK);
                EXPECT_EQ(mouse.deltas[0], motionSinceMouseUpdate) << "frame " << frame;
                motionSinceMouseUpdate = 0;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Orders, X11UpdateOrderTest,
    ::testing::Values(OrderCase{"KeyboardThenMouse", [](int) { return std::string("KM"); }},
                      OrderCase{"MouseFirst", [](int) { return std::string("MK"); }},
                      OrderCase{"ExtraMouseUpdate",
                                [](int frame) { return std::string(frame == 2 ? "KMM" : "KM"); }},
                      OrderCase{"KeyboardSkipped",
                                [](int frame) { return std::string(frame == 2 ? "M" : "KM"); }},
                      OrderCase{"MouseTwiceEveryFrame", [](int) { return std::string("MKM"); }}),
    [](const ::testing::TestParamInfo<OrderCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace frameinput::testing
