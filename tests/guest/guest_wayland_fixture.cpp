#include "guest_wayland_fixture.h"

#include <chrono>
#include <set>
#include <thread>

#include "compositor_folder.h"
#include "wayland_lacks.h"

namespace frameinput::testing {

namespace {

constexpr uint32_t kGetInputs = 100;
constexpr auto kDevicesTimeout = std::chrono::seconds(60);
constexpr int kBarrierTimeoutMilliseconds = 30000;
constexpr char kBarrierCommand[] = "nop frameinput-barrier";

// The barrier's key runs a binding, which sway reports and no client sees: bound by its X keycode
// (the evdev code plus 8), whatever the keymap makes of it, and under every modifier a check may
// hold, since a binding matches its modifiers exactly.
std::string BarrierBindings() {
    const char *modifiers[] = {"Shift+", "Control+", "Mod1+", "Mod4+"};
    std::string bindings;
    for (unsigned held = 0; held < 16; ++held) {
        bindings += "bindcode ";
        for (unsigned modifier = 0; modifier < 4; ++modifier) {
            if ((held & (1u << modifier)) != 0) {
                bindings += modifiers[modifier];
            }
        }
        bindings += std::to_string(kBarrierKey + 8) + " " + kBarrierCommand + "\n";
    }
    return bindings;
}

} // namespace

CGuestWaylandFixture::CGuestWaylandFixture()
    : CSwayFixture("sway in the guest",
                   {kNoBackgroundInput,
                    kNoKeyboardHold,
                    kNoRivalHold,
                    {Capability::FractionalMotion, "a mouse's relative axes move by whole units"},
                    {Capability::SmoothScrolling,
                     "a wheel, even a high-resolution one, does not scroll as a touchpad does"}},
                   BarrierBindings()) {}

bool CGuestWaylandFixture::StartServer(std::string *reason) {
    if (!m_devices.Create(reason) || !m_seatd.Start(reason) || !CSwayFixture::StartServer(reason)) {
        return false;
    }
    return WatchDevices(reason);
}

void CGuestWaylandFixture::StopServer() {
    CSwayFixture::StopServer();
    m_seatd.Stop();
}

bool CGuestWaylandFixture::WatchDevices(std::string *reason) {
    CSwayIpc inputs;
    if (!inputs.Connect(Compositor().SwaySocket()) ||
        !m_bindings.Connect(Compositor().SwaySocket()) || !m_bindings.SubscribeToBindings()) {
        *reason = "no IPC with sway";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + kDevicesTimeout;
    std::set<std::string> missing;
    while (true) {
        const std::string listed = inputs.Ask(kGetInputs, "");
        missing.clear();
        for (const std::string &name : m_devices.Names()) {
            if (listed.find("\"" + name + "\"") == std::string::npos) {
                missing.insert(name);
            }
        }
        if (missing.empty() || std::chrono::steady_clock::now() > deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!missing.empty()) {
        *reason = "sway never listed " + *missing.begin();
        return false;
    }
    if (!PassBarrier()) {
        *reason = "the barrier's key never reached sway:" +
                  LogTail(Compositor().RuntimeDirectory() + "/sway.log", 10);
        return false;
    }
    return true;
}

bool CGuestWaylandFixture::PassBarrier() {
    m_devices.SendBarrier();
    return m_bindings.WaitForBinding(kBarrierCommand, kBarrierTimeoutMilliseconds);
}

bool CGuestWaylandFixture::Sync() {
    // sway flushes its clients after the input it read with the barrier's: the host's round trip
    // then finds every event before the barrier in the host's connection, the library's too.
    return PassBarrier() && CSwayFixture::Sync();
}

} // namespace frameinput::testing
