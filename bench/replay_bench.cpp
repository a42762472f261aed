// What a replay costs per frame as recordings grow.
//
// Each frame lists eight keyboard and eight mouse acquires that the replaying host never makes,
// as a recording does whose host re-acquired while the replaying one is still acquired, and one
// read of each device. The case reports the time per stepped frame as the counter "frame", which
// must stay flat from the shortest run to the longest. A recording of this shape holds about
// 190,000 frames within the format's 64 MiB, so longer runs rewind it and step it again: the
// answers a frame left unused do not care which pass queued them.
#include <frameinput/frameinput.h>
#include <frameinput/scripted.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace frameinput::bench {

namespace {

constexpr size_t kFramesPerRecording = 150000;

int g_instance;

std::string UnusedAcquireRecording(size_t frames) {
    std::string text = "frameinput-recording 1\ncounter 10000000\n";
    for (size_t frame = 0; frame < frames; ++frame) {
        text += "frame 166667\n";
        for (int acquire = 0; acquire < 8; ++acquire) {
            text += "keyboard acquire ok\n";
        }
        text += "keyboard read ok 1E\n";
        for (int acquire = 0; acquire < 8; ++acquire) {
            text += "mouse acquire ok\n";
        }
        text += "mouse read ok 1 -1 0 00 00 00 00\n";
    }
    text += "end " + std::to_string(frames) + "\n";
    return text;
}

void ReplayFrames(benchmark::State &state) {
    const auto frames = static_cast<size_t>(state.range(0));
    const std::string text = UnusedAcquireRecording(std::min(frames, kFramesPerRecording));
    FiScriptedReset();
    FiScriptedReplay *replay = FiScriptedReplayLoad(text.data(), text.size(), nullptr);
    IInputSystem *system = nullptr;
    IKeyboard *keyboard = nullptr;
    IMouse *mouse = nullptr;
    if (replay == nullptr ||
        CreateInputSystem(reinterpret_cast<HINSTANCE>(&g_instance), &system) != S_OK ||
        system->CreateKeyboard(&keyboard) != S_OK || system->CreateMouse(&mouse) != S_OK ||
        keyboard->Acquire() != S_OK || mouse->Acquire() != S_OK) {
        state.SkipWithError("cannot set up the replay");
        return;
    }
    uint8_t keys[256];
    int32_t deltas[3];
    for (auto _ : state) {
        FiScriptedReset();
        FiScriptedReplayRewind(replay);
        for (size_t frame = 0; frame < frames; ++frame) {
            if (!FiScriptedReplayStep(replay)) {
                FiScriptedReplayRewind(replay);
                FiScriptedReplayStep(replay);
            }
            keyboard->Update(keys);
            mouse->Update(deltas, nullptr);
        }
        benchmark::DoNotOptimize(keys);
        benchmark::DoNotOptimize(deltas);
    }
    state.counters["frame"] = benchmark::Counter(static_cast<double>(frames),
                                                 benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
    mouse->Release();
    keyboard->Release();
    system->Release();
    FiScriptedReplayFree(replay);
}
BENCHMARK(ReplayFrames)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

} // namespace frameinput::bench

BENCHMARK_MAIN();
