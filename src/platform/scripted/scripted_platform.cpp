// The scripted platform: every platform call answered by a deterministic stand-in.
//
// All state here is constant-initialised and has no destructor, so it is ready before the
// library's clocks are constructed at load and nothing of it runs at unload. Nothing allocates
// on the paths that Update takes, so the library's own allocation rules hold on this platform
// too.
#include <frameinput/scripted.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/scripted/scripted_internal.h"

namespace frameinput::platform {

// The stand-ins for DirectInput's own objects come from the C heap, not from AllocateObject:
// FiScriptedFailAllocations counts the library's objects only, so a host's test of a failed
// allocation fails the object it means and never a DirectInput call it did not script.
struct DirectInput {
    uint32_t serial;
};

struct DirectInputDevice {
    uint32_t serial;
    FiScriptedDevice kind;
};

} // namespace frameinput::platform

namespace {

using frameinput::platform::DirectInput;
using frameinput::platform::DirectInputDevice;

constexpr int kCallCount = FI_CALL_DIRECTINPUT_RELEASE + 1;
constexpr int kDeviceKindCount = FI_DEVICE_MOUSE + 1;

struct QueuedAnswer {
    FiScriptedCall call;
    FiScriptedDevice device;
    HRESULT result;
    bool ofReplayFrame; // queued by a replay step, and dropped by the next if still unused
};

struct ScriptedState {
    int64_t counter;
    int64_t frequency;
    HRESULT results[kCallCount][kDeviceKindCount];
    QueuedAnswer *queue;
    size_t queueSize;
    size_t queueCapacity;
    uint8_t keys[256];
    uint8_t buttons[4];
    int32_t motion[3];
    int failAllocations;
    size_t logSize;
    size_t logDropped;
    uint32_t nextObjectSerial;
    uint32_t nextDeviceSerial;
    int liveDirectInputs;
    int liveDevices[kDeviceKindCount];
};

ScriptedState g_state = {
    0, FI_SCRIPTED_COUNTER_FREQUENCY, {}, nullptr, 0, 0, {}, {}, {}, 0, 0, 0, 1, 1, 0, {}};
FiScriptedRecord g_log[FI_SCRIPTED_LOG_CAPACITY];

bool IsCall(FiScriptedCall call) {
    return static_cast<unsigned>(call) < static_cast<unsigned>(kCallCount);
}

bool IsDeviceKind(FiScriptedDevice device) {
    return static_cast<unsigned>(device) < static_cast<unsigned>(kDeviceKindCount);
}

bool IsObjectCall(FiScriptedCall call) {
    return call == FI_CALL_DIRECTINPUT8CREATE || call == FI_CALL_DIRECTINPUT_RELEASE;
}

int64_t WrappingAdd(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

int32_t WrappingAdd32(int32_t a, int32_t b) {
    const uint32_t sum = static_cast<uint32_t>(a) + static_cast<uint32_t>(b);
    int32_t result;
    std::memcpy(&result, &sum, sizeof result);
    return result;
}

// What the next call of this kind answers: the oldest queued answer that fits, else the result
// set for it.
HRESULT Answer(FiScriptedCall call, FiScriptedDevice device) {
    for (size_t index = 0; index < g_state.queueSize; ++index) {
        const QueuedAnswer &queued = g_state.queue[index];
        if (queued.call != call) {
            continue;
        }
        if (!IsObjectCall(call) && queued.device != FI_DEVICE_NONE && queued.device != device) {
            continue;
        }
        const HRESULT result = queued.result;
        std::memmove(&g_state.queue[index], &g_state.queue[index + 1],
                     (g_state.queueSize - index - 1) * sizeof(QueuedAnswer));
        --g_state.queueSize;
        return result;
    }
    return g_state.results[call][IsObjectCall(call) ? FI_DEVICE_NONE : device];
}

void Enqueue(const QueuedAnswer &answer) {
    if (!IsCall(answer.call) || !IsDeviceKind(answer.device)) {
        return;
    }
    if (g_state.queueSize == g_state.queueCapacity) {
        const size_t capacity = g_state.queueCapacity == 0 ? 16 : g_state.queueCapacity * 2;
        void *grown = std::realloc(g_state.queue, capacity * sizeof(QueuedAnswer));
        if (grown == nullptr) {
            return;
        }
        g_state.queue = static_cast<QueuedAnswer *>(grown);
        g_state.queueCapacity = capacity;
    }
    g_state.queue[g_state.queueSize++] = answer;
}

void Log(FiScriptedCall call, FiScriptedDevice device, uint32_t instance, void *handle,
         uint32_t value, HRESULT result) {
    if (g_state.logSize == FI_SCRIPTED_LOG_CAPACITY) {
        ++g_state.logDropped;
        return;
    }
    g_log[g_state.logSize++] = FiScriptedRecord{call, device, instance, handle, value, result};
}

FiScriptedDevice KindOf(frameinput::platform::DeviceIdentifier identifier) {
    return identifier == frameinput::platform::DeviceIdentifier::SysKeyboard ? FI_DEVICE_KEYBOARD
                                                                             : FI_DEVICE_MOUSE;
}

FiScriptedDevice KindOf(frameinput::platform::DataFormat format) {
    return format == frameinput::platform::DataFormat::Keyboard ? FI_DEVICE_KEYBOARD
                                                                : FI_DEVICE_MOUSE;
}

// The whole read, or nothing: a read of the wrong size for its device is refused as DirectInput
// refuses it.
HRESULT ReadInto(const DirectInputDevice &device, uint32_t size, void *data) {
    if (device.kind == FI_DEVICE_KEYBOARD) {
        if (size != frameinput::platform::kKeyboardStateSize || data == nullptr) {
            return INPUT_DIERR_INVALIDPARAM;
        }
        std::memcpy(data, g_state.keys, sizeof g_state.keys);
        return S_OK;
    }
    if (size != sizeof(frameinput::platform::MouseState) || data == nullptr) {
        return INPUT_DIERR_INVALIDPARAM;
    }
    frameinput::platform::MouseState state;
    state.x = g_state.motion[0];
    state.y = g_state.motion[1];
    state.z = g_state.motion[2];
    std::memcpy(state.buttons, g_state.buttons, sizeof state.buttons);
    std::memcpy(data, &state, sizeof state);
    std::memset(g_state.motion, 0, sizeof g_state.motion);
    return S_OK;
}

} // namespace

namespace frameinput::platform {

HRESULT DirectInput8Create(HINSTANCE instance, uint32_t version, InterfaceIdentifier,
                           DirectInput **directInput, void *) {
    HRESULT result = Answer(FI_CALL_DIRECTINPUT8CREATE, FI_DEVICE_NONE);
    uint32_t serial = 0;
    if (SUCCEEDED(result)) {
        auto *created = static_cast<DirectInput *>(std::malloc(sizeof(DirectInput)));
        if (created == nullptr) {
            result = E_OUTOFMEMORY;
        } else {
            created->serial = serial = g_state.nextObjectSerial++;
            ++g_state.liveDirectInputs;
            *directInput = created;
        }
    }
    Log(FI_CALL_DIRECTINPUT8CREATE, FI_DEVICE_NONE, serial, instance, version, result);
    return result;
}

void ReleaseDirectInput(DirectInput *directInput) {
    const HRESULT result = Answer(FI_CALL_DIRECTINPUT_RELEASE, FI_DEVICE_NONE);
    Log(FI_CALL_DIRECTINPUT_RELEASE, FI_DEVICE_NONE, directInput->serial, nullptr, 0, result);
    --g_state.liveDirectInputs;
    std::free(directInput);
}

HRESULT CreateDevice(DirectInput *, DeviceIdentifier identifier, DirectInputDevice **device,
                     void *) {
    const FiScriptedDevice kind = KindOf(identifier);
    HRESULT result = Answer(FI_CALL_CREATEDEVICE, kind);
    uint32_t serial = 0;
    if (SUCCEEDED(result)) {
        auto *created = static_cast<DirectInputDevice *>(std::malloc(sizeof(DirectInputDevice)));
        if (created == nullptr) {
            result = E_OUTOFMEMORY;
        } else {
            created->serial = serial = g_state.nextDeviceSerial++;
            created->kind = kind;
            ++g_state.liveDevices[kind];
            *device = created;
        }
    }
    Log(FI_CALL_CREATEDEVICE, kind, serial, nullptr, 0, result);
    return result;
}

HRESULT SetDataFormat(DirectInputDevice *device, DataFormat format) {
    const HRESULT result = Answer(FI_CALL_SETDATAFORMAT, device->kind);
    Log(FI_CALL_SETDATAFORMAT, device->kind, device->serial, nullptr,
        static_cast<uint32_t>(KindOf(format)), result);
    return result;
}

HRESULT SetCooperativeLevel(DirectInputDevice *device, HWND window, uint32_t flags) {
    const HRESULT result = Answer(FI_CALL_SETCOOPERATIVELEVEL, device->kind);
    Log(FI_CALL_SETCOOPERATIVELEVEL, device->kind, device->serial, window, flags, result);
    return result;
}

HRESULT Acquire(DirectInputDevice *device) {
    const HRESULT result = Answer(FI_CALL_ACQUIRE, device->kind);
    Log(FI_CALL_ACQUIRE, device->kind, device->serial, nullptr, 0, result);
    return result;
}

HRESULT GetDeviceState(DirectInputDevice *device, uint32_t size, void *data) {
    HRESULT result = Answer(FI_CALL_GETDEVICESTATE, device->kind);
    if (SUCCEEDED(result)) {
        const HRESULT read = ReadInto(*device, size, data);
        if (FAILED(read)) {
            result = read;
        }
    }
    Log(FI_CALL_GETDEVICESTATE, device->kind, device->serial, nullptr, size, result);
    return result;
}

HRESULT Unacquire(DirectInputDevice *device) {
    const HRESULT result = Answer(FI_CALL_UNACQUIRE, device->kind);
    Log(FI_CALL_UNACQUIRE, device->kind, device->serial, nullptr, 0, result);
    return result;
}

void ReleaseDevice(DirectInputDevice *device) {
    const HRESULT result = Answer(FI_CALL_DEVICE_RELEASE, device->kind);
    Log(FI_CALL_DEVICE_RELEASE, device->kind, device->serial, nullptr, 0, result);
    --g_state.liveDevices[device->kind];
    std::free(device);
}

void ReadCounterFrequency(int64_t *frequency) { *frequency = g_state.frequency; }

void ReadCounter(int64_t *count) { *count = g_state.counter; }

void *AllocateObject(std::size_t size) noexcept {
    if (g_state.failAllocations > 0) {
        --g_state.failAllocations;
        return nullptr;
    }
    return std::malloc(size);
}

void FreeObject(void *memory) noexcept { std::free(memory); }

} // namespace frameinput::platform

namespace frameinput::platform::scripted {

void SetCounterFrequency(int64_t frequency) { g_state.frequency = frequency; }

void SetMouseMotion(const int32_t motion[3]) {
    std::memcpy(g_state.motion, motion, sizeof g_state.motion);
}

void AnswerNextInFrame(FiScriptedCall call, FiScriptedDevice device, HRESULT result) {
    Enqueue(QueuedAnswer{call, device, result, true});
}

void DropFrameAnswers() {
    size_t kept = 0;
    for (size_t index = 0; index < g_state.queueSize; ++index) {
        if (!g_state.queue[index].ofReplayFrame) {
            g_state.queue[kept++] = g_state.queue[index];
        }
    }
    g_state.queueSize = kept;
}

} // namespace frameinput::platform::scripted

extern "C" {

FRAMEINPUT_API int64_t FiScriptedGetCounter(void) { return g_state.counter; }

FRAMEINPUT_API void FiScriptedSetCounter(int64_t value) { g_state.counter = value; }

FRAMEINPUT_API void FiScriptedAdvanceCounter(int64_t counts) {
    g_state.counter = WrappingAdd(g_state.counter, counts);
}

FRAMEINPUT_API void FiScriptedAdvanceSeconds(double seconds) {
    const double counts = seconds * FI_SCRIPTED_COUNTER_FREQUENCY;
    // Beyond what a 64-bit count holds (or not a number) there is no such step to take.
    if (!(counts >= -0x1p63 && counts < 0x1p63)) {
        return;
    }
    FiScriptedAdvanceCounter(static_cast<int64_t>(std::llround(counts)));
}

FRAMEINPUT_API void FiScriptedSetResult(FiScriptedCall call, FiScriptedDevice device,
                                        HRESULT result) {
    if (!IsCall(call) || !IsDeviceKind(device)) {
        return;
    }
    if (IsObjectCall(call)) {
        g_state.results[call][FI_DEVICE_NONE] = result;
    } else if (device == FI_DEVICE_NONE) {
        g_state.results[call][FI_DEVICE_KEYBOARD] = result;
        g_state.results[call][FI_DEVICE_MOUSE] = result;
    } else {
        g_state.results[call][device] = result;
    }
}

FRAMEINPUT_API void FiScriptedAnswerNext(FiScriptedCall call, FiScriptedDevice device,
                                         HRESULT result) {
    Enqueue(QueuedAnswer{call, device, result, false});
}

FRAMEINPUT_API void FiScriptedSetKeyboard(const uint8_t keys[256]) {
    if (keys != nullptr) {
        std::memcpy(g_state.keys, keys, sizeof g_state.keys);
    }
}

FRAMEINPUT_API void FiScriptedSetKey(uint8_t code, uint8_t state) { g_state.keys[code] = state; }

FRAMEINPUT_API void FiScriptedSetMouseButtons(const uint8_t buttons[4]) {
    if (buttons != nullptr) {
        std::memcpy(g_state.buttons, buttons, sizeof g_state.buttons);
    }
}

FRAMEINPUT_API void FiScriptedSetMouseButton(int button, uint8_t state) {
    if (button >= 0 && button < 4) {
        g_state.buttons[button] = state;
    }
}

FRAMEINPUT_API void FiScriptedMoveMouse(int32_t dx, int32_t dy, int32_t dz) {
    g_state.motion[0] = WrappingAdd32(g_state.motion[0], dx);
    g_state.motion[1] = WrappingAdd32(g_state.motion[1], dy);
    g_state.motion[2] = WrappingAdd32(g_state.motion[2], dz);
}

FRAMEINPUT_API void FiScriptedFailAllocations(int count) {
    g_state.failAllocations = count > 0 ? count : 0;
}

FRAMEINPUT_API size_t FiScriptedLogSize(void) { return g_state.logSize; }

FRAMEINPUT_API int FiScriptedLogAt(size_t index, FiScriptedRecord *record) {
    if (index >= g_state.logSize || record == nullptr) {
        return 0;
    }
    *record = g_log[index];
    return 1;
}

FRAMEINPUT_API void FiScriptedClearLog(void) {
    g_state.logSize = 0;
    g_state.logDropped = 0;
}

FRAMEINPUT_API size_t FiScriptedLogDropped(void) { return g_state.logDropped; }

FRAMEINPUT_API int FiScriptedLiveDirectInputs(void) { return g_state.liveDirectInputs; }

FRAMEINPUT_API int FiScriptedLiveDevices(FiScriptedDevice kind) {
    if (kind == FI_DEVICE_NONE) {
        return g_state.liveDevices[FI_DEVICE_KEYBOARD] + g_state.liveDevices[FI_DEVICE_MOUSE];
    }
    return IsDeviceKind(kind) ? g_state.liveDevices[kind] : 0;
}

FRAMEINPUT_API void FiScriptedReset(void) {
    std::memset(g_state.results, 0, sizeof g_state.results);
    g_state.queueSize = 0;
    std::memset(g_state.keys, 0, sizeof g_state.keys);
    std::memset(g_state.buttons, 0, sizeof g_state.buttons);
    std::memset(g_state.motion, 0, sizeof g_state.motion);
    g_state.failAllocations = 0;
    FiScriptedClearLog();
}

} // extern "C"
