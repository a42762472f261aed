// The cost of one frame's keyboard and mouse update, this library against the floor of the
// transport and against SDL2, on the same headless sway with the same queued input: none, 10
// motions, and 133 (an 8 kHz mouse at 60 frames a second).
//
// The floor is a bare reader on the host's display with the objects the library makes (seat,
// keyboard, pointer, relative pointer) on a private queue, that drains it without blocking once
// for each of the two device updates: dispatch what is queued, read while the socket is readable.
// SDL2 runs on the same compositor (SDL_VIDEODRIVER=wayland) with its own window and connection,
// in relative mouse mode.
//
// Each side runs alone: the others' objects are gone while it is measured. Only the update is
// timed; the injection, the round trip that makes it arrive and the host's own dispatching are
// not. "allocs" counts every heap allocation of the process inside the update, libwayland's
// included: the floor shows what the transport itself allocates.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <wayland-client.h>

#include "allocation_counter.h"
#include "relative-pointer-unstable-v1-client.h"
#include "side_by_side.h"
#include "sway_compositor.h"
#include "wayland_clients.h"

namespace {

using frameinput::testing::CHostWindow;
using frameinput::testing::CInjector;
using frameinput::testing::CSwayCompositor;

constexpr uint32_t kNonExclusiveForeground = INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_FOREGROUND;
constexpr char kHostAppId[] = "frameinput-bench-host";
constexpr int kArrivalTimeoutMilliseconds = 1000;

CSwayCompositor g_sway;
CHostWindow g_host;
CInjector g_injector;

bench_support::Costs g_libraryCost;
bench_support::Costs g_sdlCost;
bench_support::Costs g_floorCost;

// Puts the host in front with the pointer over its tile (left of any second window).
bool FocusHost() {
    const std::string command = std::string("[app_id=\"") + kHostAppId + "\"] focus";
    if (!g_sway.Command(command)) {
        return false;
    }
    g_injector.MoveTo(128, 384);
    return g_injector.Sync() && g_host.Sync();
}

bool WaitReadable(int fd) {
    pollfd readable = {fd, POLLIN, 0};
    return poll(&readable, 1, kArrivalTimeoutMilliseconds) == 1;
}

class CFloorSide {
public:
    bool Open() {
        if (!FocusHost()) {
            return false;
        }
        wl_display *display = g_host.Display();
        m_queue = wl_display_create_queue(display);
        m_wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(m_wrapper), m_queue);
        m_registry = wl_display_get_registry(m_wrapper);
        wl_registry_add_listener(m_registry, &kRegistry, this);
        // Globals; the seat's capabilities; the new objects' first events.
        for (int trip = 0; trip < 3; ++trip) {
            wl_display_roundtrip_queue(display, m_queue);
        }
        // The relative pointer asked for at the enter must reach the compositor: the drain sends
        // nothing, and without it the floor would get no relative motion, which the library does.
        wl_display_roundtrip_queue(display, m_queue);
        return m_keyboard != nullptr && m_pointer != nullptr && m_relative != nullptr;
    }

    void Close() {
        if (m_relative != nullptr) {
            zwp_relative_pointer_v1_destroy(m_relative);
        }
        if (m_relativeManager != nullptr) {
            zwp_relative_pointer_manager_v1_destroy(m_relativeManager);
        }
        if (m_pointer != nullptr) {
            wl_pointer_release(m_pointer);
        }
        if (m_keyboard != nullptr) {
            wl_keyboard_release(m_keyboard);
        }
        if (m_seat != nullptr) {
            wl_seat_release(m_seat);
        }
        if (m_registry != nullptr) {
            wl_registry_destroy(m_registry);
        }
        wl_display_flush(g_host.Display());
        if (m_wrapper != nullptr) {
            wl_proxy_wrapper_destroy(m_wrapper);
        }
        if (m_queue != nullptr) {
            wl_event_queue_destroy(m_queue);
        }
        *this = CFloorSide();
    }

    bool Update() {
        m_motionX = 0;
        return Drain() && Drain(); // the keyboard's, the mouse's
    }

