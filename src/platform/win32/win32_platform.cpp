// The Windows platform: the nine calls on DirectInput 8 itself, the performance counter and the
// process heap.
//
// The library's opaque DirectInput and DirectInputDevice are never defined: a pointer to one is
// the IDirectInput8A or IDirectInputDevice8A pointer itself, cast at this boundary.
#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0800
#endif
#include <windows.h>

#include <dinput.h>

#include <cstddef>

#include "platform/platform.h"

namespace frameinput::platform {

static_assert(DIRECTINPUT_VERSION == kDirectInputVersion, "the headers declare DirectInput 8");
static_assert(sizeof(MouseState) == sizeof(DIMOUSESTATE), "the mouse record is a DIMOUSESTATE");
static_assert(offsetof(MouseState, x) == offsetof(DIMOUSESTATE, lX) &&
                  offsetof(MouseState, y) == offsetof(DIMOUSESTATE, lY) &&
                  offsetof(MouseState, z) == offsetof(DIMOUSESTATE, lZ) &&
                  offsetof(MouseState, buttons) == offsetof(DIMOUSESTATE, rgbButtons),
              "the mouse record is laid out as DIMOUSESTATE");
static_assert(sizeof(DIMOUSESTATE::rgbButtons) == sizeof(MouseState::buttons), "four button bytes");

// The names the public header gives hosts without dinput.h are DirectInput's own values.
static_assert(INPUT_LEVEL_EXCLUSIVE == DISCL_EXCLUSIVE &&
                  INPUT_LEVEL_NONEXCLUSIVE == DISCL_NONEXCLUSIVE &&
                  INPUT_LEVEL_FOREGROUND == DISCL_FOREGROUND &&
                  INPUT_LEVEL_BACKGROUND == DISCL_BACKGROUND &&
                  INPUT_LEVEL_NOWINKEY == DISCL_NOWINKEY,
              "the cooperative levels are DirectInput's");
static_assert(INPUT_S_FALSE == DI_NOEFFECT && INPUT_E_HANDLE == E_HANDLE &&
                  INPUT_DIERR_OTHERAPPHASPRIO == DIERR_OTHERAPPHASPRIO &&
                  INPUT_DIERR_NOTACQUIRED == DIERR_NOTACQUIRED &&
                  INPUT_DIERR_NOTINITIALIZED == DIERR_NOTINITIALIZED &&
                  INPUT_DIERR_INPUTLOST == DIERR_INPUTLOST &&
                  INPUT_DIERR_INVALIDPARAM == DIERR_INVALIDPARAM &&
                  INPUT_DIERR_ACQUIRED == DIERR_ACQUIRED &&
                  INPUT_DIERR_UNSUPPORTED == DIERR_UNSUPPORTED &&
                  INPUT_DIERR_NOAGGREGATION == DIERR_NOAGGREGATION &&
                  INPUT_DIERR_OLDDIRECTINPUTVERSION == DIERR_OLDDIRECTINPUTVERSION &&
                  INPUT_DIERR_BETADIRECTINPUTVERSION == DIERR_BETADIRECTINPUTVERSION,
              "the results are DirectInput's");

namespace {

IDirectInput8A *AsReal(DirectInput *directInput) {
    return reinterpret_cast<IDirectInput8A *>(directInput);
}

IDirectInputDevice8A *AsReal(DirectInputDevice *device) {
    return reinterpret_cast<IDirectInputDevice8A *>(device);
}

const GUID &ToRealIdentifier(DeviceIdentifier identifier) {
    return identifier == DeviceIdentifier::SysKeyboard ? GUID_SysKeyboard : GUID_SysMouse;
}

const DIDATAFORMAT *ToRealFormat(DataFormat format) {
    return format == DataFormat::Keyboard ? &c_dfDIKeyboard : &c_dfDIMouse;
}

} // namespace

HRESULT DirectInput8Create(HINSTANCE instance, uint32_t version, InterfaceIdentifier,
                           DirectInput **directInput, void *outer) {
    // IDirectInput8A is the only interface the library asks for.
    void *created = nullptr;
    const HRESULT result = ::DirectInput8Create(instance, version, IID_IDirectInput8A, &created,
                                                static_cast<LPUNKNOWN>(outer));
    if (SUCCEEDED(result)) {
        *directInput = static_cast<DirectInput *>(created);
    }
    return result;
}

void ReleaseDirectInput(DirectInput *directInput) { AsReal(directInput)->Release(); }

HRESULT CreateDevice(DirectInput *directInput, DeviceIdentifier identifier,
                     DirectInputDevice **device, void *outer) {
    IDirectInputDevice8A *created = nullptr;
    const HRESULT result =
        AsReal(directInput)
            ->CreateDevice(ToRealIdentifier(identifier), &created, static_cast<LPUNKNOWN>(outer));
    if (SUCCEEDED(result)) {
        *device = reinterpret_cast<DirectInputDevice *>(created);
    }
    return result;
}

HRESULT SetDataFormat(DirectInputDevice *device, DataFormat format) {
    return AsReal(device)->SetDataFormat(ToRealFormat(format));
}

HRESULT SetCooperativeLevel(DirectInputDevice *device, HWND window, uint32_t flags) {
    return AsReal(device)->SetCooperativeLevel(window, flags);
}

HRESULT Acquire(DirectInputDevice *device) { return AsReal(device)->Acquire(); }

HRESULT GetDeviceState(DirectInputDevice *device, uint32_t size, void *data) {
    return AsReal(device)->GetDeviceState(size, data);
}

HRESULT Unacquire(DirectInputDevice *device) { return AsReal(device)->Unacquire(); }

void ReleaseDevice(DirectInputDevice *device) { AsReal(device)->Release(); }

void ReadCounterFrequency(int64_t *frequency) {
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    *frequency = value.QuadPart;
}

void ReadCounter(int64_t *count) {
    LARGE_INTEGER value;
    QueryPerformanceCounter(&value);
    *count = value.QuadPart;
}

// HeapAlloc without HEAP_GENERATE_EXCEPTIONS answers null when the heap is exhausted.
void *AllocateObject(std::size_t size) noexcept { return HeapAlloc(GetProcessHeap(), 0, size); }

void FreeObject(void *memory) noexcept {
    if (memory != nullptr) {
        HeapFree(GetProcessHeap(), 0, memory);
    }
}

} // namespace frameinput::platform
