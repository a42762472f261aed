// A window system with no server behind it, for the emulated DirectInput layer's own tests.
//
// Events are "sent" into a list that the next ReadEvents delivers, each with the next serial, as
// a server would have them waiting on the socket. Windows, focus, grabs and breakage are plain
// values the test sets.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "platform/emulated/window_system.h"

namespace frameinput::testing {

using platform::DeviceIdentifier;
using platform::emulated::IEventSink;
using platform::emulated::IStateSeed;
using platform::emulated::OpenFailure;
using platform::emulated::WindowHandle;

// What the window system shows; one per test, shared by every connection the layer opens.
struct CFakeWorld {
    std::set<WindowHandle> windows; // those that exist
    WindowHandle focused = 0;       // where keyboard focus is
    bool grabGranted = true;        // what the next grabs answer
    bool openFails = false;         // opening fails, with openFailure
    OpenFailure openFailure = OpenFailure::NoDisplay;
    bool supportsLevel = true;  // what SupportsLevel answers
    bool broken = false;        // the server went away
    bool readAtSeed = false;    // Seed delivers what was sent first, as Wayland's does
    std::set<uint8_t> keysDown; // for seeding
    std::set<int> buttonsDown;  // for seeding
    std::vector<std::function<void(IEventSink &, uint32_t)>> sent; // waiting to be read
    uint32_t nextSerial = 1;

    // Counts of what the layer asked for.
    int reads = 0;
    int grabs = 0;
    int ungrabs = 0;
    int synchronizations = 0;
    int liveConnections = 0;
    bool keyboardSelected = false;
    bool mouseSelected = false;

    void SendKey(uint8_t keyCode, bool down);
    void SendButton(int button, bool down);
    void SendMotion(double dx, double dy);
    void SendWheel(int32_t amount);
    void SendFocus(WindowHandle window, bool focused);
    void SendDestroyed(WindowHandle window);
};

extern CFakeWorld *g_world;

} // namespace frameinput::testing
