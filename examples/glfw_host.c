/* A host in C whose window comes from GLFW and whose keyboard and mouse come from frameinput,
   read through the window GLFW made. Runs until Escape or the window is closed.
       frameinput-example-glfw [--frames N] */
#ifndef _WIN32
#define _POSIX_C_SOURCE 199309L /* for nanosleep */
#endif
#include "example_host.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#ifdef FRAMEINPUT_EXAMPLE_WAYLAND
#define GLFW_EXPOSE_NATIVE_WAYLAND
#else
#define GLFW_EXPOSE_NATIVE_X11
#endif
#include <GLFW/glfw3native.h>

#include <stdint.h>
#include <stdio.h>
#include <time.h>

static void WaitForNextFrame(void) {
    const struct timespec frame = {0, 16000000};
    nanosleep(&frame, NULL);
}

/* The two handles frameinput wants, from GLFW's native access. */
static int NativeHandles(GLFWwindow *window, HINSTANCE *instance, HWND *handle) {
#ifdef FRAMEINPUT_EXAMPLE_WAYLAND
    *instance = glfwGetWaylandDisplay();
    *handle = glfwGetWaylandWindow(window);
    printf("frameinput on Wayland surface %p (GLFW)\n", (void *)*handle);
#else
    const Window id = glfwGetX11Window(window);
    /* frameinput opens a connection of its own to the same display; any non-null instance does. */
    *instance = glfwGetX11Display();
    *handle = (HWND)(uintptr_t)id;
    printf("frameinput on X11 window 0x%lx (GLFW)\n", (unsigned long)id);
#endif
    return *instance != NULL && *handle != NULL;
}

#ifdef FRAMEINPUT_EXAMPLE_WAYLAND
/* A compositor shows a surface only once it has content: GLFW gives it some through a context. */
typedef void (*ClearFunction)(unsigned int mask);
static void Draw(GLFWwindow *window) {
    static ClearFunction clear;
    if (clear == NULL) {
        clear = (ClearFunction)glfwGetProcAddress("glClear");
    }
    clear(0x00004000); /* GL_COLOR_BUFFER_BIT */
    glfwSwapBuffers(window);
}
#else
static void Draw(GLFWwindow *window) { (void)window; }
#endif

/* Buttons and motion reach a Wayland client only while the pointer is over its surface (the
   keyboard focus alone is not enough), so the host says when that changes. */
static void PrintPointerCrossing(GLFWwindow *window, int entered) {
    (void)window;
    printf(entered ? "pointer over the window\n" : "pointer left the window\n");
}

/* At a foreground level Acquire is refused while the window lacks focus, and a failed Update
   leaves the device unacquired, which Update alone never changes: the frame loop asks again
   until it is given. 0 once the display is gone. */
static int KeepKeyboardAcquired(IKeyboard *keyboard, int *acquired) {
    char name[INPUT_NAME_SIZE];
    HRESULT result;
    if (*acquired) {
        return 1;
    }
    result = keyboard->lpVtbl->Acquire(keyboard);
    *acquired = SUCCEEDED(result);
    keyboard->lpVtbl->GetName(keyboard, name);
    return !DisplayIsGone(result, name);
}

static int KeepMouseAcquired(IMouse *mouse, int *acquired) {
    char name[INPUT_NAME_SIZE];
    HRESULT result;
    if (*acquired) {
        return 1;
    }
    result = mouse->lpVtbl->Acquire(mouse);
    *acquired = SUCCEEDED(result);
    mouse->lpVtbl->GetName(mouse, name);
    return !DisplayIsGone(result, name);
}

