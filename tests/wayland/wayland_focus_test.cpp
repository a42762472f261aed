// Handles, focus, the exclusive mouse, the seat's devices coming and going and the loss of the
// compositor, through the public interface.
#include <linux/input-event-codes.h>

#include "wayland_fixture.h"

namespace frameinput::testing {
namespace {

TEST_F(CWaylandTest, HandlesThatAreNoDisplayOrSurfaceAreRefused) {
    IInputSystem *system = reinterpret_cast<IInputSystem *>(1);
    EXPECT_EQ(CreateInputSystem(nullptr, &system), INPUT_E_INVALIDARG);
    // A live proxy of another class: the surface handed over as the display.
    system = nullptr;
    EXPECT_TRUE(FAILED(CreateInputSystem(reinterpret_cast<HINSTANCE>(m_host.Surface()), &system)));
    EXPECT_EQ(system, nullptr);
    EXPECT_EQ(m_keyboard->SetCooperativeLevel(reinterpret_cast<HWND>(m_host.Display()),
                                              kNonExclusiveForeground),
              INPUT_E_HANDLE);
    EXPECT_EQ(m_keyboard->SetCooperativeLevel(nullptr, kNonExclusiveForeground), INPUT_E_HANDLE);
    EXPECT_EQ(AcquireKeyboard(), S_OK);
}

TEST_F(CWaylandTest, ForegroundAcquireIsRefusedWithoutFocus) {
    OpenOtherWindow();
    Sync();
    EXPECT_EQ(AcquireKeyboard(), INPUT_DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(AcquireMouse(), INPUT_DIERR_OTHERAPPHASPRIO);
    FocusHost();
    EXPECT_EQ(m_keyboard->Acquire(), S_OK);
}

TEST_F(CWaylandTest, FocusToAnotherToplevelLosesInputUntilItComesBack) {
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    ASSERT_EQ(AcquireMouse(), S_OK);
    m_injector.PressKey(KEY_W);
    m_injector.PressButton(BTN_LEFT);
    Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x11});
    OpenOtherWindow();
    Sync();
    // The read reports input lost, and the library's own re-acquire is refused.
    ReadKeys(INPUT_DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(ReadMouse().result, INPUT_DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(m_keyboard->Acquire(), INPUT_DIERR_OTHERAPPHASPRIO);
    // Keys typed into the other window are not the host's.
    m_injector.ReleaseKey(KEY_W);
    m_injector.ReleaseButton(BTN_LEFT);
    m_injector.TapKey(KEY_E);
    FocusHost();
    ASSERT_EQ(m_keyboard->Acquire(), S_OK);
    ASSERT_EQ(m_mouse->Acquire(), S_OK);
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{});
    EXPECT_EQ(ReadMouse().buttons, Buttons{});
    m_injector.TapKey(KEY_R);
    Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x13});
}

TEST_F(CWaylandTest, DestroyedSurfaceLosesInputWithoutTouchingIt) {
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    ASSERT_EQ(AcquireMouse(), S_OK);
    m_injector.PressKey(KEY_T);
    Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x14});
    // The handle is freed memory from here on: the library may compare it, never read it.
    m_host.DestroySurface();
    Sync();
    KeyStates keys{};
    EXPECT_TRUE(FAILED(m_keyboard->Update(keys.data())));
    EXPECT_TRUE(FAILED(ReadMouse().result));
    EXPECT_TRUE(FAILED(m_keyboard->Acquire()));
    m_injector.ReleaseKey(KEY_T);
}

