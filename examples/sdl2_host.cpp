// A host whose window and events come from SDL2 and whose keyboard and mouse come from
// frameinput, read through the window SDL made. Runs until Escape or the window is closed.
//     frameinput-example-sdl2 [--frames N]
#include "example_host.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>
#include <cstdio>

namespace {

// The two handles frameinput wants, from SDL's window-system information.
bool NativeHandles(SDL_Window *window, HINSTANCE *instance, HWND *handle) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) {
        std::fprintf(stderr, "SDL_GetWindowWMInfo: %s\n", SDL_GetError());
        return false;
    }
#ifdef FRAMEINPUT_EXAMPLE_WAYLAND
    if (info.subsystem != SDL_SYSWM_WAYLAND) {
        std::fprintf(stderr,
                     "this build reads Wayland input, but SDL's window is not on Wayland\n");
        return false;
    }
    *instance = info.info.wl.display;
    *handle = info.info.wl.surface;
    std::printf("frameinput on Wayland surface %p (SDL2)\n", static_cast<void *>(*handle));
#else
    if (info.subsystem != SDL_SYSWM_X11) {
        std::fprintf(stderr, "this build reads X11 input, but SDL's window is not on X11\n");
        return false;
    }
    // frameinput opens a connection of its own to the same display; any non-null instance does.
    *instance = info.info.x11.display;
    *handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(info.info.x11.window));
    std::printf("frameinput on X11 window 0x%lx (SDL2)\n",
                static_cast<unsigned long>(info.info.x11.window));
#endif
    return true;
}

// Buttons and motion reach a Wayland client only while the pointer is over its surface (the
// keyboard focus alone is not enough), so the host says when that changes.
void PrintPointerCrossing(const SDL_Event &event) {
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_ENTER) {
        std::printf("pointer over the window\n");
    } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_LEAVE) {
        std::printf("pointer left the window\n");
    }
}

// False when it stopped because the display is gone.
bool FrameLoop(SDL_Window *window, IKeyboard *keyboard, IMouse *mouse, long frames) {
    bool keyboardAcquired = false;
    bool mouseAcquired = false;
    bool reading = false;
    bool running = true;
    bool displayThere = true;
    long frame = 0;
    for (; running && (frames == 0 || frame < frames); ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            running = running && event.type != SDL_QUIT;
            PrintPointerCrossing(event);
        }
        displayThere =
            KeepAcquired(keyboard, &keyboardAcquired) && KeepAcquired(mouse, &mouseAcquired);
        if (!displayThere) {
            break;
        }
        if (reading != (keyboardAcquired && mouseAcquired)) {
            reading = !reading;
            std::printf(reading ? "reading keyboard and mouse; press Escape to quit\n"
                                : "waiting for the window to have focus\n");
        }

        // A failed Update wrote nothing into keys or motion: they are read only after a success.
        uint8_t keys[256];
        int32_t motion[3];
        const bool keysRead = SUCCEEDED(keyboard->Update(keys));
        const bool motionRead = SUCCEEDED(mouse->Update(motion, nullptr));
        keyboardAcquired = keyboardAcquired && keysRead;
        mouseAcquired = mouseAcquired && motionRead;
        if (motionRead) {
            PrintMotion(motion);
        }
        running = running && !(keysRead && (keys[INPUT_KEY_ESCAPE] & 0x80));

        // The window shows white while a mouse button is down, grey otherwise. Drawn every frame
        // and not once: SDL's surface keeps the size it was first drawn at until it is drawn
        // again, and on Wayland the window is only as big as its buffer, so a window the
        // compositor resized (a tiling one, at once) would otherwise take the pointer, and its
        // buttons and motion, only over the part it first covered.
        SDL_Surface *surface = SDL_GetWindowSurface(window);
        if (surface != nullptr) {
            const Uint8 shade = SDL_GetMouseState(nullptr, nullptr) != 0 ? 255 : 96;
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, shade, shade, shade));
            SDL_UpdateWindowSurface(window);
        }
        std::fflush(stdout);
        SDL_Delay(16);
    }
    std::printf("stopped after %ld frames\n", frame);
    return displayThere;
}

int Run(SDL_Window *window, long frames) {
    HINSTANCE instance = nullptr;
    HWND handle = nullptr;
    if (!NativeHandles(window, &instance, &handle)) {
        return 1;
    }
    IInputSystem *system = nullptr;
    IKeyboard *keyboard = nullptr;
    IMouse *mouse = nullptr;
    const HRESULT created = CreateInputSystem(instance, &system);
    if (created != S_OK) {
        PrintFailure("CreateInputSystem", created);
        return 1;
    }
    int status = 1;
    // A game's usual level: its own input while it is in front, shared with everyone else.
    const uint32_t level = INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_FOREGROUND;
    if (system->CreateKeyboard(&keyboard) != S_OK || system->CreateMouse(&mouse) != S_OK) {
        std::fprintf(stderr, "no keyboard or mouse\n");
    } else if (keyboard->SetCooperativeLevel(handle, level) != S_OK ||
               mouse->SetCooperativeLevel(handle, level) != S_OK) {
        std::fprintf(stderr, "SetCooperativeLevel refused the window\n");
    } else {
        keyboard->SetName("keyboard");
        mouse->SetName("mouse");
        keyboard->SetCallback(INPUT_EVENT_PRESSED, PrintPressedKeys);
        keyboard->SetCallback(INPUT_EVENT_RELEASED, PrintReleasedKeys);
        mouse->SetCallback(INPUT_EVENT_PRESSED, PrintPressedButtons);
        mouse->SetCallback(INPUT_EVENT_RELEASED, PrintReleasedButtons);
        mouse->SetCallback(INPUT_EVENT_DOUBLECLICK, PrintDoubleClicks);
        status = FrameLoop(window, keyboard, mouse, frames) ? 0 : 1;
    }
    if (mouse != nullptr) {
        mouse->Release();
    }
    if (keyboard != nullptr) {
        keyboard->Release();
    }
    system->Release();
    return status;
}

} // namespace

int main(int argc, char **argv) {
    const long frames = FramesToRun(argc, argv);
#ifdef FRAMEINPUT_EXAMPLE_WAYLAND
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
#else
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
#endif
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window *window = SDL_CreateWindow("frameinput on SDL2", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 640, 480, SDL_WINDOW_SHOWN);
    if (window == nullptr) {
        std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    // SDL may make the window anew when it first gives it a surface to draw in: take the surface
    // before frameinput is given the window's handles, or they name a window that is gone.
    if (SDL_GetWindowSurface(window) == nullptr) {
        std::fprintf(stderr, "SDL_GetWindowSurface: %s\n", SDL_GetError());
    }
    const int status = Run(window, frames);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}
