// The cost of one frame's keyboard and mouse update, this library against the floor of the
// transport and against SDL2's event poll, on the same Xvfb with the same queued input: none, 10
// events, and 133 (an 8 kHz mouse at 60 frames a second).
//
// The floor is a bare xcb client that selects the same raw events and drains its queue with one
// non-blocking read for each of the two device updates: the least that gives every update what
// the server sent before it began.
//
// Each side runs alone: the other's connection is closed while it is measured, so that no
// unread queue grows on the server. Only the update is timed; injecting the events and the round
// trip that makes them arrive are not.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <xcb/xinput.h>

#include "side_by_side.h"
#include "x_server.h"

namespace {

using frameinput::testing::AsWindowHandle;
using frameinput::testing::XClient;
using frameinput::testing::XvfbServer;

constexpr uint32_t kNonExclusiveForeground = INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_FOREGROUND;

XvfbServer g_server;
std::unique_ptr<XClient> g_client;
xcb_window_t g_hostWindow = XCB_NONE;

// The mean seconds per update of each side's latest run, by event count.
bench_support::Costs g_libraryCost;
bench_support::Costs g_sdlCost;
bench_support::Costs g_floorCost;

class CFloorSide {
public:
    bool Open() {
        m_connection = xcb_connect(g_server.Display().c_str(), nullptr);
        if (xcb_connection_has_error(m_connection)) {
            return false;
        }
        const xcb_query_extension_reply_t *extension =
            xcb_get_extension_data(m_connection, &xcb_input_id);
        if (extension == nullptr || !extension->present) {
            return false;
        }
        m_inputOpcode = extension->major_opcode;
        std::free(xcb_input_xi_query_version_reply(
            m_connection, xcb_input_xi_query_version(m_connection, 2, 2), nullptr));
        struct {
            xcb_input_event_mask_t head;
            uint32_t mask;
        } selection = {
            {XCB_INPUT_DEVICE_ALL_MASTER, 1},
            XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE | XCB_INPUT_XI_EVENT_MASK_RAW_MOTION};
        xcb_input_xi_select_events(m_connection, g_client->Root(), 1, &selection.head);
        const uint32_t windowMask = XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, g_hostWindow, XCB_CW_EVENT_MASK, &windowMask);
        g_client->Focus(g_hostWindow);
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        return true;
    }

    void Close() {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
    }

    bool Update() {
        Drain(); // the keyboard's
        Drain(); // the mouse's
        return !xcb_connection_has_error(m_connection);
    }

    int32_t MotionX() const { return m_motionEvents; }

private:
    void Drain() {
        m_motionEvents = 0;
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
            if ((event->response_type & 0x7F) == XCB_GE_GENERIC &&
                generic->extension == m_inputOpcode &&
                generic->event_type == XCB_INPUT_RAW_MOTION) {
                ++m_motionEvents;
            }
            std::free(event);
        }
    }

    xcb_connection_t *m_connection = nullptr;
    uint8_t m_inputOpcode = 0;
    int32_t m_motionEvents = 0;
};

class CLibrarySide {
public:
    bool Open() {
        if (FAILED(CreateInputSystem(reinterpret_cast<HINSTANCE>(1), &m_system)) ||
            FAILED(m_system->CreateKeyboard(&m_keyboard)) ||
            FAILED(m_system->CreateMouse(&m_mouse))) {
            return false;
        }
        g_client->Focus(g_hostWindow);
        return SUCCEEDED(m_keyboard->SetCooperativeLevel(AsWindowHandle(g_hostWindow),
                                                         kNonExclusiveForeground)) &&
               SUCCEEDED(m_mouse->SetCooperativeLevel(AsWindowHandle(g_hostWindow),
                                                      kNonExclusiveForeground)) &&
               SUCCEEDED(m_keyboard->Acquire()) && SUCCEEDED(m_mouse->Acquire());
    }

    void Close() {
        if (m_mouse != nullptr) {
            m_mouse->Release();
        }
        if (m_keyboard != nullptr) {
            m_keyboard->Release();
        }
        if (m_system != nullptr) {
            m_system->Release();
        }
        m_mouse = nullptr;
        m_keyboard = nullptr;
        m_system = nullptr;
    }

    bool Update() {
        return SUCCEEDED(m_keyboard->Update(m_keys)) &&
               SUCCEEDED(m_mouse->Update(m_deltas, m_buttons));
    }

