// The cost of one frame's keyboard and mouse update, this library against SDL2's event poll, on
// the same Xvfb with the same queued input: none, 10 events, and 133 (an 8 kHz mouse at 60
// frames a second).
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
#include <map>
#include <memory>

#include "x_server.h"

namespace {

using frameinput::testing::AsWindowHandle;
using frameinput::testing::XClient;
using frameinput::testing::XvfbServer;

constexpr uint32_t kNonExclusiveForeground = 0x02 | 0x04;

XvfbServer g_server;
std::unique_ptr<XClient> g_client;
xcb_window_t g_hostWindow = XCB_NONE;

// The mean seconds per update of each side's latest run, by event count.
std::map<int, double> g_libraryCost;
std::map<int, double> g_sdlCost;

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
enum class Side { Closed, Library, Sdl } g_open = Side::Closed;

bool OpenSide(Side side) {
    if (g_open == side) {
        return true;
    }
    if (g_open == Side::Library) {
        g_library.Close();
    } else if (g_open == Side::Sdl) {
        g_sdl.Close();
    }
    g_open = side;
    return side == Side::Library ? g_library.Open() : g_sdl.Open();
}

template <class Target>
void MeasureUpdate(benchmark::State &state, Side side, Target &target,
                   std::map<int, double> &costs) {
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

BENCHMARK(FrameinputUpdate)->Arg(0)->Arg(10)->Arg(133)->UseManualTime();
BENCHMARK(Sdl2Update)->Arg(0)->Arg(10)->Arg(133)->UseManualTime();

void PrintRatios() {
    std::printf("\n%8s %14s %14s %8s\n", "events", "frameinput us", "SDL2 us", "ratio");
    for (const auto &[events, library] : g_libraryCost) {
        const auto sdl = g_sdlCost.find(events);
        if (sdl == g_sdlCost.end()) {
            continue;
        }
        std::printf("%8d %14.2f %14.2f %8.2f\n", events, library * 1e6, sdl->second * 1e6,
                    library / sdl->second);
    }
}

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
    PrintRatios();
    benchmark::Shutdown();
    g_client.reset();
    return 0;
}
