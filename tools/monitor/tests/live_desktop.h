// The compositor the monitor's live window test runs on, with a keyboard injected into it: one
// implementation per compositor, each built into a test program of its own with the one test.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct wl_display;

namespace frameinput::testing {

class ILiveDesktop {
public:
    virtual ~ILiveDesktop() = default;

    virtual const char *Name() const = 0;
    // Starts the compositor and the injector, so that the seat has a keyboard as the window maps.
    virtual bool Start(std::string *reason) = 0;
    virtual const std::string &Socket() const = 0;
    virtual void Key(uint32_t evdevCode, bool down) = 0;
    // Every key injected before is queued on the connection of the focused window, `window`.
    virtual bool Sync(wl_display *window) = 0;
};

std::unique_ptr<ILiveDesktop> CreateLiveDesktop();

} // namespace frameinput::testing
