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

static int Fail(const char *call, HRESULT result) {
    const char *name = InputResultName(result);
    fprintf(stderr, "%s: 0x%08X %s\n", call, (unsigned)result,
            name != NULL ? name : "(a result frameinput.h does not name)");
    return 1;
}

static int DisplayIsGone(HRESULT acquired, const char *name) {
    if (acquired != INPUT_DIERR_NOTINITIALIZED) {
        return 0;
    }
    fprintf(stderr, "%s: the display is gone (%s)\n", name, InputResultName(acquired));
    return 1;
}

/* A failed Update leaves its device unacquired, and Update alone never acquires it again: the
   host calls Acquire, once a frame until it succeeds. 0 once the display is gone, which Acquire
   answers with INPUT_DIERR_NOTINITIALIZED for good. */
static int KeepKeyboardAcquired(IKeyboard *keyboard, int *acquired) {
    char name[INPUT_NAME_SIZE];
    HRESULT result;
    if (*acquired) {
        return 1;
    }
    result = keyboard->lpVtbl->Acquire(keyboard);
    keyboard->lpVtbl->GetName(keyboard, name);
    *acquired = SUCCEEDED(result);
    return !DisplayIsGone(result, name);
}

static int KeepMouseAcquired(IMouse *mouse, int *acquired) {
    char name[INPUT_NAME_SIZE];
    HRESULT result;
    if (*acquired) {
        return 1;
    }
    result = mouse->lpVtbl->Acquire(mouse);
    mouse->lpVtbl->GetName(mouse, name);
    *acquired = SUCCEEDED(result);
    return !DisplayIsGone(result, name);
}

int main(void) {
#ifdef _WIN32
    HINSTANCE instance = GetModuleHandleA(NULL);
#else
    static int anything; /* X11 takes any non-null instance; Wayland the wl_display */
    HINSTANCE instance = &anything;
#endif
    const uint32_t level = INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_BACKGROUND;
    IInputSystem *system = NULL;
    IKeyboard *keyboard = NULL;
    IMouse *mouse = NULL;
    int keyboardAcquired = 1, mouseAcquired = 1, escape = 0;
    HRESULT result = CreateInputSystem(instance, &system);
    if (result != S_OK) {
        return Fail("CreateInputSystem", result);
    }
    if (system->lpVtbl->CreateKeyboard(system, &keyboard) != S_OK ||
        system->lpVtbl->CreateMouse(system, &mouse) != S_OK) {
        return 1;
    }
    keyboard->lpVtbl->SetName(keyboard, "keyboard");
    mouse->lpVtbl->SetName(mouse, "mouse");
    keyboard->lpVtbl->SetCooperativeLevel(keyboard, NULL, level);
    mouse->lpVtbl->SetCooperativeLevel(mouse, NULL, level);
    keyboard->lpVtbl->SetCallback(keyboard, INPUT_EVENT_PRESSED, OnKeysPressed);
    mouse->lpVtbl->SetCallback(mouse, INPUT_EVENT_PRESSED, OnButtonsPressed);
    if ((result = keyboard->lpVtbl->Acquire(keyboard)) != S_OK ||
        (result = mouse->lpVtbl->Acquire(mouse)) != S_OK) {
        return Fail("Acquire", result);
    }
    printf("reading keyboard and mouse; press Escape to quit\n");

    while (!escape && KeepKeyboardAcquired(keyboard, &keyboardAcquired) &&
           KeepMouseAcquired(mouse, &mouseAcquired)) {
        uint8_t keys[256];
        int32_t motion[3]; /* x, y, wheel */
        /* Once a frame. A failed Update wrote nothing into keys or motion: they are read only
           after a success. */
        const int keysRead = SUCCEEDED(keyboard->lpVtbl->Update(keyboard, keys));
        const int motionRead = SUCCEEDED(mouse->lpVtbl->Update(mouse, motion, NULL));
        keyboardAcquired = keyboardAcquired && keysRead;
        mouseAcquired = mouseAcquired && motionRead;
        escape = keysRead && (keys[INPUT_KEY_ESCAPE] & 0x80) != 0;
        if (motionRead && (motion[0] != 0 || motion[1] != 0)) {
            printf("mouse moved %d %d\n", (int)motion[0], (int)motion[1]);
        }
        fflush(stdout);
        WaitForNextFrame();
    }
    mouse->lpVtbl->Release(mouse);
    keyboard->lpVtbl->Release(keyboard);
    system->lpVtbl->Release(system);
    return escape ? 0 : 1;
}
