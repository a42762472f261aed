// What every platform benchmark is made of: one frame's keyboard and mouse update, timed on three
// sides in one run with the same queued motions (none, 10, and 133: an 8 kHz mouse at 60 frames a
// second), and a table of their ratios that ends the run.
//
// The sides are the library; the floor, a bare client of the same transport reading the same raw
// events with one non-blocking drain for each of the two device updates, the least that gives
// every update what the server sent before it began; and the peer, SDL2's event poll. Each side
// runs alone: the others are closed while it is measured, so that no unread queue grows on the
// server. Only the update is timed; queueing the motions and making them arrive are not.
//
// A backend's benchmark supplies its testbed (the server, the host window the library is given,
// the injector, SDL2's window there) and its floor; the library's side, SDL2's side, the
// measurement and the table are written once, behind RunSideBySide.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <cstdint>
#include <string>

#include <frameinput/frameinput.h>

namespace frameinput::bench {

// One way of getting a frame's keyboard and mouse state.
class ISide {
public:
    virtual ~ISide() = default;

    // Connects and gets ready to update; not timed. Only one side is open at a time.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // One frame's keyboard and mouse update, the only thing timed. It must read what was queued
    // before it without blocking.
    virtual bool Update() = 0;
    // Waits, untimed, until this frame's motions can be read from this side's connection. A
    // testbed whose delivery already puts the events in every client's socket (X11's round trip)
    // leaves nothing to wait for.
    virtual bool AwaitInput() { return true; }
};

// The server a benchmark runs on, the host window the library is given, the injector, and what
// SDL2's window needs there.
class ITestbed {
public:
    virtual ~ITestbed() = default;

    // Starts the server and the host; false, with why, where this machine cannot run them (the
    // benchmark then says so and succeeds).
    virtual bool Start(std::string *reason) = 0;
    // The server as the messages name it ("the X server").
    virtual const char *Name() const = 0;

    // What the library's CreateInputSystem and SetCooperativeLevel are given.
    virtual HINSTANCE Instance() const = 0;
    virtual HWND Window() const = 0;
    // Gives the host window the keyboard focus (and the pointer, where a server ties them).
    virtual bool FocusHost() = 0;

    // What a host does each frame anyway, before the frame's input is queued; not timed.
    virtual void BeginFrame() {}
    virtual void MovePointer(int dx) = 0;
    // Makes every motion since the last call reach the server.
    virtual void Deliver() = 0;
    // Waits until the motions delivered can be read from the host's connection, which the
    // library shares.
    virtual bool AwaitHostInput() { return true; }

    // The window system SDL2 must choose here.
    virtual SDL_SYSWM_TYPE SdlWindowSystem() const = 0;
    // Before SDL2's video starts: points it at this server.
    virtual void PointSdlAtServer() {}
    // Gives SDL2's new window the keyboard focus and the pointer, in relative mouse mode
    // (EnterSdlRelativeMode).
    virtual bool BringSdlForward(SDL_Window *window, const SDL_SysWMinfo &info) = 0;
    // Waits until this frame's motions can be read from SDL2's connection.
    virtual bool AwaitSdlInput(const SDL_SysWMinfo &) { return true; }
};

// False, said on stderr, where SDL2 cannot enter relative mouse mode.
bool EnterSdlRelativeMode();

// How many heap allocations the process has made so far, where the benchmark counts them.
using AllocationCounter = uint64_t (*)();

// Registers FloorDrain, FrameinputUpdate and Sdl2Update at each load, runs those the command line
// selects, and prints the ratio table. With a counter, each benchmark also reports "allocs": the
// process's heap allocations inside the update, the transport's own included.
int RunSideBySide(int argc, char **argv, ITestbed &testbed, ISide &floor,
                  AllocationCounter countAllocations = nullptr);

} // namespace frameinput::bench
