// The library's one export.
#include "core/input_system.h"

using frameinput::CInputSystem;

extern "C" FRAMEINPUT_API HRESULT INPUT_CDECL CreateInputSystem(HINSTANCE instance,
                                                                IInputSystem **system) {
    if (instance == nullptr || system == nullptr) {
        return INPUT_E_INVALIDARG;
    }
    // Construction raises the bare HRESULT of a failing DirectInput call and nothing else; the
    // memory is given back while the raise unwinds, before this handler runs.
    try {
        CInputSystem *created = new (std::nothrow) CInputSystem(instance);
        *system = created;
        // No memory: null, and a failure rather than S_OK, so that no caller takes it for success.
        return created == nullptr ? E_OUTOFMEMORY : S_OK;
    } catch (HRESULT result) {
        *system = nullptr;
        return result;
    }
}
