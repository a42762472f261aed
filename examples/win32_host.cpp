// A Windows host: a window of its own made with the Win32 API, its messages pumped each frame,
// and keyboard and mouse read through frameinput (DirectInput 8) for that window. Runs until
// Escape or the window is closed.
//     frameinput-example-win32.exe [--frames N]
#include "example_host.h"

#include <windows.h>

#include <cstdio>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

bool g_closed = false;

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        g_closed = true;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A window centred on the screen and brought to the front, as a game opens its own.
HWND OpenWindow(HINSTANCE instance) {
    WNDCLASSA description = {};
    description.lpfnWndProc = WindowProcedure;
    description.hInstance = instance;
    description.hCursor = LoadCursor(nullptr, IDC_ARROW);
    description.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    description.lpszClassName = "frameinput example";
    if (RegisterClassA(&description) == 0) {
        return nullptr;
    }
    const int x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
    HWND window = CreateWindowExA(0, description.lpszClassName, "frameinput on Win32",
                                  WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, kWidth, kHeight, nullptr,
                                  nullptr, instance, nullptr);
    if (window != nullptr) {
        SetForegroundWindow(window);
    }
    return window;
}

void PumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

int Run(HINSTANCE instance, HWND window, long frames) {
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
    } else if (keyboard->SetCooperativeLevel(window, level) != S_OK ||
               mouse->SetCooperativeLevel(window, level) != S_OK) {
        std::fprintf(stderr, "SetCooperativeLevel refused the window\n");
    } else {
        keyboard->SetName("keyboard");
        mouse->SetName("mouse");
        keyboard->SetCallback(INPUT_EVENT_PRESSED, PrintPressedKeys);
        keyboard->SetCallback(INPUT_EVENT_RELEASED, PrintReleasedKeys);
        mouse->SetCallback(INPUT_EVENT_PRESSED, PrintPressedButtons);
        mouse->SetCallback(INPUT_EVENT_RELEASED, PrintReleasedButtons);
        mouse->SetCallback(INPUT_EVENT_DOUBLECLICK, PrintDoubleClicks);

        bool keyboardAcquired = false;
        bool mouseAcquired = false;
        bool reading = false;
        bool displayThere = true;
        long frame = 0;
        for (; !g_closed && (frames == 0 || frame < frames); ++frame) {
            // DirectInput on Wine, and window focus everywhere, move only while messages flow.
            PumpMessages();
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
            // A failed Update wrote nothing into keys or motion: they are read only after a
            // success.
            uint8_t keys[256];
            int32_t motion[3];
            const bool keysRead = SUCCEEDED(keyboard->Update(keys));
            const bool motionRead = SUCCEEDED(mouse->Update(motion, nullptr));
            keyboardAcquired = keyboardAcquired && keysRead;
            mouseAcquired = mouseAcquired && motionRead;
            if (motionRead) {
                PrintMotion(motion);
            }
            g_closed = g_closed || (keysRead && (keys[INPUT_KEY_ESCAPE] & 0x80) != 0);
            std::fflush(stdout);
            Sleep(16);
        }
        std::printf("stopped after %ld frames\n", frame);
        status = displayThere ? 0 : 1;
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
    HINSTANCE instance = GetModuleHandleA(nullptr);
    HWND window = OpenWindow(instance);
    if (window == nullptr) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    const int status = Run(instance, window, FramesToRun(argc, argv));
    DestroyWindow(window);
    return status;
}
