// The scripted platform: every platform call answered by a deterministic stand-in.
//
// All state here is constant-initialised and has no destructor, so it is ready before the
// library's clocks are constructed at load and nothing of it runs at unload. Nothing allocates
// on the paths that Update takes, so the library's own allocation rules hold on this platform
// too.
//
// The stand-ins answer by one of two rules, chosen when their DirectInput object is made. With no
// rules they answer what the script says. With the platform's rules each stand-in holds an object
// of the emulated layer (emulated_directinput.cpp), the same layer the native Linux libraries
// stand on, and this file is the layer's window system: the scripted keys, buttons, motion, focus
// and windows reach it as a window system's events, so results, latches, acquisition and loss
// come from the layer itself. The machine's state is one for both: every control moves it and
// reports the change to the layer's connections.
#include <frameinput/scripted.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/emulated/emulated_directinput.h"
#include "platform/emulated/window_system.h"
#include "platform/platform.h"
#include "platform/scripted/scripted_internal.h"

namespace {

namespace emulated = frameinput::platform::emulated;
using emulated::WindowHandle;
using frameinput::platform::DirectInput;
using frameinput::platform::DirectInputDevice;

constexpr int kCallCount = FI_CALL_DIRECTINPUT_RELEASE + 1;
constexpr int kDeviceKindCount = FI_DEVICE_MOUSE + 1;
constexpr uint8_t kDown = 0x80;

// The stand-ins for DirectInput's own objects come from the C heap, not from AllocateObject:
// FiScriptedFailAllocations counts the library's objects only, so a host's test of a failed
// allocation fails the object it means and never a DirectInput call it did not script.
struct StandInDirectInput {
    uint32_t serial;
    DirectInput *layer; // the layer's object under the platform's rules, else null
};

struct StandInDevice {
    uint32_t serial;
    FiScriptedDevice kind;
    DirectInputDevice *layer; // the layer's device under the platform's rules, else null
    StandInDevice *next;      // every live stand-in device, for the taps
    // Taps since the previous successful read, which reports them down (with no rules only: the
    // layer latches its own).
    bool anyTapped;
    uint8_t tappedKeys[256];
    uint8_t tappedButtons[4];
};

// In this library the boundary's DirectInput types are the layer's objects, so a stand-in travels
// through the core under the boundary's name, opaque, and only this file reads it.
StandInDirectInput *StandIn(DirectInput *directInput) {
    return reinterpret_cast<StandInDirectInput *>(directInput);
}

StandInDevice *StandIn(DirectInputDevice *device) {
    return reinterpret_cast<StandInDevice *>(device);
}

struct QueuedAnswer {
    FiScriptedCall call;
    FiScriptedDevice device;
    HRESULT result;
    bool ofReplayFrame; // queued by a replay step, and dropped by the next if still unused
};

// A window the host named, and whether the script has destroyed it.
struct KnownWindow {
    WindowHandle handle;
    bool destroyed;
};

class CScriptedWindowSystem;

struct ScriptedState {
    int64_t counter = 0;
    int64_t frequency = FI_SCRIPTED_COUNTER_FREQUENCY;
    HRESULT results[kCallCount][kDeviceKindCount] = {};
    QueuedAnswer *queue = nullptr;
    size_t queueSize = 0;
    size_t queueCapacity = 0;
    uint8_t keys[256] = {};
    uint8_t buttons[4] = {};
    int32_t motion[3] = {};
    int failAllocations = 0;
    size_t logSize = 0;
    size_t logDropped = 0;
    uint32_t nextObjectSerial = 1;
    uint32_t nextDeviceSerial = 1;
    int liveDirectInputs = 0;
    int liveDevices[kDeviceKindCount] = {};
    StandInDevice *devices = nullptr;
    FiScriptedRules rules = FI_SCRIPTED_RULES_NONE; // for the DirectInput objects made from now on
    int insideLayer = 0; // calls into the layer under way: its allocations are never failed
    // The machine as the layer's window systems show it.
    CScriptedWindowSystem *connections = nullptr;
    uint32_t nextSerial = 1;
    bool focusEverywhere = true;                // until the script moves focus, every window has it
    WindowHandle focused = emulated::kNoWindow; // otherwise this one, or none
    KnownWindow *windows = nullptr;
    size_t windowCount = 0;
    size_t windowCapacity = 0;
    CScriptedWindowSystem *grabs[2] = {}; // the holder of the keyboard's and the mouse's grab
};

// Every initialiser above is constant, so this is initialised before any constructor runs.
ScriptedState g_state;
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

// Grows a C-heap array to hold one more; false when no memory is left for it.
template <class Item> bool MakeRoom(Item *&items, size_t count, size_t &capacity) {
    if (count < capacity) {
        return true;
    }
    const size_t grown = capacity == 0 ? 16 : capacity * 2;
    void *memory = std::realloc(items, grown * sizeof(Item));
    if (memory == nullptr) {
        return false;
    }
    items = static_cast<Item *>(memory);
    capacity = grown;
    return true;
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
    if (MakeRoom(g_state.queue, g_state.queueSize, g_state.queueCapacity)) {
        g_state.queue[g_state.queueSize++] = answer;
    }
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

// While the layer runs, its own objects (and this file's window systems) take object memory that
// no scripted allocation failure is meant for.
class CInsideLayer {
public:
    CInsideLayer() { ++g_state.insideLayer; }
    ~CInsideLayer() { --g_state.insideLayer; }
    CInsideLayer(const CInsideLayer &) = delete;
    CInsideLayer &operator=(const CInsideLayer &) = delete;
};

// Under the platform's rules only a failure is forced: it stands for the platform's own failure
// of the call, which then never reaches the layer. Anything else lets the layer answer.
template <class LayerCall> HRESULT AnswerThrough(HRESULT forced, bool rules, LayerCall call) {
    if (!rules || FAILED(forced)) {
        return forced;
    }
    CInsideLayer inside;
    return call();
}

// The whole read, or nothing: a read of the wrong size for its device is refused as DirectInput
// refuses it.
HRESULT ReadInto(StandInDevice &device, uint32_t size, void *data) {
    if (device.kind == FI_DEVICE_KEYBOARD) {
        if (size != frameinput::platform::kKeyboardStateSize || data == nullptr) {
            return INPUT_DIERR_INVALIDPARAM;
        }
        uint8_t keys[256];
        std::memcpy(keys, g_state.keys, sizeof keys);
        if (device.anyTapped) {
            for (int code = 0; code < 256; ++code) {
                keys[code] |= device.tappedKeys[code];
            }
        }
        std::memcpy(data, keys, sizeof keys);
    } else {
        if (size != sizeof(frameinput::platform::MouseState) || data == nullptr) {
            return INPUT_DIERR_INVALIDPARAM;
        }
        frameinput::platform::MouseState state;
        state.x = g_state.motion[0];
        state.y = g_state.motion[1];
        state.z = g_state.motion[2];
        for (int button = 0; button < 4; ++button) {
            state.buttons[button] = g_state.buttons[button] | device.tappedButtons[button];
        }
        std::memcpy(data, &state, sizeof state);
        std::memset(g_state.motion, 0, sizeof g_state.motion);
    }
    if (device.anyTapped) {
        std::memset(device.tappedKeys, 0, sizeof device.tappedKeys);
        std::memset(device.tappedButtons, 0, sizeof device.tappedButtons);
        device.anyTapped = false;
    }
    return S_OK;
}

// One change of the machine, as a window system sends it.
struct MachineEvent {
    enum class Kind : uint8_t { Key, Button, Motion, Wheel, Focus, Destroyed };
    Kind kind;
    bool down; // a key or button went down; focus came
    uint8_t key;
    int button;
    int32_t amount[2]; // motion x and y, or the wheel in the first
    WindowHandle window;
    uint32_t serial;
};

// One connection the layer opened. What the machine does while the connection has selected it
// waits here, as on a server's socket, for the layer's next read.
class CScriptedWindowSystem final : public emulated::IWindowSystem {
public:
    explicit CScriptedWindowSystem(emulated::IEventSink &sink) : m_sink(sink) {
        m_next = g_state.connections;
        g_state.connections = this;
    }

    ~CScriptedWindowSystem() override {
        for (CScriptedWindowSystem *&holder : g_state.grabs) {
            if (holder == this) {
                holder = nullptr;
            }
        }
        for (CScriptedWindowSystem **link = &g_state.connections; *link != nullptr;
             link = &(*link)->m_next) {
            if (*link == this) {
                *link = m_next;
                break;
            }
        }
        std::free(m_events);
    }

    CScriptedWindowSystem *Next() const { return m_next; }

    // Outside Update only: this is where the waiting events grow.
    void Send(const MachineEvent &event) {
        if (Wants(event.kind) && MakeRoom(m_events, m_eventCount, m_eventCapacity)) {
            m_events[m_eventCount++] = event;
        }
    }

    bool Broken() override { return false; }

    void ReadEvents() override {
        // The sink never calls back into this window system, so the list holds still.
        for (size_t index = 0; index < m_eventCount; ++index) {
            Deliver(m_events[index]);
        }
        m_eventCount = 0;
    }

    bool IsWindowHandle(WindowHandle window) override { return window != emulated::kNoWindow; }
    bool WindowExists(WindowHandle window) override;
    bool HasFocus(WindowHandle window) override;

    void SelectInput(bool keyboard, bool mouse) override {
        m_keyboardSelected = keyboard;
        m_mouseSelected = mouse;
    }

    // Focus and destruction are sent for every window the host named; the layer keeps those of
    // its devices' windows.
    void WatchWindow(WindowHandle, bool) override {}

    uint32_t Seed(frameinput::platform::DeviceIdentifier kind,
                  emulated::IStateSeed &seed) override {
        if (kind == frameinput::platform::DeviceIdentifier::SysKeyboard) {
            for (int code = 1; code < 256; ++code) {
                if ((g_state.keys[code] & kDown) != 0) {
                    seed.KeyDown(static_cast<uint8_t>(code));
                }
            }
        } else {
            for (int button = 0; button < emulated::kMouseButtons; ++button) {
                if ((g_state.buttons[button] & kDown) != 0) {
                    seed.ButtonDown(button);
                }
            }
        }
        return g_state.nextSerial;
    }

    // A grab is one connection's at a time, as a server's is one client's.
    bool Grab(frameinput::platform::DeviceIdentifier kind, WindowHandle) override {
        CScriptedWindowSystem *&holder = g_state.grabs[GrabIndex(kind)];
        if (holder != nullptr && holder != this) {
            return false;
        }
        holder = this;
        return true;
    }

    void Ungrab(frameinput::platform::DeviceIdentifier kind) override {
        CScriptedWindowSystem *&holder = g_state.grabs[GrabIndex(kind)];
        if (holder == this) {
            holder = nullptr;
        }
    }

    void Synchronize() override {}

private:
    // As a server sends only what a client selected: input for the acquired kinds, focus while
    // anything is acquired. A destruction matters to devices that are not acquired too.
    bool Wants(MachineEvent::Kind kind) const {
        switch (kind) {
        case MachineEvent::Kind::Key:
            return m_keyboardSelected;
        case MachineEvent::Kind::Button:
        case MachineEvent::Kind::Motion:
        case MachineEvent::Kind::Wheel:
            return m_mouseSelected;
        case MachineEvent::Kind::Focus:
            return m_keyboardSelected || m_mouseSelected;
        case MachineEvent::Kind::Destroyed:
            break;
        }
        return true;
    }

    static int GrabIndex(frameinput::platform::DeviceIdentifier kind) {
        return kind == frameinput::platform::DeviceIdentifier::SysKeyboard ? 0 : 1;
    }

    void Deliver(const MachineEvent &event) {
        switch (event.kind) {
        case MachineEvent::Kind::Key:
            m_sink.KeyChanged(event.key, event.down, event.serial);
            break;
        case MachineEvent::Kind::Button:
            m_sink.ButtonChanged(event.button, event.down, event.serial);
            break;
        case MachineEvent::Kind::Motion:
            m_sink.MouseMoved(ToFixedPoint(event.amount[0]), ToFixedPoint(event.amount[1]),
                              event.serial);
            break;
        case MachineEvent::Kind::Wheel:
            m_sink.WheelTurned(event.amount[0], event.serial);
            break;
        case MachineEvent::Kind::Focus:
            m_sink.FocusChanged(event.window, event.down, event.serial);
            break;
        case MachineEvent::Kind::Destroyed:
            m_sink.WindowDestroyed(event.window);
            break;
        }
    }

    static emulated::FixedPoint ToFixedPoint(int32_t units) {
        return static_cast<emulated::FixedPoint>(units) *
               (int64_t{1} << emulated::kFixedPointShift);
    }

    emulated::IEventSink &m_sink;
    CScriptedWindowSystem *m_next = nullptr;
    MachineEvent *m_events = nullptr;
    size_t m_eventCount = 0;
    size_t m_eventCapacity = 0;
    bool m_keyboardSelected = false;
    bool m_mouseSelected = false;
};

KnownWindow *FindWindow(WindowHandle window) {
    for (size_t index = 0; index < g_state.windowCount; ++index) {
        if (g_state.windows[index].handle == window) {
            return &g_state.windows[index];
        }
    }
    return nullptr;
}

// Null when no memory is left to remember it.
KnownWindow *RememberWindow(WindowHandle window) {
    if (KnownWindow *known = FindWindow(window)) {
        return known;
    }
    if (!MakeRoom(g_state.windows, g_state.windowCount, g_state.windowCapacity)) {
        return nullptr;
    }
    g_state.windows[g_state.windowCount] = KnownWindow{window, false};
    return &g_state.windows[g_state.windowCount++];
}

bool CScriptedWindowSystem::WindowExists(WindowHandle window) {
    const KnownWindow *known = FindWindow(window);
    return known == nullptr || !known->destroyed;
}

bool CScriptedWindowSystem::HasFocus(WindowHandle window) {
    return WindowExists(window) && (g_state.focusEverywhere || g_state.focused == window);
}

void SendToAll(MachineEvent event) {
    event.serial = g_state.nextSerial++;
    for (CScriptedWindowSystem *connection = g_state.connections; connection != nullptr;
         connection = connection->Next()) {
        connection->Send(event);
    }
}

void SendKey(uint8_t code, bool down) {
    // DirectInput has no key 0, so the layer never hears of one.
    if (code != 0) {
        SendToAll(MachineEvent{MachineEvent::Kind::Key, down, code, 0, {}, emulated::kNoWindow, 0});
    }
}

void SendButton(int button, bool down) {
    SendToAll(
        MachineEvent{MachineEvent::Kind::Button, down, 0, button, {}, emulated::kNoWindow, 0});
}

void SetKeyState(uint8_t code, uint8_t state) {
    const uint8_t was = g_state.keys[code];
    g_state.keys[code] = state;
    if (((was ^ state) & kDown) != 0) {
        SendKey(code, (state & kDown) != 0);
    }
}

void SetButtonState(int button, uint8_t state) {
    const uint8_t was = g_state.buttons[button];
    g_state.buttons[button] = state;
    if (((was ^ state) & kDown) != 0) {
        SendButton(button, (state & kDown) != 0);
    }
}

void SendMotion(const int32_t motion[3]) {
    if (motion[0] != 0 || motion[1] != 0) {
        SendToAll(MachineEvent{MachineEvent::Kind::Motion,
                               false,
                               0,
                               0,
                               {motion[0], motion[1]},
                               emulated::kNoWindow,
                               0});
    }
    if (motion[2] != 0) {
        SendToAll(MachineEvent{
            MachineEvent::Kind::Wheel, false, 0, 0, {motion[2], 0}, emulated::kNoWindow, 0});
    }
}

// With no rules, a tap waits in every device of its kind for that device's next successful read.
template <class Mark> void MarkTap(FiScriptedDevice kind, Mark mark) {
    for (StandInDevice *device = g_state.devices; device != nullptr; device = device->next) {
        if (device->kind == kind && device->layer == nullptr) {
            mark(*device);
            device->anyTapped = true;
        }
    }
}

bool HasFocusNow(const KnownWindow &window) {
    return !window.destroyed && (g_state.focusEverywhere || g_state.focused == window.handle);
}

// Moves focus and tells every window whose focus changed.
void MoveFocus(bool everywhere, WindowHandle window) {
    if (window != emulated::kNoWindow) {
        RememberWindow(window);
    }
    for (size_t index = 0; index < g_state.windowCount; ++index) {
        const KnownWindow &known = g_state.windows[index];
        const bool had = HasFocusNow(known);
        const bool has = !known.destroyed && (everywhere || window == known.handle);
        if (had != has) {
            SendToAll(MachineEvent{MachineEvent::Kind::Focus, has, 0, 0, {}, known.handle, 0});
        }
    }
    g_state.focusEverywhere = everywhere;
    g_state.focused = everywhere ? emulated::kNoWindow : window;
}

} // namespace

namespace frameinput::platform {

HRESULT DirectInput8Create(HINSTANCE instance, uint32_t version, InterfaceIdentifier interfaceId,
                           DirectInput **directInput, void *outer) {
    HRESULT result = Answer(FI_CALL_DIRECTINPUT8CREATE, FI_DEVICE_NONE);
    uint32_t serial = 0;
    if (SUCCEEDED(result)) {
        auto *created = static_cast<StandInDirectInput *>(std::malloc(sizeof(StandInDirectInput)));
        if (created == nullptr) {
            result = E_OUTOFMEMORY;
        } else {
            created->layer = nullptr;
            const bool rules = g_state.rules == FI_SCRIPTED_RULES_PLATFORM;
            result = AnswerThrough(result, rules, [&] {
                return emulated::DirectInput8Create(instance, version, interfaceId, &created->layer,
                                                    outer);
            });
            if (FAILED(result)) {
                std::free(created);
            } else {
                created->serial = serial = g_state.nextObjectSerial++;
                ++g_state.liveDirectInputs;
                *directInput = reinterpret_cast<DirectInput *>(created);
            }
        }
    }
    Log(FI_CALL_DIRECTINPUT8CREATE, FI_DEVICE_NONE, serial, instance, version, result);
    return result;
}

void ReleaseDirectInput(DirectInput *directInput) {
    StandInDirectInput *standIn = StandIn(directInput);
    const HRESULT result = Answer(FI_CALL_DIRECTINPUT_RELEASE, FI_DEVICE_NONE);
    if (standIn->layer != nullptr) {
        CInsideLayer inside;
        emulated::ReleaseDirectInput(standIn->layer);
    }
    Log(FI_CALL_DIRECTINPUT_RELEASE, FI_DEVICE_NONE, standIn->serial, nullptr, 0, result);
    --g_state.liveDirectInputs;
    std::free(standIn);
}

HRESULT CreateDevice(DirectInput *directInput, DeviceIdentifier identifier,
                     DirectInputDevice **device, void *outer) {
    StandInDirectInput *owner = StandIn(directInput);
    const FiScriptedDevice kind = KindOf(identifier);
    HRESULT result = Answer(FI_CALL_CREATEDEVICE, kind);
    uint32_t serial = 0;
    if (SUCCEEDED(result)) {
        auto *created = static_cast<StandInDevice *>(std::calloc(1, sizeof(StandInDevice)));
        if (created == nullptr) {
            result = E_OUTOFMEMORY;
        } else {
            result = AnswerThrough(result, owner->layer != nullptr, [&] {
                return emulated::CreateDevice(owner->layer, identifier, &created->layer, outer);
            });
            if (FAILED(result)) {
                std::free(created);
            } else {
                created->serial = serial = g_state.nextDeviceSerial++;
                created->kind = kind;
                created->next = g_state.devices;
                g_state.devices = created;
                ++g_state.liveDevices[kind];
                *device = reinterpret_cast<DirectInputDevice *>(created);
            }
        }
    }
    Log(FI_CALL_CREATEDEVICE, kind, serial, nullptr, 0, result);
    return result;
}

HRESULT SetDataFormat(DirectInputDevice *device, DataFormat format) {
    StandInDevice *standIn = StandIn(device);
    const HRESULT result =
        AnswerThrough(Answer(FI_CALL_SETDATAFORMAT, standIn->kind), standIn->layer != nullptr,
                      [&] { return emulated::SetDataFormat(standIn->layer, format); });
    Log(FI_CALL_SETDATAFORMAT, standIn->kind, standIn->serial, nullptr,
        static_cast<uint32_t>(KindOf(format)), result);
    return result;
}

HRESULT SetCooperativeLevel(DirectInputDevice *device, HWND window, uint32_t flags) {
    StandInDevice *standIn = StandIn(device);
    const auto handle = reinterpret_cast<WindowHandle>(window);
    // Focus is told to the windows the host named; one that cannot be remembered hears none.
    if (standIn->layer != nullptr && handle != emulated::kNoWindow) {
        RememberWindow(handle);
    }
    const HRESULT result =
        AnswerThrough(Answer(FI_CALL_SETCOOPERATIVELEVEL, standIn->kind), standIn->layer != nullptr,
                      [&] { return emulated::SetCooperativeLevel(standIn->layer, window, flags); });
    Log(FI_CALL_SETCOOPERATIVELEVEL, standIn->kind, standIn->serial, window, flags, result);
    return result;
}

HRESULT Acquire(DirectInputDevice *device) {
    StandInDevice *standIn = StandIn(device);
    const HRESULT forced = Answer(FI_CALL_ACQUIRE, standIn->kind);
    // A forced failure leaves the device where the layer's own would: not acquired.
    if (FAILED(forced) && standIn->layer != nullptr) {
        CInsideLayer inside;
        emulated::Unacquire(standIn->layer);
    }
    const HRESULT result = AnswerThrough(forced, standIn->layer != nullptr,
                                         [&] { return emulated::Acquire(standIn->layer); });
    Log(FI_CALL_ACQUIRE, standIn->kind, standIn->serial, nullptr, 0, result);
    return result;
}

HRESULT GetDeviceState(DirectInputDevice *device, uint32_t size, void *data) {
    StandInDevice *standIn = StandIn(device);
    HRESULT result = Answer(FI_CALL_GETDEVICESTATE, standIn->kind);
    if (standIn->layer != nullptr) {
        // A forced loss ends the acquisition, as the layer's own report of a loss does.
        if (result == INPUT_DIERR_INPUTLOST || result == INPUT_DIERR_NOTACQUIRED) {
            CInsideLayer inside;
            emulated::Unacquire(standIn->layer);
        }
        result = AnswerThrough(
            result, true, [&] { return emulated::GetDeviceState(standIn->layer, size, data); });
    } else if (SUCCEEDED(result)) {
        const HRESULT read = ReadInto(*standIn, size, data);
        if (FAILED(read)) {
            result = read;
        }
    }
    Log(FI_CALL_GETDEVICESTATE, standIn->kind, standIn->serial, nullptr, size, result);
    return result;
}

HRESULT Unacquire(DirectInputDevice *device) {
    StandInDevice *standIn = StandIn(device);
    HRESULT result = Answer(FI_CALL_UNACQUIRE, standIn->kind);
    // DirectInput gives the device back whatever Unacquire answers.
    if (standIn->layer != nullptr) {
        CInsideLayer inside;
        const HRESULT given = emulated::Unacquire(standIn->layer);
        result = FAILED(result) ? result : given;
    }
    Log(FI_CALL_UNACQUIRE, standIn->kind, standIn->serial, nullptr, 0, result);
    return result;
}

void ReleaseDevice(DirectInputDevice *device) {
    StandInDevice *standIn = StandIn(device);
    const HRESULT result = Answer(FI_CALL_DEVICE_RELEASE, standIn->kind);
    if (standIn->layer != nullptr) {
        CInsideLayer inside;
        emulated::ReleaseDevice(standIn->layer);
    }
    Log(FI_CALL_DEVICE_RELEASE, standIn->kind, standIn->serial, nullptr, 0, result);
    for (StandInDevice **link = &g_state.devices; *link != nullptr; link = &(*link)->next) {
        if (*link == standIn) {
            *link = standIn->next;
            break;
        }
    }
    --g_state.liveDevices[standIn->kind];
    std::free(standIn);
}

void ReadCounterFrequency(int64_t *frequency) { *frequency = g_state.frequency; }

void ReadCounter(int64_t *count) { *count = g_state.counter; }

void *AllocateObject(std::size_t size) noexcept {
    if (g_state.failAllocations > 0 && g_state.insideLayer == 0) {
        --g_state.failAllocations;
        return nullptr;
    }
    return std::malloc(size);
}

void FreeObject(void *memory) noexcept { std::free(memory); }

namespace emulated {

IWindowSystem *OpenWindowSystem(HINSTANCE, IEventSink &sink, OpenFailure *failure) {
    IWindowSystem *system = new (std::nothrow) CScriptedWindowSystem(sink);
    if (system == nullptr) {
        *failure = OpenFailure::OutOfMemory;
    }
    return system;
}

} // namespace emulated

} // namespace frameinput::platform

namespace frameinput::platform::scripted {

void SetCounterFrequency(int64_t frequency) { g_state.frequency = frequency; }

void SetMouseMotion(const int32_t motion[3]) {
    std::memcpy(g_state.motion, motion, sizeof g_state.motion);
    // The layer's devices sum motion themselves: for them the frame's motion is a movement.
    SendMotion(motion);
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
        for (int code = 0; code < 256; ++code) {
            SetKeyState(static_cast<uint8_t>(code), keys[code]);
        }
    }
}

FRAMEINPUT_API void FiScriptedSetKey(uint8_t code, uint8_t state) { SetKeyState(code, state); }

FRAMEINPUT_API void FiScriptedSetMouseButtons(const uint8_t buttons[4]) {
    if (buttons != nullptr) {
        for (int button = 0; button < 4; ++button) {
            SetButtonState(button, buttons[button]);
        }
    }
}

FRAMEINPUT_API void FiScriptedSetMouseButton(int button, uint8_t state) {
    if (button >= 0 && button < 4) {
        SetButtonState(button, state);
    }
}

FRAMEINPUT_API void FiScriptedMoveMouse(int32_t dx, int32_t dy, int32_t dz) {
    g_state.motion[0] = WrappingAdd32(g_state.motion[0], dx);
    g_state.motion[1] = WrappingAdd32(g_state.motion[1], dy);
    g_state.motion[2] = WrappingAdd32(g_state.motion[2], dz);
    const int32_t motion[3] = {dx, dy, dz};
    SendMotion(motion);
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
    // Through the machine, so that the layer's devices see the keys and buttons go up too.
    for (int code = 0; code < 256; ++code) {
        SetKeyState(static_cast<uint8_t>(code), 0);
    }
    for (int button = 0; button < 4; ++button) {
        SetButtonState(button, 0);
    }
    std::memset(g_state.motion, 0, sizeof g_state.motion);
    for (StandInDevice *device = g_state.devices; device != nullptr; device = device->next) {
        std::memset(device->tappedKeys, 0, sizeof device->tappedKeys);
        std::memset(device->tappedButtons, 0, sizeof device->tappedButtons);
        device->anyTapped = false;
    }
    g_state.failAllocations = 0;
    g_state.rules = FI_SCRIPTED_RULES_NONE;
    for (size_t index = 0; index < g_state.windowCount; ++index) {
        g_state.windows[index].destroyed = false;
    }
    MoveFocus(true, emulated::kNoWindow);
    FiScriptedClearLog();
}

FRAMEINPUT_API void FiScriptedSetRules(FiScriptedRules rules) {
    if (rules == FI_SCRIPTED_RULES_NONE || rules == FI_SCRIPTED_RULES_PLATFORM) {
        g_state.rules = rules;
    }
}

FRAMEINPUT_API FiScriptedRules FiScriptedGetRules(void) { return g_state.rules; }

FRAMEINPUT_API void FiScriptedTapKey(uint8_t code) {
    MarkTap(FI_DEVICE_KEYBOARD, [code](StandInDevice &device) { device.tappedKeys[code] = kDown; });
    g_state.keys[code] = 0;
    SendKey(code, true);
    SendKey(code, false);
}

FRAMEINPUT_API void FiScriptedTapMouseButton(int button) {
    if (button < 0 || button >= 4) {
        return;
    }
    MarkTap(FI_DEVICE_MOUSE,
            [button](StandInDevice &device) { device.tappedButtons[button] = kDown; });
    g_state.buttons[button] = 0;
    SendButton(button, true);
    SendButton(button, false);
}

FRAMEINPUT_API void FiScriptedSetFocus(HWND window) {
    MoveFocus(false, reinterpret_cast<WindowHandle>(window));
}

FRAMEINPUT_API void FiScriptedSetWindowExists(HWND window, int exists) {
    const auto handle = reinterpret_cast<WindowHandle>(window);
    if (handle == emulated::kNoWindow) {
        return;
    }
    KnownWindow *known = RememberWindow(handle);
    if (known == nullptr || known->destroyed == (exists == 0)) {
        return;
    }
    known->destroyed = exists == 0;
    if (known->destroyed) {
        SendToAll(MachineEvent{MachineEvent::Kind::Destroyed, false, 0, 0, {}, handle, 0});
    }
}

} // extern "C"
