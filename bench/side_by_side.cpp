#include "side_by_side.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

namespace frameinput::bench {

namespace {

constexpr uint32_t kNonExclusiveForeground = INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_FOREGROUND;
constexpr int kLoads[] = {0, 10, 133};

template <class Object> void ReleaseAndClear(Object *&object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

// The library, as a host uses it: a keyboard and a mouse, non-exclusive and foreground, on the
// testbed's host window.
class CLibrarySide final : public ISide {
public:
    explicit CLibrarySide(ITestbed &testbed) : m_testbed(testbed) {}

    bool Open() override {
        if (!m_testbed.FocusHost() || FAILED(CreateInputSystem(m_testbed.Instance(), &m_system)) ||
            FAILED(m_system->CreateKeyboard(&m_keyboard)) ||
            FAILED(m_system->CreateMouse(&m_mouse))) {
            return false;
        }
        return SUCCEEDED(
                   m_keyboard->SetCooperativeLevel(m_testbed.Window(), kNonExclusiveForeground)) &&
               SUCCEEDED(
                   m_mouse->SetCooperativeLevel(m_testbed.Window(), kNonExclusiveForeground)) &&
               SUCCEEDED(m_keyboard->Acquire()) && SUCCEEDED(m_mouse->Acquire());
    }

    void Close() override {
        ReleaseAndClear(m_mouse);
        ReleaseAndClear(m_keyboard);
        ReleaseAndClear(m_system);
    }

    bool Update() override {
        return SUCCEEDED(m_keyboard->Update(m_keys)) &&
               SUCCEEDED(m_mouse->Update(m_deltas, m_buttons));
    }

    bool AwaitInput() override { return m_testbed.AwaitHostInput(); }

private:
    ITestbed &m_testbed;
    IInputSystem *m_system = nullptr;
    IKeyboard *m_keyboard = nullptr;
    IMouse *m_mouse = nullptr;
    uint8_t m_keys[256] = {};
    int32_t m_deltas[3] = {};
    uint8_t m_buttons[8] = {};
};

// SDL2 with a window of its own on the testbed's server, as an SDL2 host runs each frame.
class CSdlSide final : public ISide {
public:
    explicit CSdlSide(ITestbed &testbed) : m_testbed(testbed) {}

    bool Open() override {
        m_testbed.PointSdlAtServer();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "SDL2: %s\n", SDL_GetError());
            return false;
        }
        m_window = SDL_CreateWindow("frameinput bench", 0, 0, 400, 300, SDL_WINDOW_SHOWN);
        if (m_window == nullptr) {
            std::fprintf(stderr, "SDL2 window: %s\n", SDL_GetError());
            return false;
        }
        SDL_VERSION(&m_info.version);
        // A driver with no window system (SDL2's dummy video reading evdev) has no window
        // information to give.
        const bool windowSystem = m_testbed.SdlWindowSystem() != SDL_SYSWM_UNKNOWN;
        if (windowSystem && (!SDL_GetWindowWMInfo(m_window, &m_info) ||
                             m_info.subsystem != m_testbed.SdlWindowSystem())) {
            std::fprintf(stderr, "SDL2 did not open its window on %s\n", m_testbed.Name());
            return false;
        }
        return m_testbed.BringSdlForward(m_window, m_info);
    }