    int32_t MotionX() const { return wl_fixed_to_int(m_motionX); }
    int Descriptor() const { return g_host.Descriptor(); }

private:
    bool Drain() {
        wl_display *display = g_host.Display();
        wl_display_dispatch_queue_pending(display, m_queue);
        while (true) {
            if (wl_display_prepare_read_queue(display, m_queue) != 0) {
                wl_display_dispatch_queue_pending(display, m_queue);
                continue;
            }
            pollfd socket = {wl_display_get_fd(display), POLLIN, 0};
            if (poll(&socket, 1, 0) != 1) {
                wl_display_cancel_read(display);
                break;
            }
            if (wl_display_read_events(display) != 0) {
                return false;
            }
            wl_display_dispatch_queue_pending(display, m_queue);
        }
        return wl_display_get_error(display) == 0;
    }

    static CFloorSide *Self(void *data) { return static_cast<CFloorSide *>(data); }
    static void Global(void *data, wl_registry *registry, uint32_t name, const char *interface,
                       uint32_t) {
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && Self(data)->m_seat == nullptr) {
            Self(data)->m_seat =
                static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 7));
            wl_seat_add_listener(Self(data)->m_seat, &kSeat, data);
        } else if (std::strcmp(interface, zwp_relative_pointer_manager_v1_interface.name) == 0) {
            Self(data)->m_relativeManager = static_cast<zwp_relative_pointer_manager_v1 *>(
                wl_registry_bind(registry, name, &zwp_relative_pointer_manager_v1_interface, 1));
        }
    }
    static void GlobalRemoved(void *, wl_registry *, uint32_t) {}
    static constexpr wl_registry_listener kRegistry = {Global, GlobalRemoved};

    static void Capabilities(void *data, wl_seat *seat, uint32_t capabilities) {
        CFloorSide *self = Self(data);
        if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0 && self->m_keyboard == nullptr) {
            self->m_keyboard = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(self->m_keyboard, &kKeyboard, data);
        }
        if ((capabilities & WL_SEAT_CAPABILITY_POINTER) != 0 && self->m_pointer == nullptr) {
            self->m_pointer = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(self->m_pointer, &kPointer, data);
        }
    }
    static void SeatName(void *, wl_seat *, const char *) {}
    static constexpr wl_seat_listener kSeat = {Capabilities, SeatName};

    static void Keymap(void *, wl_keyboard *, uint32_t, int32_t fd, uint32_t) { close(fd); }
    static void KeyboardEnter(void *, wl_keyboard *, uint32_t, wl_surface *, wl_array *) {}
    static void KeyboardLeave(void *, wl_keyboard *, uint32_t, wl_surface *) {}
    static void Key(void *data, wl_keyboard *, uint32_t, uint32_t, uint32_t key, uint32_t) {
        Self(data)->m_lastKey = key;
    }
    static void Modifiers(void *, wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
    }
    static void RepeatInfo(void *, wl_keyboard *, int32_t, int32_t) {}
    static constexpr wl_keyboard_listener kKeyboard = {Keymap, KeyboardEnter, KeyboardLeave,
                                                       Key,    Modifiers,     RepeatInfo};

    static void PointerEnter(void *data, wl_pointer *pointer, uint32_t, wl_surface *, wl_fixed_t,
                             wl_fixed_t) {
        // As the library does: the relative pointer only once the pointer has entered.
        CFloorSide *self = Self(data);
        if (self->m_relative == nullptr && self->m_relativeManager != nullptr) {
            self->m_relative = zwp_relative_pointer_manager_v1_get_relative_pointer(
                self->m_relativeManager, pointer);
            zwp_relative_pointer_v1_add_listener(self->m_relative, &kRelative, data);
        }
    }
    static void PointerLeave(void *, wl_pointer *, uint32_t, wl_surface *) {}
    static void Motion(void *, wl_pointer *, uint32_t, wl_fixed_t, wl_fixed_t) {}
    static void Button(void *, wl_pointer *, uint32_t, uint32_t, uint32_t, uint32_t) {}
    static void Axis(void *, wl_pointer *, uint32_t, uint32_t, wl_fixed_t) {}
    static void Frame(void *, wl_pointer *) {}
    static void AxisSource(void *, wl_pointer *, uint32_t) {}
    static void AxisStop(void *, wl_pointer *, uint32_t, uint32_t) {}
    static void AxisDiscrete(void *, wl_pointer *, uint32_t, int32_t) {}
    static void AxisValue120(void *, wl_pointer *, uint32_t, int32_t) {}
    static constexpr wl_pointer_listener kPointer = {
        PointerEnter, PointerLeave, Motion,   Button,       Axis,
        Frame,        AxisSource,   AxisStop, AxisDiscrete, AxisValue120};

    static void Relative(void *data, zwp_relative_pointer_v1 *, uint32_t, uint32_t, wl_fixed_t,
                         wl_fixed_t, wl_fixed_t dx, wl_fixed_t) {
        Self(data)->m_motionX += dx;
    }
    static constexpr zwp_relative_pointer_v1_listener kRelative = {Relative};

    wl_event_queue *m_queue = nullptr;
    wl_display *m_wrapper = nullptr;
    wl_registry *m_registry = nullptr;
    wl_seat *m_seat = nullptr;
    wl_keyboard *m_keyboard = nullptr;
    wl_pointer *m_pointer = nullptr;
    zwp_relative_pointer_manager_v1 *m_relativeManager = nullptr;
    zwp_relative_pointer_v1 *m_relative = nullptr;
    wl_fixed_t m_motionX = 0;
    uint32_t m_lastKey = 0;
};

