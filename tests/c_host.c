/* A host written in C99 against the public headers: every call goes through lpVtbl. */
#include <frameinput/frameinput.h>
#include <frameinput/scripted.h>

#include <string.h>

#define CHECK(condition)                                                                           \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            return __LINE__;                                                                       \
        }                                                                                          \
    } while (0)

static uint8_t g_pressed[256];
static int32_t g_pressedCount;
static int32_t g_mouseDeltas[3];
static uint8_t g_mousePressed[8];

static void INPUT_CDECL OnKeysPressed(const uint8_t *keys, int32_t count) {
    memcpy(g_pressed, keys, (size_t)count);
    g_pressedCount = count;
}

static void INPUT_CDECL OnButtonsPressed(const uint8_t *buttons, int32_t count,
                                         const int32_t *deltas) {
    memcpy(g_mousePressed, buttons, (size_t)count);
    memcpy(g_mouseDeltas, deltas, sizeof g_mouseDeltas);
}

/* Returns 0 when every check held, otherwise the line of the first that failed. */
int RunCHost(void) {
    static int instance;
    IInputSystem *system = NULL;
    IKeyboard *keyboard = NULL;
    IMouse *mouse = NULL;
    IInputObject *asObject;
    uint8_t keys[256];
    uint8_t buttons[8];
    int32_t deltas[3];
    char name[INPUT_NAME_SIZE];

    FiScriptedReset();
    CHECK(CreateInputSystem((HINSTANCE)&instance, &system) == S_OK && system != NULL);
    CHECK(system->lpVtbl->CreateReserved(system, NULL) == INPUT_E_NOTSUPPORTED);
    CHECK(system->lpVtbl->CreateKeyboard(system, &keyboard) == S_OK && keyboard != NULL);
    CHECK(system->lpVtbl->CreateMouse(system, &mouse) == S_OK && mouse != NULL);

    system->lpVtbl->SetName(system, "from C");
    system->lpVtbl->GetName(system, name);
    CHECK(strcmp(name, "from C") == 0);
    /* The longest name kept whole fills the buffer the header asks for, terminator included. */
    system->lpVtbl->SetName(system, "thirty-one bytes of a long name");
    system->lpVtbl->GetName(system, name);
    CHECK(strlen("thirty-one bytes of a long name") == INPUT_NAME_SIZE - 1);
    CHECK(strcmp(name, "thirty-one bytes of a long name") == 0);
    asObject = (IInputObject *)system;
    keyboard->lpVtbl->Attach(keyboard, asObject, 1);
    CHECK(keyboard->lpVtbl->GetAttached(keyboard) == asObject);
    keyboard->lpVtbl->Detach(keyboard);

    CHECK(keyboard->lpVtbl->SetCooperativeLevel(keyboard, NULL, 6) == S_OK);
    CHECK(keyboard->lpVtbl->Acquire(keyboard) == S_OK);
    keyboard->lpVtbl->SetCallback(keyboard, INPUT_EVENT_PRESSED, OnKeysPressed);
    FiScriptedSetKey(0x1E, 0x80);
    FiScriptedSetKey(0x2A, 0x80);
    CHECK(keyboard->lpVtbl->Update(keyboard, keys) == S_OK);
    CHECK(g_pressedCount == 2 && g_pressed[0] == 0x1E && g_pressed[1] == 0x2A);
    CHECK(keys[0x1E] == 0x80 && keys[0x1F] == 0);

    CHECK(mouse->lpVtbl->Acquire(mouse) == S_OK);
    mouse->lpVtbl->SetCallback(mouse, INPUT_EVENT_PRESSED, OnButtonsPressed);
    mouse->lpVtbl->SetSensitivity(mouse, MOUSE_AXIS_X, 2.0f);
    CHECK(mouse->lpVtbl->GetSensitivity(mouse, MOUSE_AXIS_X) == 2.0f);
    FiScriptedSetMouseButton(1, 0x80);
    FiScriptedMoveMouse(3, -5, 120);
    CHECK(mouse->lpVtbl->Update(mouse, deltas, buttons) == S_OK);
    CHECK(g_mousePressed[1] == 0x80 && g_mousePressed[0] == 0);
    CHECK(g_mouseDeltas[0] == 6 && g_mouseDeltas[1] == -5 && g_mouseDeltas[2] == 120);
    CHECK(deltas[0] == 6 && buttons[1] == 0x80);

    CHECK(keyboard->lpVtbl->Release(keyboard) == 0);
    CHECK(mouse->lpVtbl->Release(mouse) == 0);
    CHECK(system->lpVtbl->AddRef(system) == 2);
    CHECK(system->lpVtbl->Release(system) == 1);
    CHECK(system->lpVtbl->Release(system) == 0);
    CHECK(FiScriptedLiveDirectInputs() == 0 && FiScriptedLiveDevices(FI_DEVICE_NONE) == 0);
    return 0;
}
