// The native Linux platform: DirectInput's nine calls answered from an X display.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "evdev_keys.h"
#include "platform/platform.h"
#include "x11_connection.h"

namespace frameinput::platform {

namespace {

using x11::CConnection;
using x11::CPipeSignalGuard;

constexpr int kLongestWindowChain = 64;

bool IsKeyboard(const DirectInputDevice &device) {
    return device.kind == DeviceIdentifier::SysKeyboard;
}

// Whether `window` is `ancestor` or lies inside it.
bool IsWithin(xcb_connection_t *connection, xcb_window_t window, xcb_window_t ancestor) {
    for (int depth = 0; depth < kLongestWindowChain && window != XCB_NONE; ++depth) {
        if (window == ancestor) {
            return true;
        }
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        if (tree == nullptr) {
            return false;
        }
        window = tree->root == window ? XCB_NONE : tree->parent;
        std::free(tree);
    }
    return false;
}

// Whether the pointer is in `window` or in a window inside it.
bool PointerWithin(CConnection &connection, xcb_window_t window) {
    xcb_window_t under = connection.Root();
    for (int depth = 0; depth < kLongestWindowChain && under != XCB_NONE; ++depth) {
        if (under == window) {
            return true;
        }
        xcb_query_pointer_reply_t *pointer = xcb_query_pointer_reply(
            connection.Handle(), xcb_query_pointer(connection.Handle(), under), nullptr);
        if (pointer == nullptr) {
            return false;
        }
        under = pointer->child;
        std::free(pointer);
    }
    return false;
}

bool HasFocus(CConnection &connection, xcb_window_t window) {
    xcb_get_input_focus_reply_t *focus = xcb_get_input_focus_reply(
        connection.Handle(), xcb_get_input_focus(connection.Handle()), nullptr);
    if (focus == nullptr) {
        return false;
    }
    const xcb_window_t focused = focus->focus;
    std::free(focus);
    if (focused == XCB_INPUT_FOCUS_POINTER_ROOT) {
        // Keys go to whatever window the pointer is in.
        return PointerWithin(connection, window);
    }
    return IsWithin(connection.Handle(), focused, window);
}

HRESULT GrabResult(uint8_t status) {
    // AlreadyGrabbed and Frozen: another client holds the device; NotViewable: the window
    // cannot take it now.
    return status == XCB_GRAB_STATUS_SUCCESS ? S_OK : kResultOtherHasPriority;
}

HRESULT Grab(DirectInputDevice &device) {
    CConnection &connection = *device.connection;
    xcb_connection_t *handle = connection.Handle();
    uint8_t status = XCB_GRAB_STATUS_NOT_VIEWABLE;
    if (IsKeyboard(device)) {
        xcb_grab_keyboard_reply_t *reply =
            xcb_grab_keyboard_reply(handle,
                                    xcb_grab_keyboard(handle, 0, device.window, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr);
        if (reply != nullptr) {
            status = reply->status;
            std::free(reply);
        }
    } else {
        // Confined to the window, with no cursor: the motion is the host's to show.
        xcb_grab_pointer_reply_t *reply = xcb_grab_pointer_reply(
            handle,
            xcb_grab_pointer(handle, 0, device.window, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                             device.window, connection.InvisibleCursor(), XCB_CURRENT_TIME),
            nullptr);
        if (reply != nullptr) {
            status = reply->status;
            std::free(reply);
        }
    }
    device.grabbed = status == XCB_GRAB_STATUS_SUCCESS;
    return GrabResult(status);
}

void Ungrab(DirectInputDevice &device) {
    if (!device.grabbed) {
        return;
    }
    device.grabbed = false;
    // A grab is the connection's, not the device's: it stays while another device of the same
    // kind on this connection holds it too.
    for (DirectInputDevice *other = device.connection->Devices(); other != nullptr;
         other = other->next) {
        if (other != &device && other->grabbed && other->kind == device.kind) {
            return;
        }
    }
    xcb_connection_t *handle = device.connection->Handle();
    if (IsKeyboard(device)) {
        xcb_ungrab_keyboard(handle, XCB_CURRENT_TIME);
    } else {
        xcb_ungrab_pointer(handle, XCB_CURRENT_TIME);
    }
}

void ClearState(DirectInputDevice &device) {
    std::memset(device.keysDown, 0, sizeof device.keysDown);
    std::memset(device.keysPressed, 0, sizeof device.keysPressed);
    std::memset(device.motion, 0, sizeof device.motion);
    device.wheel = 0;
    std::memset(device.buttonsDown, 0, sizeof device.buttonsDown);
    std::memset(device.buttonsPressed, 0, sizeof device.buttonsPressed);
}

// The state as it stands now, by one query; events numbered before it are left out from then on.
void SeedState(DirectInputDevice &device) {
    CConnection &connection = *device.connection;
    xcb_connection_t *handle = connection.Handle();
    ClearState(device);
    if (IsKeyboard(device)) {
        const xcb_query_keymap_cookie_t cookie = xcb_query_keymap(handle);
        device.seedSequence = cookie.sequence;
        xcb_query_keymap_reply_t *keymap = xcb_query_keymap_reply(handle, cookie, nullptr);
        if (keymap == nullptr) {
            return;
        }
        for (uint32_t keycode = 8; keycode < 256; ++keycode) {
            if ((keymap->keys[keycode / 8] & (1u << (keycode % 8))) != 0) {
                const uint8_t code = x11::EvdevToKeyCode(keycode - 8);
                if (code != 0) {
                    device.keysDown[code] = 0x80;
                }
            }
        }
        std::free(keymap);
        return;
    }
    const xcb_input_xi_query_pointer_cookie_t cookie =
        xcb_input_xi_query_pointer(handle, connection.Root(), connection.Pointer());
    device.seedSequence = cookie.sequence;
    xcb_input_xi_query_pointer_reply_t *pointer =
        xcb_input_xi_query_pointer_reply(handle, cookie, nullptr);
    if (pointer == nullptr) {
        return;
    }
    const uint32_t *words = xcb_input_xi_query_pointer_buttons(pointer);
    const int wordCount = xcb_input_xi_query_pointer_buttons_length(pointer);
    const uint32_t buttons[4] = {1, 3, 2, 8};
    for (int index = 0; index < 4; ++index) {
        const uint32_t bit = buttons[index];
        if (static_cast<int>(bit / 32) < wordCount && (words[bit / 32] & (1u << (bit % 32)))) {
            device.buttonsDown[index] = 0x80;
        }
    }
    std::free(pointer);
}

// Gives back what Acquire took: the grab, the selections. Nothing is sent on a dead connection.
void EndAcquisition(DirectInputDevice &device) {
    CConnection &connection = *device.connection;
    device.acquired = false;
    device.lost = false;
    ClearState(device);
    if (connection.Broken()) {
        device.grabbed = false;
        return;
    }
    CPipeSignalGuard guard;
    Ungrab(device);
    connection.UpdateSelections(device);
    // A round trip, so that what was given back is given back before this returns: another
    // client's grab right after succeeds.
    std::free(xcb_get_input_focus_reply(connection.Handle(),
                                        xcb_get_input_focus(connection.Handle()), nullptr));
}

void WriteKeyboard(DirectInputDevice &device, uint8_t *keys) {
    for (uint32_t code = 0; code < kKeyboardStateSize; ++code) {
        keys[code] = device.keysDown[code] | device.keysPressed[code];
    }
    std::memset(device.keysPressed, 0, sizeof device.keysPressed);
}

void WriteMouse(DirectInputDevice &device, MouseState *state) {
    for (int axis = 0; axis < 2; ++axis) {
        // Whole units out; the fraction stays for the next read.
        const int64_t whole = device.motion[axis] >> 32;
        device.motion[axis] -= static_cast<int64_t>(static_cast<uint64_t>(whole) << 32);
        (axis == 0 ? state->x : state->y) = static_cast<int32_t>(whole);
    }
    state->z = device.wheel;
    device.wheel = 0;
    for (int index = 0; index < 4; ++index) {
        state->buttons[index] = device.buttonsDown[index] | device.buttonsPressed[index];
    }
    std::memset(device.buttonsPressed, 0, sizeof device.buttonsPressed);
}

bool ValidLevel(uint32_t flags) {
    const uint32_t exclusivity = flags & (kExclusive | kNonExclusive);
    const uint32_t activity = flags & (kForeground | kBackground);
    return (exclusivity == kExclusive || exclusivity == kNonExclusive) &&
           (activity == kForeground || activity == kBackground);
}

bool WindowExists(xcb_connection_t *connection, xcb_window_t window) {
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr);
    std::free(attributes);
    return attributes != nullptr;
}

} // namespace

HRESULT DirectInput8Create(HINSTANCE, uint32_t version, InterfaceIdentifier,
                           DirectInput **directInput, void *outer) {
    if (directInput == nullptr) {
        return kResultInvalidParam;
    }
    *directInput = nullptr;
    if (outer != nullptr) {
        return kResultNoAggregation;
    }
    if (version != kDirectInputVersion) {
        return version < kDirectInputVersion ? kResultOldVersion : kResultBetaVersion;
    }
    auto *created = new (std::nothrow) DirectInput();
    if (created == nullptr) {
        return E_OUTOFMEMORY;
    }
    HRESULT result = S_OK;
    created->connection = CConnection::Open(&result);
    if (created->connection == nullptr) {
        delete created;
        return result;
    }
    *directInput = created;
    return S_OK;
}

void ReleaseDirectInput(DirectInput *directInput) {
    directInput->connection->Release();
    delete directInput;
}

HRESULT CreateDevice(DirectInput *directInput, DeviceIdentifier identifier,
                     DirectInputDevice **device, void *outer) {
    if (device == nullptr) {
        return kResultInvalidParam;
    }
    *device = nullptr;
    if (outer != nullptr) {
        return kResultNoAggregation;
    }
    auto *created = new (std::nothrow) DirectInputDevice();
    if (created == nullptr) {
        return E_OUTOFMEMORY;
    }
    created->kind = identifier;
    created->flags = kNonExclusive | kBackground;
    created->window = XCB_NONE;
    created->connection = directInput->connection;
    created->connection->Attach(created);
    *device = created;
    return S_OK;
}

HRESULT SetDataFormat(DirectInputDevice *device, DataFormat format) {
    if (device->acquired) {
        return kResultAcquired;
    }
    const bool matches = (format == DataFormat::Keyboard) == IsKeyboard(*device);
    if (!matches) {
        return kResultInvalidParam;
    }
    device->formatSet = true;
    return S_OK;
}

HRESULT SetCooperativeLevel(DirectInputDevice *device, HWND window, uint32_t flags) {
    if (!ValidLevel(flags)) {
        return kResultInvalidParam;
    }
    if ((flags & kExclusive) != 0 && (flags & kBackground) != 0) {
        return kResultUnsupported; // refused for the system keyboard and mouse
    }
    const auto windowId = reinterpret_cast<uintptr_t>(window);
    const bool windowless = (flags & ~kNoWindowsKey) == (kNonExclusive | kBackground);
    if ((windowId == 0 && !windowless) || windowId > UINT32_MAX) {
        return kResultBadHandle;
    }
    if (device->acquired) {
        return kResultAcquired;
    }
    CConnection &connection = *device->connection;
    if (connection.Broken()) {
        return kResultNotInitialized;
    }
    if (windowId != 0) {
        CPipeSignalGuard guard;
        if (!WindowExists(connection.Handle(), static_cast<xcb_window_t>(windowId))) {
            return kResultBadHandle;
        }
    }
    device->window = static_cast<xcb_window_t>(windowId);
    device->windowDestroyed = false;
    device->flags = flags;
    return S_OK;
}

HRESULT Acquire(DirectInputDevice *device) {
    if (!device->formatSet) {
        return kResultInvalidParam;
    }
    if (device->acquired) {
        return kResultNoEffect;
    }
    CConnection &connection = *device->connection;
    if (connection.Broken()) {
        return kResultNotInitialized;
    }
    if (device->windowDestroyed) {
        return kResultBadHandle;
    }
    CPipeSignalGuard guard;
    // Selected first, then seeded, then focus asked: every change after the seed is an event the
    // next read takes, a loss of focus included.
    device->acquired = true;
    device->lost = false;
    device->focusAway = false;
    // Its first read reads the socket itself.
    device->socketReadsSeen = connection.SocketReads();
    connection.UpdateSelections(*device);
    SeedState(*device);
    HRESULT result = S_OK;
    if (device->window != XCB_NONE) {
        if ((device->flags & kForeground) != 0 && !HasFocus(connection, device->window)) {
            result = kResultOtherHasPriority;
        } else if ((device->flags & kExclusive) != 0) {
            result = Grab(*device);
        }
    }
    if (connection.Broken()) {
        device->acquired = false;
        device->grabbed = false;
        return kResultNotInitialized;
    }
    if (FAILED(result)) {
        EndAcquisition(*device);
    }
    return result;
}

HRESULT GetDeviceState(DirectInputDevice *device, uint32_t size, void *data) {
    const uint32_t expected = IsKeyboard(*device) ? kKeyboardStateSize : sizeof(MouseState);
    if (data == nullptr || size != expected) {
        return kResultInvalidParam;
    }
    if (!device->acquired) {
        return kResultNotAcquired;
    }
    device->connection->Drain(*device);
    if (device->lost) {
        EndAcquisition(*device);
        return kResultInputLost;
    }
    if (IsKeyboard(*device)) {
        WriteKeyboard(*device, static_cast<uint8_t *>(data));
    } else {
        MouseState state;
        WriteMouse(*device, &state);
        std::memcpy(data, &state, sizeof state);
    }
    return S_OK;
}

HRESULT Unacquire(DirectInputDevice *device) {
    if (!device->acquired) {
        return kResultNoEffect;
    }
    EndAcquisition(*device);
    return S_OK;
}

void ReleaseDevice(DirectInputDevice *device) {
    if (device->acquired) {
        EndAcquisition(*device);
    }
    device->connection->Detach(device);
    delete device;
}

void ReadCounterFrequency(int64_t *frequency) { *frequency = 1000000000; }

void ReadCounter(int64_t *count) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    *count = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void *AllocateObject(std::size_t size) noexcept { return std::malloc(size); }

void FreeObject(void *memory) noexcept { std::free(memory); }

} // namespace frameinput::platform