static int Run(GLFWwindow *window, long frames) {
    /* A game's usual level: its own input while it is in front, shared with everyone else. */
    const uint32_t level = INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_FOREGROUND;
    HINSTANCE instance = NULL;
    HWND handle = NULL;
    IInputSystem *system = NULL;
    IKeyboard *keyboard = NULL;
    IMouse *mouse = NULL;
    int keyboardAcquired = 0, mouseAcquired = 0, reading = 0, displayThere = 1, status = 1;
    long frame = 0;
    HRESULT created;
    if (!NativeHandles(window, &instance, &handle)) {
        fprintf(stderr, "GLFW gave no native window\n");
        return 1;
    }
    created = CreateInputSystem(instance, &system);
    if (created != S_OK) {
        PrintFailure("CreateInputSystem", created);
        return 1;
    }
    if (system->lpVtbl->CreateKeyboard(system, &keyboard) != S_OK ||
        system->lpVtbl->CreateMouse(system, &mouse) != S_OK) {
        fprintf(stderr, "no keyboard or mouse\n");
        goto done;
    }
    if (keyboard->lpVtbl->SetCooperativeLevel(keyboard, handle, level) != S_OK ||
        mouse->lpVtbl->SetCooperativeLevel(mouse, handle, level) != S_OK) {
        fprintf(stderr, "SetCooperativeLevel refused the window\n");
        goto done;
    }
    keyboard->lpVtbl->SetName(keyboard, "keyboard");
    mouse->lpVtbl->SetName(mouse, "mouse");
    keyboard->lpVtbl->SetCallback(keyboard, INPUT_EVENT_PRESSED, PrintPressedKeys);
    keyboard->lpVtbl->SetCallback(keyboard, INPUT_EVENT_RELEASED, PrintReleasedKeys);
    mouse->lpVtbl->SetCallback(mouse, INPUT_EVENT_PRESSED, PrintPressedButtons);
    mouse->lpVtbl->SetCallback(mouse, INPUT_EVENT_RELEASED, PrintReleasedButtons);
    mouse->lpVtbl->SetCallback(mouse, INPUT_EVENT_DOUBLECLICK, PrintDoubleClicks);
    glfwSetCursorEnterCallback(window, PrintPointerCrossing);

    for (; !glfwWindowShouldClose(window) && (frames == 0 || frame < frames); ++frame) {
        uint8_t keys[256];
        int32_t motion[3];
        int keysRead, motionRead;
        glfwPollEvents();
        displayThere = KeepKeyboardAcquired(keyboard, &keyboardAcquired) &&
                       KeepMouseAcquired(mouse, &mouseAcquired);
        if (!displayThere) {
            break;
        }
        if (reading != (keyboardAcquired && mouseAcquired)) {
            reading = !reading;
            printf(reading ? "reading keyboard and mouse; press Escape to quit\n"
                           : "waiting for the window to have focus\n");
        }
        /* A failed Update wrote nothing into keys or motion: they are read only after a success. */
        keysRead = SUCCEEDED(keyboard->lpVtbl->Update(keyboard, keys));
        motionRead = SUCCEEDED(mouse->lpVtbl->Update(mouse, motion, NULL));
        keyboardAcquired = keyboardAcquired && keysRead;
        mouseAcquired = mouseAcquired && motionRead;
        if (motionRead) {
            PrintMotion(motion);
        }
        if (keysRead && (keys[INPUT_KEY_ESCAPE] & 0x80)) {
            glfwSetWindowShouldClose(window, GLFW_TRUE);
        }
        Draw(window);
        fflush(stdout);
        WaitForNextFrame();
    }
    printf("stopped after %ld frames\n", frame);
    status = displayThere ? 0 : 1;
done:
    if (mouse != NULL) {
        mouse->lpVtbl->Release(mouse);
    }
    if (keyboard != NULL) {
        keyboard->lpVtbl->Release(keyboard);
    }
    system->lpVtbl->Release(system);
    return status;
}

int main(int argc, char **argv) {
    const long frames = FramesToRun(argc, argv);
    GLFWwindow *window;
    int status;
    if (!glfwInit()) {
        return 1;
    }
#ifndef FRAMEINPUT_EXAMPLE_WAYLAND
    /* frameinput needs the window, not a way to draw into it. */
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
#endif
    window = glfwCreateWindow(640, 480, "frameinput on GLFW", NULL, NULL);
    if (window == NULL) {
        glfwTerminate();
        return 1;
    }
#ifdef FRAMEINPUT_EXAMPLE_WAYLAND
    glfwMakeContextCurrent(window);
#endif
    status = Run(window, frames);
    glfwDestroyWindow(window);
    glfwTerminate();
    return status;
}
