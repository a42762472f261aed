// The one boundary between the library and the machine it runs on.
//
// The core, the clock and the devices call nothing of the platform but what is declared here: the
// nine DirectInput 8 calls, the two counter calls and the memory for the library's objects. Each
// library links exactly one implementation: win32/ on DirectInput itself, scripted/ on its script,
// and the native Linux libraries on emulated/ (DirectInput's rules) over their window system
// (x11/, wayland/). Identifiers and data formats cross the boundary by name only; a backend maps
// them to whatever its platform needs (GUID_SysKeyboard, c_dfDIMouse, ...).
//
// What the core relies on from every implementation:
// - The counter works during static initialisation: the clocks read it from constructors that
//   run while the library is loaded, before any other call.
// - A failed GetDeviceState writes nothing into the caller's buffer: the devices keep their last
//   good state in it.
// - A device may outlive the DirectInput object it was created from, and may be released while
//   still acquired: the input system can die before its devices, and a device's release gives
//   back its acquisition itself.
// - No call throws or raises a signal, and none but Acquire, SetCooperativeLevel and Unacquire
//   waits for a server: GetDeviceState returns what has arrived without blocking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include <frameinput/frameinput.h>

namespace frameinput::platform {

// DirectInput's own objects, opaque to the library. On Windows they are IDirectInput8A and
// IDirectInputDevice8A; elsewhere whatever the backend makes.
struct DirectInput;
struct DirectInputDevice;

constexpr uint32_t kDirectInputVersion = 0x0800;

enum class InterfaceIdentifier { DirectInput8A };      // IID_IDirectInput8A
enum class DeviceIdentifier { SysKeyboard, SysMouse }; // GUID_SysKeyboard, GUID_SysMouse
enum class DataFormat { Keyboard, Mouse };             // c_dfDIKeyboard, c_dfDIMouse

constexpr uint32_t kKeyboardStateSize = 256;

// The record of the predefined mouse format, laid out as DIMOUSESTATE: motion since the previous
// read, then the four button bytes.
struct MouseState {
    int32_t x;
    int32_t y;
    int32_t z;
    uint8_t buttons[4];
};
static_assert(sizeof(MouseState) == 16, "the mouse record is 16 bytes");

HRESULT DirectInput8Create(HINSTANCE instance, uint32_t version, InterfaceIdentifier interfaceId,
                           DirectInput **directInput, void *outer);
void ReleaseDirectInput(DirectInput *directInput);

HRESULT CreateDevice(DirectInput *directInput, DeviceIdentifier identifier,
                     DirectInputDevice **device, void *outer);
HRESULT SetDataFormat(DirectInputDevice *device, DataFormat format);
HRESULT SetCooperativeLevel(DirectInputDevice *device, HWND window, uint32_t flags);
HRESULT Acquire(DirectInputDevice *device);
HRESULT GetDeviceState(DirectInputDevice *device, uint32_t size, void *data);
HRESULT Unacquire(DirectInputDevice *device);
void ReleaseDevice(DirectInputDevice *device);

// The performance counter, in counts, and its frequency in counts per second.
void ReadCounterFrequency(int64_t *frequency); // QueryPerformanceFrequency
void ReadCounter(int64_t *count);              // QueryPerformanceCounter

// Memory for the library's objects. Yields null rather than raising when none can be had.
void *AllocateObject(std::size_t size) noexcept;
void FreeObject(void *memory) noexcept;

// The one way the library's objects get memory: every class that the library (or a platform
// behind it) allocates derives from this, so that new (std::nothrow) takes AllocateObject's memory
// and delete gives it back to FreeObject. A factory that gets null reports the exhaustion itself;
// a constructor that raises gets its memory back through the matching placement delete while the
// raise unwinds, before the factory's handler runs. Plain new is left undeclared: it would raise
// where the library answers E_OUTOFMEMORY.
class CPlatformAllocated {
public:
    static void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
        return AllocateObject(size);
    }
    static void operator delete(void *memory, const std::nothrow_t &) noexcept {
        FreeObject(memory);
    }
    static void operator delete(void *memory) noexcept { FreeObject(memory); }
};

} // namespace frameinput::platform