TEST_F(CWaylandTest, ExclusiveMouseLocksThePointerUntilUnacquired) {
    ASSERT_EQ(AcquireMouse(kExclusiveForeground), S_OK);
    Sync();
    ASSERT_TRUE(m_host.Dispatch());
    const int motionsBefore = m_host.Counts().motions;
    m_injector.MoveBy(-7, 9);
    m_injector.MoveBy(-3000, 3000);
    Sync();
    EXPECT_EQ(ReadMouse().deltas, (Deltas{-3007, 3009, 0}));
    // Locked: the surface sees no motion of the pointer, only the relative motion.
    ASSERT_TRUE(m_host.Dispatch());
    EXPECT_EQ(m_host.Counts().motions, motionsBefore);
    ASSERT_EQ(m_mouse->Unacquire(), S_OK);
    Sync();
    m_injector.MoveBy(5, 0);
    Sync();
    ASSERT_TRUE(m_host.Dispatch());
    EXPECT_GT(m_host.Counts().motions, motionsBefore);
}

TEST_F(CWaylandTest, ReleasedExclusiveMouseLeavesTheSurfaceFreeToLock) {
    ASSERT_EQ(AcquireMouse(kExclusiveForeground), S_OK);
    Sync();
    ASSERT_TRUE(m_host.Dispatch());
    const int motionsBefore = m_host.Counts().motions;
    EXPECT_EQ(m_mouse->Release(), 0);
    m_mouse = nullptr;
    Sync();
    m_injector.MoveBy(5, 0);
    Sync();
    ASSERT_TRUE(m_host.Dispatch());
    EXPECT_GT(m_host.Counts().motions, motionsBefore) << "the lock outlived the mouse";
}

// The old keyboard's leave makes the read at the loss report lost input. That read's own
// re-acquire comes before the new keyboard's enter, which arrives a round trip after the library
// asks for it, so it is refused; an unacquired device then reads all up with S_OK and reads
// nothing, so it is the host's next Acquire that gets the keyboard back, as after any lost input.
TEST_F(CWaylandTest, KeyboardLostAndRegainedByTheSeatDeliversAgain) {
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    m_injector.TapKey(KEY_U);
    Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x16});
    std::string reason;
    ASSERT_TRUE(m_injector.ReplaceKeyboard(&reason)) << reason;
    Sync();
    ASSERT_TRUE(m_host.Dispatch());
    KeyStates keys{};
    const HRESULT atLoss = m_keyboard->Update(keys.data());
    // S_OK only where the new keyboard's enter was already readable at the re-acquire.
    EXPECT_TRUE(atLoss == INPUT_DIERR_OTHERAPPHASPRIO || atLoss == S_OK) << std::hex << atLoss;
    Sync();
    EXPECT_TRUE(SUCCEEDED(m_keyboard->Acquire()));
    m_injector.PressKey(KEY_K);
    Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x25});
    m_injector.ReleaseKey(KEY_K);
    Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{});
}

TEST_F(CWaylandTest, CompositorKilledMidRunFailsReadsAndReleasesCleanly) {
    ASSERT_EQ(AcquireKeyboard(), S_OK);
    ASSERT_EQ(AcquireMouse(kExclusiveForeground), S_OK);
    IKeyboard *spare = nullptr;
    ASSERT_EQ(m_system->CreateKeyboard(&spare), S_OK);
    m_injector.PressKey(KEY_Y);
    Sync();
    EXPECT_EQ(DownKeys(ReadKeys()), std::vector<int>{0x15});

    m_sway.Kill();
    // The first reads after the compositor died meet a closed socket, which the process must
    // live through with no SIGPIPE.
    KeyStates keys{};
    EXPECT_TRUE(FAILED(m_keyboard->Update(keys.data())));
    EXPECT_TRUE(FAILED(ReadMouse().result));
    EXPECT_TRUE(FAILED(m_keyboard->Acquire()));
    EXPECT_TRUE(FAILED(spare->SetCooperativeLevel(m_host.Window(), kNonExclusiveForeground)) ||
                FAILED(spare->Acquire()));
    EXPECT_EQ(m_mouse->Unacquire(), S_OK);
    EXPECT_EQ(spare->Release(), 0);
}

} // namespace
} // namespace frameinput::testing
