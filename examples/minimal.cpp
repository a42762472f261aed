// The smallest host: a keyboard and a mouse, no window of its own, read once a frame until Escape
// or until the display is gone.
#include <frameinput/frameinput.h>
#include <frameinput/keys.h>

#include <chrono>
#include <cstdio>
#include <thread>

static void INPUT_CDECL OnKeysPressed(const uint8_t *keys, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        if (const char *name = InputKeyName(keys[i])) {
            std::printf("pressed %s\n", name);
        } else {
            std::printf("pressed key 0x%02X\n", keys[i]); // a code keys.h has no name for
        }
    }
}

static void INPUT_CDECL OnButtonsPressed(const uint8_t *buttons, int32_t count, const int32_t *) {
    for (int32_t i = 0; i < count; ++i) {
        const char *name = InputMouseButtonName(i);
        if ((buttons[i] & 0x80) && name != nullptr) {
            std::printf("mouse pressed %s\n", name);
        }
    }
}

static int Fail(const char *call, HRESULT result) {
    const char *name = InputResultName(result);
    std::fprintf(stderr, "%s: 0x%08X %s\n", call, static_cast<unsigned>(result),
                 name != nullptr ? name : "(a result frameinput.h does not name)");
    return 1;
}

// A failed Update leaves its device unacquired, and Update alone never acquires it again: the
// host calls Acquire, once a frame until it succeeds. False once the display is gone, which
// Acquire answers with INPUT_DIERR_NOTINITIALIZED for good.
template <class Device> static bool KeepAcquired(Device *device, bool *acquired) {
    if (*acquired) {
        return true;
    }
    const HRESULT result = device->Acquire();
    if (result == INPUT_DIERR_NOTINITIALIZED) {
        char name[INPUT_NAME_SIZE];
        device->GetName(name);
        std::fprintf(stderr, "%s: the display is gone (%s)\n", name, InputResultName(result));
        return false;
    }
    *acquired = SUCCEEDED(result);
    return true;
}

int main() {
#ifdef _WIN32
    HINSTANCE instance = GetModuleHandleA(nullptr);
#else
    static int anything; // X11 takes any non-null instance; Wayland the wl_display
    HINSTANCE instance = &anything;
#endif
    IInputSystem *system = nullptr;
    IKeyboard *keyboard = nullptr;
    IMouse *mouse = nullptr;
    HRESULT result = CreateInputSystem(instance, &system);
    if (result != S_OK) {
        return Fail("CreateInputSystem", result);
    }
    if (system->CreateKeyboard(&keyboard) != S_OK || system->CreateMouse(&mouse) != S_OK) {
        return 1;
    }
    keyboard->SetName("keyboard");
    mouse->SetName("mouse");
    // Without a window only the non-exclusive background level is open to a host.
    const uint32_t level = INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_BACKGROUND;
    keyboard->SetCooperativeLevel(nullptr, level);
    mouse->SetCooperativeLevel(nullptr, level);
    keyboard->SetCallback(INPUT_EVENT_PRESSED, OnKeysPressed);
    mouse->SetCallback(INPUT_EVENT_PRESSED, OnButtonsPressed);
    if ((result = keyboard->Acquire()) != S_OK || (result = mouse->Acquire()) != S_OK) {
        return Fail("Acquire", result);
    }
    std::printf("reading keyboard and mouse; press Escape to quit\n");

    bool keyboardAcquired = true;
    bool mouseAcquired = true;
    bool escape = false;
    while (!escape && KeepAcquired(keyboard, &keyboardAcquired) &&
           KeepAcquired(mouse, &mouseAcquired)) {
        uint8_t keys[256];
        int32_t motion[3]; // x, y, wheel
        // Once a frame. A failed Update wrote nothing into keys or motion: they are read only
        // after a success.
        const bool keysRead = SUCCEEDED(keyboard->Update(keys));
        const bool motionRead = SUCCEEDED(mouse->Update(motion, nullptr));
        keyboardAcquired = keyboardAcquired && keysRead;
        mouseAcquired = mouseAcquired && motionRead;
        escape = keysRead && (keys[INPUT_KEY_ESCAPE] & 0x80) != 0;
        if (motionRead && (motion[0] != 0 || motion[1] != 0)) {
            std::printf("mouse moved %d %d\n", motion[0], motion[1]);
        }
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    mouse->Release();
    keyboard->Release();
    system->Release();
    return escape ? 0 : 1;
}
