/* What the windowed example hosts share: callbacks that print what frameinput reports, one line
   for each key or button of each list by its name, the motion of each frame that has some, the
   host's part in keeping its devices acquired, and the --frames option. */
#ifndef FRAMEINPUT_EXAMPLES_EXAMPLE_HOST_H
#define FRAMEINPUT_EXAMPLES_EXAMPLE_HOST_H

#include <frameinput/frameinput.h>
#include <frameinput/keys.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static inline void PrintKeys(const char *what, const uint8_t *keys, int32_t count) {
    int32_t i;
    for (i = 0; i < count; ++i) {
        const char *name = InputKeyName(keys[i]);
        if (name != NULL) {
            printf("%s %s\n", what, name);
        } else {
            printf("%s key 0x%02X\n", what, keys[i]); /* a code keys.h has no name for */
        }
    }
}

static inline void INPUT_CDECL PrintReleasedKeys(const uint8_t *keys, int32_t count) {
    PrintKeys("released", keys, count);
}

static inline void INPUT_CDECL PrintPressedKeys(const uint8_t *keys, int32_t count) {
    PrintKeys("pressed", keys, count);
}

static inline void PrintButtons(const char *what, const uint8_t *buttons, int32_t count) {
    int32_t i;
    for (i = 0; i < count; ++i) {
        const char *name = InputMouseButtonName((int)i);
        if ((buttons[i] & 0x80) && name != NULL) {
            printf("mouse %s %s\n", what, name);
        }
    }
}

static inline void INPUT_CDECL PrintReleasedButtons(const uint8_t *buttons, int32_t count,
                                                    const int32_t *deltas) {
    (void)deltas;
    PrintButtons("released", buttons, count);
}

static inline void INPUT_CDECL PrintPressedButtons(const uint8_t *buttons, int32_t count,
                                                   const int32_t *deltas) {
    (void)deltas;
    PrintButtons("pressed", buttons, count);
}

static inline void INPUT_CDECL PrintDoubleClicks(const uint8_t *buttons, int32_t count,
                                                 const int32_t *deltas) {
    (void)deltas;
    PrintButtons("double-click", buttons, count);
}

/* motion: x, y and wheel, as the mouse's Update wrote them. */
static inline void PrintMotion(const int32_t *motion) {
    if (motion[0] != 0 || motion[1] != 0) {
        printf("mouse moved %d %d\n", (int)motion[0], (int)motion[1]);
    }
    if (motion[2] != 0) {
        printf("mouse wheel %d\n", (int)motion[2]);
    }
}

/* Whether Acquire's answer says that the display is gone, which it answers for good with
   INPUT_DIERR_NOTINITIALIZED: nothing is read again and the host stops, saying so under the
   device's name. */
static inline int DisplayIsGone(HRESULT acquired, const char *device) {
    if (acquired != INPUT_DIERR_NOTINITIALIZED) {
        return 0;
    }
    fprintf(stderr, "%s: the display is gone (%s)\n", device, InputResultName(acquired));
    return 1;
}

/* A host's message for a call that failed: the result's code and the name frameinput.h gives it. */
static inline void PrintFailure(const char *call, HRESULT result) {
    const char *name = InputResultName(result);
    fprintf(stderr, "%s: 0x%08X %s\n", call, (unsigned)result,
            name != NULL ? name : "(a result frameinput.h does not name)");
}

#ifdef __cplusplus
/* At a foreground level Acquire is refused while the window lacks focus, and a failed Update
   leaves the device unacquired, which Update alone never changes: the frame loop asks again
   until it is given. False once the display is gone. */
template <class Device> bool KeepAcquired(Device *device, bool *acquired) {
    if (*acquired) {
        return true;
    }
    const HRESULT result = device->Acquire();
    *acquired = SUCCEEDED(result);
    char name[INPUT_NAME_SIZE];
    device->GetName(name);
    return !DisplayIsGone(result, name);
}
#endif

/* "--frames N" runs N frames and stops; without it a host runs until Escape or its window is
   closed (0). */
static inline long FramesToRun(int argc, char **argv) {
    int i;
    for (i = 1; i + 1 < argc; ++i) {
        if (strcmp(argv[i], "--frames") == 0) {
            return strtol(argv[i + 1], NULL, 10);
        }
    }
    return 0;
}

#endif /* FRAMEINPUT_EXAMPLES_EXAMPLE_HOST_H */
