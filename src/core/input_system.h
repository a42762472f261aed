// The input system: owner of the DirectInput object and factory of keyboards and mice.
#pragma once

#include "core/object.h"
#include "platform/platform.h"

namespace frameinput {

class CInputSystem final : public CObject<IInputSystem> {
public:
    // Raises the bare HRESULT of a failing DirectInput8Create.
    explicit CInputSystem(HINSTANCE instance);

    int32_t INPUT_STDCALL Release() override;

    HRESULT INPUT_STDCALL CreateKeyboard(IKeyboard **keyboard) override;
    HRESULT INPUT_STDCALL CreateMouse(IMouse **mouse) override;
    HRESULT INPUT_STDCALL CreateReserved(void *reserved) override;

    // Not in the table: for the devices' creation. Adds no reference; the device's reference on
    // this system keeps the object alive.
    platform::DirectInput *GetDirectInput() const { return m_directInput; }

private:
    ~CInputSystem() = default;

    platform::DirectInput *m_directInput = nullptr;
};

} // namespace frameinput