class CLibrarySide {
public:
    bool Open() {
        if (!FocusHost() || FAILED(CreateInputSystem(g_host.Instance(), &m_system)) ||
            FAILED(m_system->CreateKeyboard(&m_keyboard)) ||
            FAILED(m_system->CreateMouse(&m_mouse))) {
            return false;
        }
        return SUCCEEDED(
                   m_keyboard->SetCooperativeLevel(g_host.Window(), kNonExclusiveForeground)) &&
               SUCCEEDED(m_mouse->SetCooperativeLevel(g_host.Window(), kNonExclusiveForeground)) &&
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
    int Descriptor() const { return g_host.Descriptor(); }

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
        setenv("SDL_VIDEODRIVER", "wayland", 1);
        setenv("XDG_RUNTIME_DIR", g_sway.RuntimeDirectory().c_str(), 1);
        setenv("WAYLAND_DISPLAY", g_sway.Socket().c_str(), 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "SDL2: %s\n", SDL_GetError());
            return false;
        }
        m_window = SDL_CreateWindow("frameinput bench", 0, 0, 400, 300, SDL_WINDOW_SHOWN);
        if (m_window == nullptr) {
            std::fprintf(stderr, "SDL2 window: %s\n", SDL_GetError());
            return false;
        }
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(m_window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) {
            std::fprintf(stderr, "SDL2 did not open a Wayland window\n");
            return false;
        }
        m_display = info.info.wl.display;
        // A Wayland window maps only with its first buffer: SDL2 attaches none until drawn to.
        if (!Draw()) {
            return false;
        }
        for (int pump = 0; pump < 5; ++pump) {
            SDL_PumpEvents();
            wl_display_roundtrip(m_display);
        }
        // sway tiles the window right of the host's and configures it to the tile, but SDL2's
        // buffer keeps the size it was first drawn at (400x300 at the tile's top left), so the
        // pointer put in the tile's middle would be over no surface and SDL2 would get no
        // pointer events at all. Drawn again, the buffer covers the tile.
        if (!Draw()) {
            return false;
        }
        wl_display_roundtrip(m_display);
        SDL_PumpEvents();
        g_injector.MoveTo(768, 384);
        g_injector.Sync();
        wl_display_roundtrip(m_display);
        SDL_PumpEvents();
        if (SDL_SetRelativeMouseMode(SDL_TRUE) != 0) {
            std::fprintf(stderr, "SDL2 relative mode: %s\n", SDL_GetError());
            return false;
        }
        // sway gives the pointer to the new surface only at the output's next frame, up to
        // 200 ms on: motions sent before then go nowhere.
        for (int wait = 0; wait < 100 && SDL_GetMouseFocus() != m_window; ++wait) {
            wl_display_roundtrip(m_display);
            pollfd readable = {wl_display_get_fd(m_display), POLLIN, 0};
            poll(&readable, 1, 10);
            SDL_PumpEvents();
        }
        if (SDL_GetMouseFocus() != m_window) {
            std::fprintf(stderr, "SDL2's window never got the pointer\n");
            return false;
        }
        return true;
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
    int Descriptor() const { return wl_display_get_fd(m_display); }

private:
    bool Draw() {
        SDL_Surface *surface = SDL_GetWindowSurface(m_window);
        if (surface == nullptr || SDL_FillRect(surface, nullptr, 0) != 0 ||
            SDL_UpdateWindowSurface(m_window) != 0) {
            std::fprintf(stderr, "SDL2 window surface: %s\n", SDL_GetError());
            return false;
        }
        return true;
    }

