// What only kernel devices give the window system: two mice moving at once.
#include "e2e/end_to_end_test.h"
#include "guest_devices.h"

namespace frameinput::testing {
namespace {

class CGuestTest : public CEndToEndTest {
protected:
    CGuestDevices &Devices() const { return dynamic_cast<IGuestFixture &>(Fixture()).Devices(); }
};

TEST_F(CGuestTest, TwoMiceMovingTogetherAddUp) {
    ASSERT_EQ(AcquireMouse(), S_OK);
    // CGuestDevices gives each move to the next mouse.
    for (int step = 0; step < 6; ++step) {
        Fixture().MoveBy(step % 2 == 0 ? 7 : -3, 2);
    }
    Sync();
    EXPECT_EQ(ReadMouse().deltas, (Deltas{12, 12, 0}));
}

} // namespace
} // namespace frameinput::testing