    int32_t MotionX() const { return m_deltas[0]; }

private:
    IInputSystem *m_system = nullptr;
    IKeyboard *m_keyboard = nullptr;
    IMouse *m_mouse = nullptr;
    uint8_t m_keys[256] = {};
    int32_t m_deltas[3] = {};
    uint8_t m_buttons[8] = {};
};

class CSdlSide {
public:
    bool Open() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            return false;
        }
        m_window = SDL_CreateWindow("frameinput bench", 0, 0, 400, 300, SDL_WINDOW_SHOWN);
        if (m_window == nullptr) {
            return false;
        }
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(m_window, &info) || info.subsystem != SDL_SYSWM_X11) {
            return false;
        }
        // Let the window's map reach the server before it is focused.
        for (int pump = 0; pump < 3; ++pump) {
            SDL_PumpEvents();
            g_client->Sync();
        }
        g_client->Focus(static_cast<xcb_window_t>(info.info.x11.window));
        SDL_PumpEvents();
        return SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
    }

    void Close() {
        if (m_window != nullptr) {
            SDL_SetRelativeMouseMode(SDL_FALSE);
            SDL_DestroyWindow(m_window);
            m_window = nullptr;
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Update() {
        SDL_PumpEvents();
        const Uint8 *keys = SDL_GetKeyboardState(nullptr);
        benchmark::DoNotOptimize(keys);
        const Uint32 buttons = SDL_GetRelativeMouseState(&m_x, &m_y);
        benchmark::DoNotOptimize(buttons);
        return true;
    }

    int32_t MotionX() const { return m_x; }

private:
    SDL_Window *m_window = nullptr;
    int m_x = 0;
    int m_y = 0;
};

CLibrarySide g_library;
CSdlSide g_sdl;
CFloorSide g_floor;
using bench_support::Side;
Side g_open = Side::Closed;

bool OpenSide(Side side) {
    return bench_support::OpenAlone(side, g_open, g_library, g_sdl, g_floor);
}

template <class Target>
void MeasureUpdate(benchmark::State &state, Side side, Target &target,
                   bench_support::Costs &costs) {
    if (!OpenSide(side)) {
        state.SkipWithError("could not open this side on the X server");
        return;
    }
    const int events = static_cast<int>(state.range(0));
    double total = 0.0;
    int64_t moved = 0;
    for (auto _ : state) {
        for (int event = 0; event < events; ++event) {
            // Alternating directions keep the pointer where it is; every delta still counts.
            g_client->MoveBy(event % 2 == 0 ? 3 : -3, 0);
        }
        g_client->Sync();
        const auto start = std::chrono::steady_clock::now();
        const bool updated = target.Update();
        const auto end = std::chrono::steady_clock::now();
        if (!updated) {
            state.SkipWithError("the update failed");
            return;
        }
        moved += target.MotionX() != 0 ? 1 : 0;
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    costs[events] = total / static_cast<double>(state.iterations());
    state.counters["events"] = events;
}

void FrameinputUpdate(benchmark::State &state) {
    MeasureUpdate(state, Side::Library, g_library, g_libraryCost);
}

void Sdl2Update(benchmark::State &state) { MeasureUpdate(state, Side::Sdl, g_sdl, g_sdlCost); }

void FloorDrain(benchmark::State &state) {
    MeasureUpdate(state, Side::Floor, g_floor, g_floorCost);
}

BENCHMARK(FloorDrain)->Arg(0)->Arg(10)->Arg(133)->UseManualTime();
BENCHMARK(FrameinputUpdate)->Arg(0)->Arg(10)->Arg(133)->UseManualTime();
BENCHMARK(Sdl2Update)->Arg(0)->Arg(10)->Arg(133)->UseManualTime();

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    std::string reason;
    if (!g_server.Start(&reason)) {
        std::printf("skipped: the X11 benchmark needs Xvfb: %s\n", reason.c_str());
        return 0;
    }
    setenv("DISPLAY", g_server.Display().c_str(), 1);
    g_client = std::make_unique<XClient>(g_server.Display());
    if (!g_client->Connected()) {
        std::printf("skipped: no XTest on %s\n", g_server.Display().c_str());
        return 0;
    }
    g_hostWindow = g_client->CreateWindow();
    benchmark::RunSpecifiedBenchmarks();
    OpenSide(Side::Closed);
    bench_support::PrintRatios(g_libraryCost, g_floorCost, g_sdlCost);
    benchmark::Shutdown();
    g_client.reset();
    return 0;
}
