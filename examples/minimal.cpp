// The smallest host: a keyboard and a mouse, no window of its own, read once a frame until Escape.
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

int main() {
#ifdef _WIN32
    HINSTANCE instance = GetModuleHandleA(nullptr);
#else
    static int anything; // elsewhere instance only has to be non-null
    HINSTANCE instance = &anything;
#endif
    IInputSystem *system = nullptr;
    IKeyboard *keyboard = nullptr;
    IMouse *mouse = nullptr;
    if (CreateInputSystem(instance, &system) != S_OK) {
        return 1;
    }
    if (system->CreateKeyboard(&keyboard) != S_OK || system->CreateMouse(&mouse) != S_OK) {
        return 1;
    }
    // Without a window only the non-exclusive background level is open to a host.
    const uint32_t level = INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_BACKGROUND;
    keyboard->SetCooperativeLevel(nullptr, level);
    mouse->SetCooperativeLevel(nullptr, level);
    keyboard->SetCallback(INPUT_EVENT_PRESSED, OnKeysPressed);
    mouse->SetCallback(INPUT_EVENT_PRESSED, OnButtonsPressed);
    if (keyboard->Acquire() != S_OK || mouse->Acquire() != S_OK) {
        return 1;
    }
    std::printf("reading keyboard and mouse; press Escape to quit\n");

    uint8_t keys[256] = {};
    while (!(keys[INPUT_KEY_ESCAPE] & 0x80)) {
        int32_t motion[3];      // x, y, wheel
        keyboard->Update(keys); // once a frame
        mouse->Update(motion, nullptr);
        if (motion[0] != 0 || motion[1] != 0) {
            std::printf("mouse moved %d %d\n", motion[0], motion[1]);
        }
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    mouse->Release();
    keyboard->Release();
    system->Release();
    return 0;
}