    SDL_Window *m_window = nullptr;
    wl_display *m_display = nullptr;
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
        state.SkipWithError("could not open this side on the compositor");
        return;
    }
    const int events = static_cast<int>(state.range(0));
    double total = 0.0;
    uint64_t allocations = 0;
    int64_t moved = 0;
    for (auto _ : state) {
        // What a host does each frame anyway, so that its own queue does not grow.
        g_host.DispatchPending();
        for (int event = 0; event < events; ++event) {
            // Alternating directions keep the pointer where it is; every delta still counts.
            g_injector.MoveBy(event % 2 == 0 ? 3 : -3, 0);
        }
        g_injector.Sync();
        if (events > 0 && !WaitReadable(target.Descriptor())) {
            state.SkipWithError("the motions never arrived");
            return;
        }
        const uint64_t allocationsBefore = bench_support::AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        const bool updated = target.Update();
        const auto end = std::chrono::steady_clock::now();
        allocations += bench_support::AllocationCount() - allocationsBefore;
        if (!updated) {
            state.SkipWithError("the update failed");
            return;
        }
        moved += target.MotionX() != 0 ? 1 : 0;
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double iterations = static_cast<double>(state.iterations());
    costs[events] = total / iterations;
    state.counters["events"] = events;
    state.counters["allocs"] = static_cast<double>(allocations) / iterations;
}

void FloorDrain(benchmark::State &state) {
    MeasureUpdate(state, Side::Floor, g_floor, g_floorCost);
}

void FrameinputUpdate(benchmark::State &state) {
    MeasureUpdate(state, Side::Library, g_library, g_libraryCost);
}

void Sdl2Update(benchmark::State &state) { MeasureUpdate(state, Side::Sdl, g_sdl, g_sdlCost); }

BENCHMARK(FloorDrain)->Arg(0)->Arg(10)->Arg(133)->UseManualTime();
BENCHMARK(FrameinputUpdate)->Arg(0)->Arg(10)->Arg(133)->UseManualTime();
BENCHMARK(Sdl2Update)->Arg(0)->Arg(10)->Arg(133)->UseManualTime();

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    std::string reason;
    if (!g_sway.Start(&reason)) {
        std::printf("skipped: the Wayland benchmark needs headless sway: %s\n", reason.c_str());
        return 0;
    }
    if (!g_host.Open(g_sway.Socket(), kHostAppId, &reason) ||
        !g_injector.Open(g_sway.Socket(), &reason) || !g_host.WaitForKeyboardFocus()) {
        std::printf("skipped: no host window or injector on sway: %s\n", reason.c_str());
        return 0;
    }
    benchmark::RunSpecifiedBenchmarks();
    OpenSide(Side::Closed);
    bench_support::PrintRatios(g_libraryCost, g_floorCost, g_sdlCost);
    benchmark::Shutdown();
    return 0;
}
