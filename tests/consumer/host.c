/* The same host in C, built with the flags that pkg-config gives. */
#include <frameinput/frameinput.h>
#include <frameinput/scripted.h>

#include <stdio.h>

static int g_pressed = -1;

static void INPUT_CDECL OnPressed(const uint8_t *keys, int32_t count) {
    g_pressed = count == 1 ? keys[0] : -2;
}

int main(void) {
    static int instance;
    IInputSystem *system = NULL;
    IKeyboard *keyboard = NULL;
    HRESULT result;
    if (CreateInputSystem((HINSTANCE)&instance, &system) != S_OK ||
        system->lpVtbl->CreateKeyboard(system, &keyboard) != S_OK) {
        puts("creation failed");
        return 1;
    }
    keyboard->lpVtbl->SetCallback(keyboard, INPUT_EVENT_PRESSED, OnPressed);
    keyboard->lpVtbl->Acquire(keyboard);
    FiScriptedSetKey(0x39, 0x80);
    result = keyboard->lpVtbl->Update(keyboard, NULL);
    keyboard->lpVtbl->Release(keyboard);
    system->lpVtbl->Release(system);
    if (result != S_OK || g_pressed != 0x39) {
        printf("update gave %d, pressed %d\n", (int)result, g_pressed);
        return 1;
    }
    puts("space pressed");
    return 0;
}
