/* The smallest host in C: the same as minimal.cpp, through the tables' lpVtbl. */
#ifndef _WIN32
#define _POSIX_C_SOURCE 199309L /* for nanosleep */
#endif
#include <frameinput/frameinput.h>
#include <frameinput/keys.h>

#include <stdio.h>

#ifdef _WIN32
#define WaitForNextFrame() Sleep(16)
#else
#include <time.h>
static void WaitForNextFrame(void) {
    const struct timespec frame = {0, 16000000};
    nanosleep(&frame, NULL);
}
#endif

static void INPUT_CDECL OnKeysPressed(const uint8_t *keys, int32_t count) {
    int32_t i;
    for (i = 0; i < count; ++i) {
        const char *name = InputKeyName(keys[i]);
        if (name != NULL) {
            printf("pressed %s\n", name);
        } else {
            printf("pressed key 0x%02X\n", keys[i]); /* a code keys.h has no name for */
        }
    }
}

static void INPUT_CDECL OnButtonsPressed(const uint8_t *buttons, int32_t count,
                                         const int32_t *deltas) {
    int32_t i;
    (void)deltas;
    for (i = 0; i < count; ++i) {
        const char *name = InputMouseButtonName(i);
        if ((buttons[i] & 0x80) && name != NULL) {
            printf("mouse pressed %s\n", name);
        }
    }
}

int main(void) {
#ifdef _WIN32
    HINSTANCE instance = GetModuleHandleA(NULL);
#else
    static int anything; /* elsewhere instance only has to be non-null */
    HINSTANCE instance = &anything;
#endif
    const uint32_t level = INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_BACKGROUND;
    IInputSystem *system = NULL;
    IKeyboard *keyboard = NULL;
    IMouse *mouse = NULL;
    uint8_t keys[256] = {0};
    if (CreateInputSystem(instance, &system) != S_OK) {
        return 1;
    }
    if (system->lpVtbl->CreateKeyboard(system, &keyboard) != S_OK ||
        system->lpVtbl->CreateMouse(system, &mouse) != S_OK) {
        return 1;
    }
    keyboard->lpVtbl->SetCooperativeLevel(keyboard, NULL, level);
    mouse->lpVtbl->SetCooperativeLevel(mouse, NULL, level);
    keyboard->lpVtbl->SetCallback(keyboard, INPUT_EVENT_PRESSED, OnKeysPressed);
    mouse->lpVtbl->SetCallback(mouse, INPUT_EVENT_PRESSED, OnButtonsPressed);
    if (keyboard->lpVtbl->Acquire(keyboard) != S_OK || mouse->lpVtbl->Acquire(mouse) != S_OK) {
        return 1;
    }
    printf("reading keyboard and mouse; press Escape to quit\n");

    while (!(keys[INPUT_KEY_ESCAPE] & 0x80)) {
        int32_t motion[3];                        /* x, y, wheel */
        keyboard->lpVtbl->Update(keyboard, keys); /* once a frame */
        mouse->lpVtbl->Update(mouse, motion, NULL);
        if (motion[0] != 0 || motion[1] != 0) {
            printf("mouse moved %d %d\n", (int)motion[0], (int)motion[1]);
        }
        fflush(stdout);
        WaitForNextFrame();
    }
    mouse->lpVtbl->Release(mouse);
    keyboard->lpVtbl->Release(keyboard);
    system->lpVtbl->Release(system);
    return 0;
}
