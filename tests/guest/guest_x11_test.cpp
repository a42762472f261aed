// What a high-resolution wheel gives X.org: parts of a notch, which the server adds up to notches.
// (sway 1.7 has no wl_pointer.axis_value120 to send them with.)
#include "e2e/end_to_end_test.h"
#include "guest_x11_fixture.h"

namespace frameinput::testing {
namespace {

using CGuestX11Test = CFixtureTest<CGuestX11Fixture>;

TEST_F(CGuestX11Test, HighResolutionWheelPartsAddUpToNotches) {
    ASSERT_EQ(AcquireMouse(), S_OK);
    for (int part = 0; part < 4; ++part) {
        Own().Devices().ScrollHighResolution(60);
    }
    Own().Devices().ScrollHighResolution(-30);
    Sync();
    const int32_t first = ReadMouse().deltas[2];
    Own().Devices().ScrollHighResolution(-90);
    Sync();
    // However the parts are rounded on the way, they add up to the notches turned.
    EXPECT_EQ(first + ReadMouse().deltas[2], 120);
}

} // namespace
} // namespace frameinput::testing
