// DirectInput's device calls, answered from the events of a window system.
//
// Everything DirectInput decides lives here: which cooperative levels are valid, when a device is
// acquired, lost or not acquired, what each call answers, and the state a read returns: keys and
// buttons latched down once when they were pressed and released again between two reads, motion
// summed exactly with its fraction carried. The window system behind it only delivers events.
#include "platform/emulated/emulated_directinput.h"

#include <cstring>
#include <new>

namespace frameinput::platform {

namespace {

using emulated::Acquisition;
using emulated::CDeviceHub;
using emulated::Happening;
using emulated::IStateSeed;
using emulated::IWindowSystem;
using emulated::kNoWindow;
using emulated::OpenFailure;
using emulated::WindowHandle;

constexpr uint8_t kDown = 0x80;

bool IsKeyboard(const DirectInputDevice &device) {
    return device.kind == DeviceIdentifier::SysKeyboard;
}

// Whether an event with `serial` came at or after `seed`, across the wrap of the 32-bit count.
bool IsAtOrAfter(uint32_t serial, uint32_t seed) {
    return static_cast<int32_t>(serial - seed) >= 0;
}

bool IsAcquired(const DirectInputDevice &device) {
    return device.acquisition != Acquisition::NotAcquired;
}

// Neither while the seed is taken nor once lost.
bool TakesEvents(Acquisition state) {
    return state == Acquisition::Acquired || state == Acquisition::FocusAway;
}

bool TakesEventsOf(const DirectInputDevice &device, uint32_t serial) {
    return TakesEvents(device.acquisition) && IsAtOrAfter(serial, device.seedSerial);
}

bool IsValidLevel(uint32_t flags) {
    const uint32_t exclusivity = flags & (INPUT_LEVEL_EXCLUSIVE | INPUT_LEVEL_NONEXCLUSIVE);
    const uint32_t activity = flags & (INPUT_LEVEL_FOREGROUND | INPUT_LEVEL_BACKGROUND);
    return (exclusivity == INPUT_LEVEL_EXCLUSIVE || exclusivity == INPUT_LEVEL_NONEXCLUSIVE) &&
           (activity == INPUT_LEVEL_FOREGROUND || activity == INPUT_LEVEL_BACKGROUND);
}

// Only a non-exclusive background device may do without a window.
bool AllowsNoWindow(uint32_t flags) {
    return (flags & ~INPUT_LEVEL_NOWINKEY) == (INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_BACKGROUND);
}

void ClearState(DirectInputDevice &device) {
    std::memset(device.keysDown, 0, sizeof device.keysDown);
    std::memset(device.keysPressed, 0, sizeof device.keysPressed);
    device.anyKeyPressed = false;
    std::memset(device.motion, 0, sizeof device.motion);
    device.wheel = 0;
    std::memset(device.buttonsDown, 0, sizeof device.buttonsDown);
    std::memset(device.buttonsPressed, 0, sizeof device.buttonsPressed);
}

class CDeviceSeed final : public IStateSeed {
public:
    explicit CDeviceSeed(DirectInputDevice &device) : m_device(device) {}

    void KeyDown(uint8_t keyCode) override { m_device.keysDown[keyCode] = kDown; }

