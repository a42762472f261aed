// The boundary's DirectInput calls answered by the emulated layer alone: the platform of the
// native Linux libraries.
#include "platform/emulated/emulated_directinput.h"

namespace frameinput::platform {

HRESULT DirectInput8Create(HINSTANCE instance, uint32_t version, InterfaceIdentifier interfaceId,
                           DirectInput **directInput, void *outer) {
    return emulated::DirectInput8Create(instance, version, interfaceId, directInput, outer);
}

void ReleaseDirectInput(DirectInput *directInput) { emulated::ReleaseDirectInput(directInput); }

HRESULT CreateDevice(DirectInput *directInput, DeviceIdentifier identifier,
                     DirectInputDevice **device, void *outer) {
    return emulated::CreateDevice(directInput, identifier, device, outer);
}

HRESULT SetDataFormat(DirectInputDevice *device, DataFormat format) {
    return emulated::SetDataFormat(device, format);
}

HRESULT SetCooperativeLevel(DirectInputDevice *device, HWND window, uint32_t flags) {
    return emulated::SetCooperativeLevel(device, window, flags);
}

HRESULT Acquire(DirectInputDevice *device) { return emulated::Acquire(device); }

HRESULT GetDeviceState(DirectInputDevice *device, uint32_t size, void *data) {
    return emulated::GetDeviceState(device, size, data);
}

HRESULT Unacquire(DirectInputDevice *device) { return emulated::Unacquire(device); }

void ReleaseDevice(DirectInputDevice *device) { emulated::ReleaseDevice(device); }

} // namespace frameinput::platform
