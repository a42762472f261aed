/* Every public header as a C99 host compiles it with strict warnings, each macro expanded. */
#include <frameinput/frameinput.h>
#include <frameinput/keys.h>
#include <frameinput/scripted.h>

int CountFailures(IKeyboard *keyboard, IMouse *mouse);

int CountFailures(IKeyboard *keyboard, IMouse *mouse) {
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
    const uint32_t level = INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_FOREGROUND | INPUT_LEVEL_NOWINKEY;
    int32_t deltas[3];
    uint8_t buttons[8];
    size_t index;
    int failures = 0;
    for (index = 0; index < sizeof results / sizeof results[0]; ++index) {
        failures += FAILED(results[index]) ? 1 : 0;
        failures -= SUCCEEDED(results[index]) ? 0 : 1;
    }
    failures += FAILED(keyboard->lpVtbl->SetCooperativeLevel(keyboard, NULL, level)) ? 1 : 0;
    failures += FAILED(mouse->lpVtbl->Update(mouse, deltas, buttons)) ? 1 : 0;
    failures += InputKeyFromName(InputKeyName(INPUT_KEY_A)) == INPUT_KEY_A ? 0 : 1;
    failures += InputMouseButtonFromName("LEFT") == INPUT_MOUSE_BUTTON_LEFT ? 0 : 1;
    failures += InputKeyFromName("lalt") == INPUT_KEY_LMENU ? 0 : 1;
    failures += InputKeyLabel(INPUT_KEY_LMENU) != NULL ? 0 : 1;
    failures += InputResultName(INPUT_DIERR_INPUTLOST) != NULL ? 0 : 1;
    failures += FiScriptedLogSize() > FI_SCRIPTED_LOG_CAPACITY ? 1 : 0;
    return failures + (INPUT_EVENT_DOUBLECLICK == 4 ? 0 : 1) + (MOUSE_AXIS_Z == 2 ? 0 : 1);
}