    void ButtonDown(int button) override {
        if (button >= 0 && button < emulated::kMouseButtons) {
            m_device.buttonsDown[button] = kDown;
        }
    }

private:
    DirectInputDevice &m_device;
};

// The one place where an acquisition changes. A loss stays until the acquisition ends, and a
// loss that comes while the seed is taken outlasts the seed.
void Advance(DirectInputDevice &device, Happening happening) {
    const Acquisition now = device.acquisition;
    switch (happening) {
    case Happening::Begun:
        device.acquisition = Acquisition::Seeding;
        break;
    case Happening::Seeded:
        if (now == Acquisition::Seeding) {
            device.acquisition = Acquisition::Acquired;
        }
        break;
    case Happening::FocusLeft:
    case Happening::FocusCame:
        if (TakesEvents(now)) {
            device.acquisition =
                happening == Happening::FocusLeft ? Acquisition::FocusAway : Acquisition::Acquired;
        }
        break;
    case Happening::ReadDone:
        // Judged on where focus ended: a keyboard grab on the focused window itself moves focus
        // out and back in a row.
        if (now == Acquisition::FocusAway && (device.flags & INPUT_LEVEL_FOREGROUND) != 0) {
            device.acquisition = Acquisition::Lost;
        }
        break;
    case Happening::WindowDestroyed:
    case Happening::ConnectionBroken:
        if (now != Acquisition::NotAcquired) {
            device.acquisition = Acquisition::Lost;
        }
        break;
    case Happening::Ended:
        device.acquisition = Acquisition::NotAcquired;
        break;
    }
}

// The state as it stands now; events from before it are left out from then on.
void SeedState(DirectInputDevice &device) {
    ClearState(device);
    CDeviceSeed seed(device);
    device.seedSerial = device.hub->System().Seed(device.kind, seed);
    Advance(device, Happening::Seeded);
}

// Gives back what Acquire took: the grab, the selections. Nothing is asked of a broken window
// system.
void EndAcquisition(DirectInputDevice &device) {
    CDeviceHub &hub = *device.hub;
    Advance(device, Happening::Ended);
    ClearState(device);
    const bool broken = hub.Broken();
    hub.GiveBackGrab(device);
    if (broken) {
        return;
    }
    hub.UpdateSelections(device);
    // So that another client's grab right after Unacquire succeeds.
    hub.System().Synchronize();
}

void WriteKeyboard(DirectInputDevice &device, uint8_t *keys) {
    if (!device.anyKeyPressed) {
        std::memcpy(keys, device.keysDown, kKeyboardStateSize);
        return;
    }
    for (uint32_t code = 0; code < kKeyboardStateSize; ++code) {
        keys[code] = device.keysDown[code] | device.keysPressed[code];
    }
    std::memset(device.keysPressed, 0, sizeof device.keysPressed);
    device.anyKeyPressed = false;
}

void WriteMouse(DirectInputDevice &device, MouseState *state) {
    for (int axis = 0; axis < 2; ++axis) {
        // Whole units out; the fraction stays for the next read.
        const int64_t whole = device.motion[axis] >> emulated::kFixedPointShift;
        device.motion[axis] -=
            static_cast<int64_t>(static_cast<uint64_t>(whole) << emulated::kFixedPointShift);
        (axis == 0 ? state->x : state->y) = static_cast<int32_t>(whole);
    }
    state->z = device.wheel;
    device.wheel = 0;
    for (int index = 0; index < emulated::kMouseButtons; ++index) {
        state->buttons[index] = device.buttonsDown[index] | device.buttonsPressed[index];
    }
    std::memset(device.buttonsPressed, 0, sizeof device.buttonsPressed);
}

} // namespace

namespace emulated {

HRESULT CDeviceHub::Open(HINSTANCE instance) {
    OpenFailure failure = OpenFailure::NoDisplay;
    m_system = OpenWindowSystem(instance, *this, &failure);
    if (m_system != nullptr) {
        return S_OK;
    }
    switch (failure) {
    case OpenFailure::NotSupported:
        return INPUT_DIERR_UNSUPPORTED;
    case OpenFailure::BadHandle:
        return INPUT_E_HANDLE;
    case OpenFailure::OutOfMemory:
        return E_OUTOFMEMORY;
    case OpenFailure::NoDisplay:
    default:
        return INPUT_DIERR_NOTINITIALIZED;
    }
}

void CDeviceHub::Release() {
    if (--m_references != 0) {
        return;
    }
    delete m_system;
    delete this;
}

bool CDeviceHub::Broken() {
    if (!m_broken && m_system->Broken()) {
        m_broken = true;
        for (DirectInputDevice *device = m_devices; device != nullptr; device = device->next) {
            Advance(*device, Happening::ConnectionBroken);
        }
    }
    return m_broken;
}

void CDeviceHub::Attach(DirectInputDevice *device) {
    device->next = m_devices;
    m_devices = device;
    AddReference();
}

void CDeviceHub::Detach(DirectInputDevice *device) {
    for (DirectInputDevice **link = &m_devices; *link != nullptr; link = &(*link)->next) {
        if (*link == device) {
            *link = device->next;
            break;
        }
    }
    device->next = nullptr;
    Release();
}

// The window system is asked once a read whether it broke, after the read: one that broke since
// the previous look reports nothing, and that look finds it.
void CDeviceHub::Drain() {
    if (m_broken) {
        return;
    }
    m_system->ReadEvents();
    for (DirectInputDevice *device = m_devices; device != nullptr; device = device->next) {
        Advance(*device, Happening::ReadDone);
    }
    Broken();
}

void CDeviceHub::UpdateSelections(const DirectInputDevice &changed) {
    bool keyboard = false;
    bool mouse = false;
    bool watchWindow = false;
    for (const DirectInputDevice *device = m_devices; device != nullptr; device = device->next) {
        if (!IsAcquired(*device)) {
            continue;
        }
        (IsKeyboard(*device) ? keyboard : mouse) = true;
        watchWindow = watchWindow || device->window == changed.window;
    }
    m_system->SelectInput(keyboard, mouse);
    if (changed.window != kNoWindow && !changed.windowDestroyed) {
        m_system->WatchWindow(changed.window, watchWindow);
    }
}

bool CDeviceHub::TakeGrab(DirectInputDevice &device) {
    if (!m_system->Grab(device.kind, device.window)) {
        return false;
    }
    device.holdsGrab = true;
    ++m_grabHolders[IsKeyboard(device) ? 0 : 1];
    return true;
}

void CDeviceHub::GiveBackGrab(DirectInputDevice &device) {
    if (!device.holdsGrab) {
        return;
    }
    device.holdsGrab = false;
    if (--m_grabHolders[IsKeyboard(device) ? 0 : 1] == 0 && !m_broken) {
        m_system->Ungrab(device.kind);
    }
}

void CDeviceHub::KeyChanged(uint8_t code, bool down, uint32_t serial) {
    for (DirectInputDevice *device = m_devices; device != nullptr; device = device->next) {
        if (IsKeyboard(*device) && TakesEventsOf(*device, serial)) {
            device->keysDown[code] = down ? kDown : 0;
            if (down) {
                device->keysPressed[code] = kDown;
                device->anyKeyPressed = true;
            }
        }
    }
}

void CDeviceHub::ButtonChanged(int button, bool down, uint32_t serial) {
    if (button < 0 || button >= kMouseButtons) {
        return;
    }
    for (DirectInputDevice *device = m_devices; device != nullptr; device = device->next) {
        if (!IsKeyboard(*device) && TakesEventsOf(*device, serial)) {
            device->buttonsDown[button] = down ? kDown : 0;
            if (down) {
                device->buttonsPressed[button] = kDown;
            }
        }
    }
}

void CDeviceHub::MouseMoved(FixedPoint dx, FixedPoint dy, uint32_t serial) {
    for (DirectInputDevice *device = m_devices; device != nullptr; device = device->next) {
        if (!IsKeyboard(*device) && TakesEventsOf(*device, serial)) {
            // Summed as unsigned: a sum past the 64-bit range wraps instead of being undefined.
            device->motion[0] = static_cast<FixedPoint>(static_cast<uint64_t>(device->motion[0]) +
                                                        static_cast<uint64_t>(dx));
            device->motion[1] = static_cast<FixedPoint>(static_cast<uint64_t>(device->motion[1]) +
                                                        static_cast<uint64_t>(dy));
        }
    }
}

void CDeviceHub::WheelTurned(int32_t amount, uint32_t serial) {
    for (DirectInputDevice *device = m_devices; device != nullptr; device = device->next) {
        if (!IsKeyboard(*device) && TakesEventsOf(*device, serial)) {
            device->wheel = static_cast<int32_t>(static_cast<uint32_t>(device->wheel) +
                                                 static_cast<uint32_t>(amount));
        }
    }
}

void CDeviceHub::FocusChanged(WindowHandle window, bool focused, uint32_t serial) {
    for (DirectInputDevice *device = m_devices; device != nullptr; device = device->next) {
        if (device->window == window && TakesEventsOf(*device, serial)) {
            Advance(*device, focused ? Happening::FocusCame : Happening::FocusLeft);
        }
    }
}

void CDeviceHub::WindowDestroyed(WindowHandle window) {
    for (DirectInputDevice *device = m_devices; device != nullptr; device = device->next) {
        if (device->window == window) {
            device->windowDestroyed = true;
            Advance(*device, Happening::WindowDestroyed);
        }
    }
}

HRESULT DirectInput8Create(HINSTANCE instance, uint32_t version, InterfaceIdentifier,
                           DirectInput **directInput, void *outer) {
    if (directInput == nullptr) {
        return INPUT_DIERR_INVALIDPARAM;
    }
    *directInput = nullptr;
    if (outer != nullptr) {
        return INPUT_DIERR_NOAGGREGATION;
    }
    if (version != kDirectInputVersion) {
        return version < kDirectInputVersion ? INPUT_DIERR_OLDDIRECTINPUTVERSION
                                             : INPUT_DIERR_BETADIRECTINPUTVERSION;
    }
    auto *created = new (std::nothrow) DirectInput();
    if (created == nullptr) {
        return E_OUTOFMEMORY;
    }
    created->hub = new (std::nothrow) CDeviceHub();
    if (created->hub == nullptr) {
        delete created;
        return E_OUTOFMEMORY;
    }
    const HRESULT opened = created->hub->Open(instance);
    if (FAILED(opened)) {
        created->hub->Release();
        delete created;
        return opened;
    }
    *directInput = created;
    return S_OK;
}

void ReleaseDirectInput(DirectInput *directInput) {
    directInput->hub->Release();
    delete directInput;
}

HRESULT CreateDevice(DirectInput *directInput, DeviceIdentifier identifier,
                     DirectInputDevice **device, void *outer) {
    if (device == nullptr) {
        return INPUT_DIERR_INVALIDPARAM;
    }
    *device = nullptr;
    if (outer != nullptr) {
        return INPUT_DIERR_NOAGGREGATION;
    }
    auto *created = new (std::nothrow) DirectInputDevice();
    if (created == nullptr) {
        return E_OUTOFMEMORY;
    }
    created->kind = identifier;
    created->flags = INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_BACKGROUND;
    created->window = kNoWindow;
    created->hub = directInput->hub;
    created->hub->Attach(created);
    *device = created;
    return S_OK;
}

HRESULT SetDataFormat(DirectInputDevice *device, DataFormat format) {
    if (IsAcquired(*device)) {
        return INPUT_DIERR_ACQUIRED;
    }
    if ((format == DataFormat::Keyboard) != IsKeyboard(*device)) {
        return INPUT_DIERR_INVALIDPARAM;
    }
    device->formatSet = true;
    return S_OK;
}

HRESULT SetCooperativeLevel(DirectInputDevice *device, HWND window, uint32_t flags) {
    if (!IsValidLevel(flags)) {
        return INPUT_DIERR_INVALIDPARAM;
    }
    if ((flags & INPUT_LEVEL_EXCLUSIVE) != 0 && (flags & INPUT_LEVEL_BACKGROUND) != 0) {
        return INPUT_DIERR_UNSUPPORTED; // refused for the system keyboard and mouse
    }
    CDeviceHub &hub = *device->hub;
    IWindowSystem &system = hub.System();
    const auto handle = reinterpret_cast<WindowHandle>(window);
    if (handle == kNoWindow ? !AllowsNoWindow(flags) : !system.IsWindowHandle(handle)) {
        return INPUT_E_HANDLE;
    }
    if (IsAcquired(*device)) {
        return INPUT_DIERR_ACQUIRED;
    }
    if (hub.Broken()) {
        return INPUT_DIERR_NOTINITIALIZED;
    }
    if (!system.SupportsLevel(device->kind, flags)) {
        return INPUT_DIERR_UNSUPPORTED;
    }
    if (handle != kNoWindow && !system.WindowExists(handle)) {
        return INPUT_E_HANDLE;
    }
    device->window = handle;
    device->windowDestroyed = false;
    device->flags = flags;
    return S_OK;
}

HRESULT Acquire(DirectInputDevice *device) {
    if (!device->formatSet) {
        return INPUT_DIERR_INVALIDPARAM;
    }
    if (IsAcquired(*device)) {
        return INPUT_S_FALSE;
    }
    CDeviceHub &hub = *device->hub;
    if (hub.Broken()) {
        return INPUT_DIERR_NOTINITIALIZED;
    }
    if (device->windowDestroyed) {
        return INPUT_E_HANDLE;
    }
    // Selected first, then seeded, then focus asked: every change after the seed is an event the
    // next read takes, a loss of focus included.
    Advance(*device, Happening::Begun);
    hub.UpdateSelections(*device);
    SeedState(*device);
    HRESULT result = S_OK;
    if (device->window != kNoWindow) {
        if ((device->flags & INPUT_LEVEL_FOREGROUND) != 0 &&
            !hub.System().HasFocus(device->window)) {
            result = INPUT_DIERR_OTHERAPPHASPRIO;
        } else if ((device->flags & INPUT_LEVEL_EXCLUSIVE) != 0 && !hub.TakeGrab(*device)) {
            result = INPUT_DIERR_OTHERAPPHASPRIO;
        }
    }
    if (hub.Broken()) {
        result = INPUT_DIERR_NOTINITIALIZED;
    }
    if (FAILED(result)) {
        EndAcquisition(*device);
    }
    return result;
}

HRESULT GetDeviceState(DirectInputDevice *device, uint32_t size, void *data) {
    const uint32_t expected = IsKeyboard(*device) ? kKeyboardStateSize : sizeof(MouseState);
    if (data == nullptr || size != expected) {
        return INPUT_DIERR_INVALIDPARAM;
    }
    if (!IsAcquired(*device)) {
        return INPUT_DIERR_NOTACQUIRED;
    }
    device->hub->Drain();
    if (device->acquisition == Acquisition::Lost) {
        EndAcquisition(*device);
        return INPUT_DIERR_INPUTLOST;
    }
    if (IsKeyboard(*device)) {
        WriteKeyboard(*device, static_cast<uint8_t *>(data));
    } else {
        MouseState state;
        WriteMouse(*device, &state);
        std::memcpy(data, &state, sizeof state);
    }
    return S_OK;
}

HRESULT Unacquire(DirectInputDevice *device) {
    if (!IsAcquired(*device)) {
        return INPUT_S_FALSE;
    }
    EndAcquisition(*device);
    return S_OK;
}

void ReleaseDevice(DirectInputDevice *device) {
    if (IsAcquired(*device)) {
        EndAcquisition(*device);
    }
    device->hub->Detach(device);
    delete device;
}

} // namespace emulated
} // namespace frameinput::platform
