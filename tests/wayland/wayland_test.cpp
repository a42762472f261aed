// What only Wayland has, on the suite's headless sway: the host's handles, the host's own
// dispatching beside the library's, and the seat's keyboard coming and going.
#include <linux/input-event-codes.h>
#include <poll.h>

#include <string>
#include <vector>

#include "e2e/end_to_end_test.h"
#include "sway_fixture.h"

namespace frameinput::testing {
namespace {

class CWaylandTest : public CFixtureTest<CSwayFixture> {
protected:
    CHostWindow &Host() const { return Own().Host(); }
    CInjector &Injector() const { return Own().Injector(); }

    // The injected input has reached the host's socket, unread: the library's update must read
    // it itself. (The host connected before the injector, so sway wrote the host's events before
    // it answered the injector's round trip.)
    void SyncWithoutReading() {
        ASSERT_TRUE(Injector().Sync());
        pollfd readable = {Host().Descriptor(), POLLIN, 0};
        ASSERT_EQ(poll(&readable, 1, 5000), 1) << "nothing came for the host";
    }
};

TEST_F(CWaylandTest, InstancesThatAreNoDisplayAreRefused) {
    IInputSystem *system = reinterpret_cast<IInputSystem *>(1);
    EXPECT_EQ(CreateInputSystem(nullptr, &system), INPUT_E_INVALIDARG);
    // A live proxy of another class: the surface handed over as the display.
    system = nullptr;
    EXPECT_TRUE(FAILED(CreateInputSystem(reinterpret_cast<HINSTANCE>(Host().Surface()), &system)));
    EXPECT_EQ(system, nullptr);
}

TEST_F(CWaylandTest, BurstLargerThanOneReadArrivesWholeInOneUpdate) {
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    ASSERT_EQ(AcquireMouse(), S_OK);
    // 200 motions are more than four of libwayland's 4 KiB reads.
    for (int step = 0; step < 200; ++step) {
        Injector().MoveBy(step % 2 == 0 ? 3 : -1, 1);
    }
    Injector().PressKey(KEY_Z);
    SyncWithoutReading();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x2C});
    EXPECT_EQ(ReadMouse().deltas, (Deltas{200, 200, 0}));
    Injector().ReleaseKey(KEY_Z);
}

TEST_F(CWaylandTest, HostStillReceivesEverythingTheLibraryReads) {
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    ASSERT_EQ(AcquireMouse(), S_OK);
    ASSERT_TRUE(Host().Dispatch());
    const SHostCounts before = Host().Counts();
    Injector().TapKey(KEY_H);
    Injector().TapKey(KEY_J);
    Injector().Click(BTN_RIGHT);
    for (int step = 0; step < 5; ++step) {
        Injector().MoveBy(2, 1);
    }
    Injector().Scroll(1);
    Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), (std::vector<int>{0x23, 0x24}));
    const MouseRead mouse = ReadMouse();
    EXPECT_EQ(mouse.deltas, (Deltas{10, 5, -120}));
    EXPECT_EQ(mouse.buttons, (Buttons{0, 0x80}));
    ASSERT_TRUE(Host().Dispatch());
    const SHostCounts &after = Host().Counts();
    EXPECT_EQ(after.keyPresses - before.keyPresses, 2);
    EXPECT_EQ(after.keyReleases - before.keyReleases, 2);
    EXPECT_EQ(after.buttonPresses - before.buttonPresses, 1);
    EXPECT_EQ(after.motions - before.motions, 5);
    EXPECT_EQ(after.axisEvents - before.axisEvents, 1);
    EXPECT_TRUE(Host().KeyboardFocused());
}

TEST_F(CWaylandTest, HostThatNeverDispatchesDoesNotStallTheLibrary) {
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    ASSERT_EQ(AcquireMouse(), S_OK);
    // The host's queue only grows; every update must still find its own events.
    for (int frame = 0; frame < 20; ++frame) {
        Injector().TapKey(KEY_N);
        Injector().MoveBy(1, -1);
        SyncWithoutReading();
        EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x31}) << "frame " << frame;
        EXPECT_EQ(ReadMouse().deltas, (Deltas{1, -1, 0})) << "frame " << frame;
    }
}

// The old keyboard's leave makes the read at the loss report lost input. That read's own
// re-acquire comes before the new keyboard's enter, which arrives a round trip after the library
// asks for it, so it is refused; an unacquired device then reads all up with S_OK and reads
// nothing, so it is the host's next Acquire that gets the keyboard back, as after any lost input.
TEST_F(CWaylandTest, KeyboardLostAndRegainedByTheSeatDeliversAgain) {
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    Injector().TapKey(KEY_U);
    Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x16});
    std::string reason;
    ASSERT_TRUE(Injector().ReplaceKeyboard(&reason)) << reason;
    Sync();
    ASSERT_TRUE(Host().Dispatch());
    KeyStates keys{};
    const HRESULT atLoss = m_keyboard->Update(keys.data());
    // S_OK only where the new keyboard's enter was already readable at the re-acquire.
    EXPECT_TRUE(atLoss == INPUT_DIERR_OTHERAPPHASPRIO || atLoss == S_OK) << std::hex << atLoss;
    Sync();
    EXPECT_TRUE(SUCCEEDED(m_keyboard->Acquire()));
    Injector().PressKey(KEY_K);
    Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x25});
    Injector().ReleaseKey(KEY_K);
    Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{});
}

} // namespace
} // namespace frameinput::testing