    void Close() override {
        if (m_window != nullptr) {
            SDL_SetRelativeMouseMode(SDL_FALSE);
            SDL_DestroyWindow(m_window);
            m_window = nullptr;
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // One event pump, then the keyboard's state and the relative mouse state.
    bool Update() override {
        SDL_PumpEvents();
        const Uint8 *keys = SDL_GetKeyboardState(nullptr);
        benchmark::DoNotOptimize(keys);
        const Uint32 buttons = SDL_GetRelativeMouseState(&m_x, &m_y);
        benchmark::DoNotOptimize(buttons);
        return true;
    }

    bool AwaitInput() override { return m_testbed.AwaitSdlInput(m_info); }

private:
    ITestbed &m_testbed;
    SDL_Window *m_window = nullptr;
    SDL_SysWMinfo m_info = {};
    int m_x = 0;
    int m_y = 0;
};

// Mean seconds per update of a side's latest complete run, by the number of queued events.
using Costs = std::map<int, double>;

struct MeasuredSide {
    const char *benchmark;
    ISide *side;
    Costs costs;
};

class CSideBySide {
public:
    CSideBySide(ITestbed &testbed, ISide &floor, ISide &library, ISide &peer,
                AllocationCounter countAllocations)
        : m_testbed(testbed), m_floor{"FloorDrain", &floor, {}},
          m_library{"FrameinputUpdate", &library, {}}, m_peer{"Sdl2Update", &peer, {}},
          m_countAllocations(countAllocations),
          m_openFailure(std::string("could not open this side on ") + testbed.Name()) {}

    void Register() {
        for (MeasuredSide *measured : {&m_floor, &m_library, &m_peer}) {
            auto *family = benchmark::RegisterBenchmark(
                measured->benchmark,
                [this, measured](benchmark::State &state) { Measure(state, *measured); });
            for (int load : kLoads) {
                family->Arg(load);
            }
            family->UseManualTime();
        }
    }

    void CloseAll() { OpenAlone(nullptr); }

    // One row for each load that both the library and the floor ran; "-" where SDL2 did not.
    void PrintRatios() const {
        std::printf("\n%8s %14s %10s %10s %10s %10s\n", "events", "frameinput us", "floor us",
                    "SDL2 us", "/floor", "/SDL2");
        for (const auto &[events, cost] : m_library.costs) {
            const auto floorCost = m_floor.costs.find(events);
            if (floorCost == m_floor.costs.end()) {
                continue;
            }
            char peerMicroseconds[16] = "-";
            char peerRatio[16] = "-";
            const auto peerCost = m_peer.costs.find(events);
            if (peerCost != m_peer.costs.end()) {
                std::snprintf(peerMicroseconds, sizeof peerMicroseconds, "%.2f",
                              peerCost->second * 1e6);
                std::snprintf(peerRatio, sizeof peerRatio, "%.2f", cost / peerCost->second);
            }
            std::printf("%8d %14.2f %10.2f %10s %10.2f %10s\n", events, cost * 1e6,
                        floorCost->second * 1e6, peerMicroseconds, cost / floorCost->second,
                        peerRatio);
        }
    }

private:
    // Opens `side`, closing the one open before: while a side is measured no other side's
    // connection is there to let an unread queue grow on the server.
    bool OpenAlone(ISide *side) {
        if (side == m_open) {
            return true;
        }
        if (m_open != nullptr) {
            m_open->Close();
        }
        m_open = side;
        return side == nullptr || side->Open();
    }

    uint64_t Allocations() const {
        return m_countAllocations != nullptr ? m_countAllocations() : 0;
    }

    void Measure(benchmark::State &state, MeasuredSide &measured) {
        const int events = static_cast<int>(state.range(0));
        // A run that stops on an error leaves no figure, rather than an earlier, shorter run's.
        measured.costs.erase(events);
        if (!OpenAlone(measured.side)) {
            state.SkipWithError(m_openFailure.c_str());
            return;
        }
        ISide &side = *measured.side;
        double total = 0.0;
        uint64_t allocations = 0;
        for (auto _ : state) {
            m_testbed.BeginFrame();
            for (int event = 0; event < events; ++event) {
                // Alternating directions keep the pointer where it is; every delta still counts.
                m_testbed.MovePointer(event % 2 == 0 ? 3 : -3);
            }
            m_testbed.Deliver();
            if (events > 0 && !side.AwaitInput()) {
                state.SkipWithError("the motions never arrived");
                return;
            }
            const uint64_t allocationsBefore = Allocations();
            const auto start = std::chrono::steady_clock::now();
            const bool updated = side.Update();
            const auto end = std::chrono::steady_clock::now();
            allocations += Allocations() - allocationsBefore;
            if (!updated) {
                state.SkipWithError("the update failed");
                return;
            }
            const double seconds = std::chrono::duration<double>(end - start).count();
            state.SetIterationTime(seconds);
            total += seconds;
        }
        const double iterations = static_cast<double>(state.iterations());
        measured.costs[events] = total / iterations;
        state.counters["events"] = events;
        if (m_countAllocations != nullptr) {
            state.counters["allocs"] = static_cast<double>(allocations) / iterations;
        }
    }

    ITestbed &m_testbed;
    MeasuredSide m_floor;
    MeasuredSide m_library;
    MeasuredSide m_peer;
    AllocationCounter m_countAllocations;
    std::string m_openFailure;
    ISide *m_open = nullptr;
};

} // namespace

bool EnterSdlRelativeMode() {
    if (SDL_SetRelativeMouseMode(SDL_TRUE) != 0) {
        std::fprintf(stderr, "SDL2 relative mode: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

int RunSideBySide(int argc, char **argv, ITestbed &testbed, ISide &floor,
                  AllocationCounter countAllocations) {
    benchmark::Initialize(&argc, argv);
    std::string reason;
    if (!testbed.Start(&reason)) {
        std::printf("skipped: the benchmark on %s cannot run here: %s\n", testbed.Name(),
                    reason.c_str());
        return 0;
    }
    CLibrarySide library(testbed);
    CSdlSide peer(testbed);
    CSideBySide sides(testbed, floor, library, peer, countAllocations);
    sides.Register();
    benchmark::RunSpecifiedBenchmarks();
    sides.CloseAll();
    sides.PrintRatios();
    benchmark::Shutdown();
    return 0;
}

} // namespace frameinput::bench
