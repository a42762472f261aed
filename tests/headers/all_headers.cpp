// Every public header as a C++ host compiles it with strict warnings, each macro expanded and each
// interface derived from once, since most warnings show only where a host uses the thing.
#include <frameinput/frameinput.h>
#include <frameinput/keys.h>
#include <frameinput/scripted.h>

namespace {

// A host's own implementation of an interface, as a test double would be.
struct CHostKeyboard final : IKeyboard {
    HRESULT INPUT_STDCALL QueryInterface(const void *, void **) override { return E_NOINTERFACE; }
    int32_t INPUT_STDCALL AddRef() override { return 1; }
    int32_t INPUT_STDCALL Release() override { return 0; }
    void INPUT_STDCALL SetUserData(uint32_t) override {}
    uint32_t INPUT_STDCALL GetUserData() override { return 0; }
    void INPUT_STDCALL Attach(IInputObject *, int32_t) override {}
    IInputObject *INPUT_STDCALL GetAttached() override { return nullptr; }
    void INPUT_STDCALL Detach() override {}
    void INPUT_STDCALL SetName(const char *) override {}
    void INPUT_STDCALL GetName(char *) override {}
    HRESULT INPUT_STDCALL SetCooperativeLevel(HWND, uint32_t) override { return S_OK; }
    HRESULT INPUT_STDCALL Acquire() override { return INPUT_S_FALSE; }
    HRESULT INPUT_STDCALL Unacquire() override { return S_OK; }
    void INPUT_STDCALL SetCallback(InputEventKind, KeyEventCallback) override {}
    HRESULT INPUT_STDCALL Update(uint8_t *) override { return INPUT_DIERR_NOTACQUIRED; }
};

} // namespace

int CountFailures() {
    const HRESULT results[] = {S_OK,
                               E_NOINTERFACE,
                               E_OUTOFMEMORY,
                               INPUT_E_INVALIDARG,
                               INPUT_E_NOTSUPPORTED,
                               INPUT_E_NODEVICE,
                               INPUT_S_FALSE,
                               INPUT_E_HANDLE,
                               INPUT_DIERR_OTHERAPPHASPRIO,
                               INPUT_DIERR_NOTACQUIRED,
                               INPUT_DIERR_NOTINITIALIZED,
                               INPUT_DIERR_INPUTLOST,
                               INPUT_DIERR_INVALIDPARAM,
                               INPUT_DIERR_ACQUIRED,
                               INPUT_DIERR_UNSUPPORTED,
                               INPUT_DIERR_NOAGGREGATION,
                               INPUT_DIERR_OLDDIRECTINPUTVERSION,
                               INPUT_DIERR_BETADIRECTINPUTVERSION};
    int failures = 0;
    for (HRESULT result : results) {
        failures += FAILED(result) ? 1 : 0;
        failures -= SUCCEEDED(result) ? 0 : 1;
    }
    CHostKeyboard keyboard;
    IKeyboard *host = &keyboard;
    failures += FAILED(host->Update(nullptr)) ? 1 : 0;
    const uint32_t level = INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_FOREGROUND | INPUT_LEVEL_NOWINKEY;
    failures += host->SetCooperativeLevel(nullptr, level) == S_OK ? 0 : 1;
    failures += InputKeyFromName(InputKeyName(INPUT_KEY_A)) == INPUT_KEY_A ? 0 : 1;
    failures += InputMouseButtonFromName("LEFT") == INPUT_MOUSE_BUTTON_LEFT ? 0 : 1;
    failures += InputKeyFromName("lalt") == INPUT_KEY_LMENU ? 0 : 1;
    failures += InputKeyLabel(INPUT_KEY_LMENU) != nullptr ? 0 : 1;
    failures += InputResultName(INPUT_DIERR_INPUTLOST) != nullptr ? 0 : 1;
    failures += FiScriptedLogSize() > FI_SCRIPTED_LOG_CAPACITY ? 1 : 0;
    return failures + (INPUT_EVENT_DOUBLECLICK == 4 ? 0 : 1) + (MOUSE_AXIS_Z == 2 ? 0 : 1);
}
