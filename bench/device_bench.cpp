// What an Update costs beside the work that no update can avoid.
//
// Each floor makes the platform calls of one update (the clock reading, the device read) and the
// copies in and out, with none of the comparison, timing or callbacks. Every case reports the heap
// allocations made inside its timed loop as the counter "allocs", which must be zero.
#include <frameinput/frameinput.h>
#include <frameinput/scripted.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "allocation_counter.h"
#include "platform/platform.h"

namespace frameinput::bench {

namespace {

int g_instance;
HINSTANCE ScriptedInstance() { return reinterpret_cast<HINSTANCE>(&g_instance); }

// Counts the allocations made between its construction and Report.
class CAllocationScope {
public:
    CAllocationScope() : m_start(ReadAllocationCount()) {}
    void Report(benchmark::State &state) const {
        state.counters["allocs"] =
            benchmark::Counter(static_cast<double>(ReadAllocationCount() - m_start),
                               benchmark::Counter::kAvgIterations);
    }

private:
    uint64_t m_start;
};

void INPUT_CDECL IgnoreKeys(const uint8_t *keys, int32_t count) {
    benchmark::DoNotOptimize(keys);
    benchmark::DoNotOptimize(count);
}

void INPUT_CDECL IgnoreButtons(const uint8_t *buttons, int32_t count, const int32_t *deltas) {
    benchmark::DoNotOptimize(buttons);
    benchmark::DoNotOptimize(count);
    benchmark::DoNotOptimize(deltas);
}

// A DirectInput device of the scripted platform, for the floors.
class CRawDevice {
public:
    explicit CRawDevice(platform::DeviceIdentifier identifier) {
        platform::DirectInput8Create(ScriptedInstance(), platform::kDirectInputVersion,
                                     platform::InterfaceIdentifier::DirectInput8A, &m_directInput,
                                     nullptr);
        platform::CreateDevice(m_directInput, identifier, &m_device, nullptr);
    }
    ~CRawDevice() {
        platform::ReleaseDevice(m_device);
        platform::ReleaseDirectInput(m_directInput);
    }
    CRawDevice(const CRawDevice &) = delete;
    CRawDevice &operator=(const CRawDevice &) = delete;

