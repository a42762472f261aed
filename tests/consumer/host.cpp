// A host test written from the public headers alone: press a key on the scripted platform and
// check that the pressed callback receives it.
#include <frameinput/frameinput.h>
#include <frameinput/scripted.h>

#include <cstdio>

static int g_pressed = -1;

static void INPUT_CDECL OnPressed(const uint8_t *keys, int32_t count) {
    g_pressed = count == 1 ? keys[0] : -2;
}

int main() {
    static int instance;
    IInputSystem *system = nullptr;
    IKeyboard *keyboard = nullptr;
    if (CreateInputSystem(reinterpret_cast<HINSTANCE>(&instance), &system) != S_OK ||
        system->CreateKeyboard(&keyboard) != S_OK) {
        std::puts("creation failed");
        return 1;
    }
    keyboard->SetCallback(INPUT_EVENT_PRESSED, OnPressed);
    keyboard->Acquire();
    FiScriptedSetKey(0x39, 0x80);
    FiScriptedAdvanceSeconds(1.0 / 60);
    const HRESULT result = keyboard->Update(nullptr);
    keyboard->Release();
    system->Release();
    if (result != S_OK || g_pressed != 0x39) {
        std::printf("update gave %d, pressed %d\n", static_cast<int>(result), g_pressed);
        return 1;
    }
    std::puts("space pressed");
    return 0;
}
