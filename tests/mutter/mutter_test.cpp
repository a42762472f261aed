// What only GNOME's compositor shows: its seat has no keyboard or pointer until the first event of
// each, and no window has the focus until then.
#include <linux/input-event-codes.h>
#include <poll.h>

#include <vector>

#include "mutter_fixture.h"
#include "support/library_devices.h"
#include "support/real_components.h"

namespace frameinput::testing {
namespace {

// The frames a host may have to retry for, at most; each waits for the compositor's next events.
constexpr int kRetryFrames = 200;
constexpr int kFrameWaitMilliseconds = 1000;

// The host's window on a mutter that was sent no input yet.
class CLateDevicesTest : public ::testing::Test, public CLibraryDevices {
protected:
    void SetUp() override {
        FRAMEINPUT_START_OR_SKIP(m_mutter.StartServer, m_mutter.Name());
        std::string reason;
        ASSERT_TRUE(m_mutter.CreateColdHostWindow(&reason)) << reason;
        CreateDevices(m_mutter.Instance());
    }
    void TearDown() override {
        ReleaseDevices(true);
        m_mutter.StopServer();
    }
    HWND DeviceWindow() const override { return m_mutter.Window(); }

    CMutterFixture m_mutter;
};

TEST_F(CLateDevicesTest, ForegroundAcquireSucceedsOnceTheCompositorHasAKeyboard) {
    EXPECT_EQ(AcquireKeyboard(), INPUT_DIERR_OTHERAPPHASPRIO);
    m_mutter.PressKey(KEY_A);
    m_mutter.ReleaseKey(KEY_A);
    m_mutter.MoveBy(1, 1);
    // A host that retries each frame, reading its connection as its frame would.
    HRESULT acquired = INPUT_DIERR_OTHERAPPHASPRIO;
    for (int frame = 0; frame < kRetryFrames && acquired != S_OK; ++frame) {
        pollfd readable = {m_mutter.Host().Descriptor(), POLLIN, 0};
        poll(&readable, 1, kFrameWaitMilliseconds);
        ASSERT_TRUE(m_mutter.Host().Sync());
        acquired = m_keyboard->Acquire();
        ASSERT_TRUE(acquired == S_OK || acquired == INPUT_DIERR_OTHERAPPHASPRIO) << acquired;
    }
    ASSERT_EQ(acquired, S_OK);
    EXPECT_EQ(AcquireMouse(), S_OK);
    ASSERT_TRUE(m_mutter.Host().Dispatch());
    m_mutter.PressKey(KEY_B);
    ASSERT_TRUE(m_mutter.Sync());
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x30});
    m_mutter.ReleaseKey(KEY_B);
}

} // namespace
} // namespace frameinput::testing