    platform::DirectInputDevice *Device() const { return m_device; }

private:
    platform::DirectInput *m_directInput = nullptr;
    platform::DirectInputDevice *m_device = nullptr;
};

float ReadInterval(int64_t &last) {
    int64_t count;
    platform::ReadCounter(&count);
    const double seconds = static_cast<double>(count - last) * 1e-7;
    last = count;
    return static_cast<float>(seconds);
}

void KeyboardFloor(benchmark::State &state) {
    FiScriptedReset();
    CRawDevice raw(platform::DeviceIdentifier::SysKeyboard);
    uint8_t previous[256] = {}, keys[256] = {}, out[256];
    int64_t last = 0;
    CAllocationScope allocations;
    for (auto _ : state) {
        FiScriptedAdvanceCounter(166667);
        benchmark::DoNotOptimize(ReadInterval(last));
        std::memcpy(previous, keys, sizeof keys);
        platform::GetDeviceState(raw.Device(), 256, keys);
        std::memcpy(out, keys, sizeof out);
        benchmark::DoNotOptimize(previous);
        benchmark::DoNotOptimize(out);
    }
    allocations.Report(state);
}

// down: how many keys are down at every read; changing: whether all 256 keys flip at each update.
void KeyboardUpdate(benchmark::State &state, int down, bool changing, bool callbacks) {
    FiScriptedReset();
    IInputSystem *system = nullptr;
    IKeyboard *keyboard = nullptr;
    CreateInputSystem(ScriptedInstance(), &system);
    system->CreateKeyboard(&keyboard);
    keyboard->Acquire();
    if (callbacks) {
        for (InputEventKind kind :
             {INPUT_EVENT_RELEASED, INPUT_EVENT_REPEAT, INPUT_EVENT_PRESSED, INPUT_EVENT_HELD}) {
            keyboard->SetCallback(kind, IgnoreKeys);
        }
    }
    uint8_t allDown[256], allUp[256] = {};
    std::memset(allDown, 0x80, sizeof allDown);
    // Spread the held keys over the key codes, as real keys are.
    for (int key = 0; key < down; ++key) {
        FiScriptedSetKey(static_cast<uint8_t>(key * 256 / down), 0x80);
    }
    uint8_t out[256];
    bool flip = false;
    CAllocationScope allocations;
    for (auto _ : state) {
        FiScriptedAdvanceCounter(166667);
        if (changing) {
            FiScriptedSetKeyboard(flip ? allUp : allDown);
            flip = !flip;
        }
        benchmark::DoNotOptimize(keyboard->Update(out));
    }
    allocations.Report(state);
    keyboard->Release();
    system->Release();
}

void MouseFloor(benchmark::State &state) {
    FiScriptedReset();
    CRawDevice raw(platform::DeviceIdentifier::SysMouse);
    int64_t last = 0;
    uint8_t buttons[8] = {}, previous[8], out[8];
    int32_t deltas[3];
    CAllocationScope allocations;
    for (auto _ : state) {
        FiScriptedAdvanceCounter(166667);
        benchmark::DoNotOptimize(ReadInterval(last));
        platform::MouseState record;
        std::memset(&record, 0, sizeof record);
        platform::GetDeviceState(raw.Device(), sizeof record, &record);
        std::memcpy(previous, buttons, sizeof buttons);
        std::memcpy(buttons, record.buttons, sizeof record.buttons);
        std::memcpy(deltas, &record, sizeof deltas);
        std::memcpy(out, buttons, sizeof out);
        benchmark::DoNotOptimize(previous);
        benchmark::DoNotOptimize(deltas);
        benchmark::DoNotOptimize(out);
    }
    allocations.Report(state);
}

void MouseUpdate(benchmark::State &state, bool held, bool motion, bool callbacks) {
    FiScriptedReset();
    IInputSystem *system = nullptr;
    IMouse *mouse = nullptr;
    CreateInputSystem(ScriptedInstance(), &system);
    system->CreateMouse(&mouse);
    mouse->Acquire();
    mouse->SetSensitivity(MOUSE_AXIS_X, 1.5f);
    if (callbacks) {
        for (InputEventKind kind : {INPUT_EVENT_RELEASED, INPUT_EVENT_REPEAT, INPUT_EVENT_PRESSED,
                                    INPUT_EVENT_HELD, INPUT_EVENT_DOUBLECLICK}) {
            mouse->SetCallback(kind, IgnoreButtons);
        }
    }
    if (held) {
        const uint8_t all[4] = {0x80, 0x80, 0x80, 0x80};
        FiScriptedSetMouseButtons(all);
    }
    int32_t deltas[3];
    uint8_t buttons[8];
    CAllocationScope allocations;
    for (auto _ : state) {
        FiScriptedAdvanceCounter(166667);
        if (motion) {
            FiScriptedMoveMouse(7, -3, 120);
        }
        benchmark::DoNotOptimize(mouse->Update(deltas, buttons));
    }
    allocations.Report(state);
    mouse->Release();
    system->Release();
}

void RegisterAll() {
    benchmark::RegisterBenchmark("KeyboardFloor", KeyboardFloor);
    struct KeyboardCase {
        const char *name;
        int down;
        bool changing;
    };
    for (const KeyboardCase &c :
         {KeyboardCase{"Idle", 0, false}, KeyboardCase{"Held8", 8, false},
          KeyboardCase{"Held64", 64, false}, KeyboardCase{"Changing256", 0, true}}) {
        for (bool callbacks : {false, true}) {
            const std::string name = std::string("KeyboardUpdate/") + c.name +
                                     (callbacks ? "/WithCallbacks" : "/NoCallbacks");
            benchmark::RegisterBenchmark(name.c_str(), KeyboardUpdate, c.down, c.changing,
                                         callbacks);
        }
    }
    benchmark::RegisterBenchmark("MouseFloor", MouseFloor);
    struct MouseCase {
        const char *name;
        bool held;
        bool motion;
    };
    for (const MouseCase &c :
         {MouseCase{"Idle", false, false}, MouseCase{"ButtonsHeld", true, false},
          MouseCase{"Motion", false, true}}) {
        for (bool callbacks : {false, true}) {
            const std::string name = std::string("MouseUpdate/") + c.name +
                                     (callbacks ? "/WithCallbacks" : "/NoCallbacks");
            benchmark::RegisterBenchmark(name.c_str(), MouseUpdate, c.held, c.motion, callbacks);
        }
    }
}

} // namespace

} // namespace frameinput::bench

int main(int argc, char **argv) {
    frameinput::bench::RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
