#include "core/input_system.h"

#include "devices/keyboard.h"
#include "devices/mouse.h"

namespace frameinput {

namespace {

// Allocates and constructs a device of this system. Construction raises nothing but the bare
// HRESULT of a failing DirectInput call, and only that type is caught: the memory has been given
// back by the time the handler runs, and the out-location is left as it was.
template <class Device, class Interface>
HRESULT CreateDevice(CInputSystem *system, Interface **out) {
    if (out == nullptr) {
        return INPUT_E_INVALIDARG;
    }
    try {
        Device *device = new (std::nothrow) Device(system);
        *out = device;
        return device == nullptr ? E_OUTOFMEMORY : S_OK;
    } catch (HRESULT result) {
        return result;
    }
}

} // namespace

CInputSystem::CInputSystem(HINSTANCE instance) {
    const HRESULT result = platform::DirectInput8Create(
        instance, platform::kDirectInputVersion, platform::InterfaceIdentifier::DirectInput8A,
        &m_directInput, nullptr);
    if (FAILED(result)) {
        throw result;
    }
}

int32_t INPUT_STDCALL CInputSystem::Release() {
    const int32_t count = DropReference();
    if (count != 0) {
        return count;
    }
    if (m_directInput != nullptr) {
        platform::ReleaseDirectInput(m_directInput);
        m_directInput = nullptr;
    }
    delete this;
    return 0;
}

HRESULT INPUT_STDCALL CInputSystem::CreateKeyboard(IKeyboard **keyboard) {
    return CreateDevice<CKeyboard>(this, keyboard);
}

HRESULT INPUT_STDCALL CInputSystem::CreateMouse(IMouse **mouse) {
    return CreateDevice<CMouse>(this, mouse);
}

HRESULT INPUT_STDCALL CInputSystem::CreateReserved(void *) { return INPUT_E_NOTSUPPORTED; }

} // namespace frameinput
