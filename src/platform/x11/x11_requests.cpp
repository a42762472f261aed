// What the emulated layer asks of the X server outside a read: windows, focus, grabs and the
// state a device is seeded with. Each may make a round trip; none is made inside a read.
#include "x11_window_system.h"

#include <cstring>

namespace frameinput::platform::x11 {

namespace {

constexpr int kLongestWindowChain = 64;

// Whether `window` is `ancestor` or lies inside it.
bool IsWithin(xcb_connection_t *connection, xcb_window_t window, xcb_window_t ancestor) {
    for (int depth = 0; depth < kLongestWindowChain && window != XCB_NONE; ++depth) {
        if (window == ancestor) {
            return true;
        }
        const auto tree =
            Own(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        if (tree == nullptr) {
            return false;
        }
        window = tree->root == window ? XCB_NONE : tree->parent;
    }
    return false;
}

// AlreadyGrabbed and Frozen: another client holds the device; NotViewable: the window cannot
// take it now.
bool IsGranted(const uint8_t *status) {
    return status != nullptr && *status == XCB_GRAB_STATUS_SUCCESS;
}

} // namespace

bool CX11WindowSystem::IsWindowHandle(WindowHandle window) { return window <= UINT32_MAX; }

bool CX11WindowSystem::WindowExists(WindowHandle window) {
    CPipeSignalGuard guard;
    return Own(xcb_get_window_attributes_reply(
               m_connection,
               xcb_get_window_attributes(m_connection, static_cast<xcb_window_t>(window)),
               nullptr)) != nullptr;
}

bool CX11WindowSystem::PointerWithin(xcb_window_t window) {
    xcb_window_t under = m_root;
    for (int depth = 0; depth < kLongestWindowChain && under != XCB_NONE; ++depth) {
        if (under == window) {
            return true;
        }
        const auto pointer = Own(
            xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, under), nullptr));
        if (pointer == nullptr) {
            return false;
        }
        under = pointer->child;
    }
    return false;
}

bool CX11WindowSystem::HasFocus(WindowHandle window) {
    CPipeSignalGuard guard;
    const auto focus =
        Own(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    if (focus == nullptr) {
        return false;
    }
    const xcb_window_t focused = focus->focus;
    if (focused == XCB_INPUT_FOCUS_POINTER_ROOT) {
        // Keys go to whatever window the pointer is in.
        return PointerWithin(static_cast<xcb_window_t>(window));
    }
    return IsWithin(m_connection, focused, static_cast<xcb_window_t>(window));
}

uint32_t CX11WindowSystem::Seed(DeviceIdentifier kind, IStateSeed &seed) {
    CPipeSignalGuard guard;
    return kind == DeviceIdentifier::SysKeyboard ? SeedKeyboard(seed) : SeedMouse(seed);
}

// The keys down now, by one query; its sequence number is the serial of the seed.
uint32_t CX11WindowSystem::SeedKeyboard(IStateSeed &seed) {
    const xcb_query_keymap_cookie_t cookie = xcb_query_keymap(m_connection);
    const auto keymap = Own(xcb_query_keymap_reply(m_connection, cookie, nullptr));
    if (keymap != nullptr) {
        std::memcpy(m_keysDown, keymap->keys, sizeof m_keysDown);
        m_keysSerial = cookie.sequence;
        for (uint32_t keycode = 0; keycode < 256; ++keycode) {
            const uint8_t code = XKeycodeToKeyCode(keycode);
            if (code != 0 && (keymap->keys[keycode / 8] & (1u << (keycode % 8))) != 0) {
                seed.KeyDown(code);
            }
        }
    }
    return cookie.sequence;
}

uint32_t CX11WindowSystem::SeedMouse(IStateSeed &seed) {
    const xcb_input_xi_query_pointer_cookie_t cookie =
        xcb_input_xi_query_pointer(m_connection, m_root, m_pointer);
    const auto pointer = Own(xcb_input_xi_query_pointer_reply(m_connection, cookie, nullptr));
    if (pointer == nullptr) {
        return cookie.sequence;
    }
    const uint32_t *words = xcb_input_xi_query_pointer_buttons(pointer.get());
    const int wordCount = xcb_input_xi_query_pointer_buttons_length(pointer.get());
    // X buttons 1, 3, 2 and 8 are DirectInput's 0 to 3.
    const uint32_t buttons[emulated::kMouseButtons] = {1, 3, 2, 8};
    for (int index = 0; index < emulated::kMouseButtons; ++index) {
        const uint32_t bit = buttons[index];
        if (static_cast<int>(bit / 32) < wordCount && (words[bit / 32] & (1u << (bit % 32)))) {
            seed.ButtonDown(index);
        }
    }
    return cookie.sequence;
}

bool CX11WindowSystem::Grab(DeviceIdentifier kind, WindowHandle handle) {
    CPipeSignalGuard guard;
    const auto window = static_cast<xcb_window_t>(handle);
    if (kind == DeviceIdentifier::SysKeyboard) {
        const auto reply =
            Own(xcb_grab_keyboard_reply(m_connection,
                                        xcb_grab_keyboard(m_connection, 0, window, XCB_CURRENT_TIME,
                                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                        nullptr));
        return IsGranted(reply != nullptr ? &reply->status : nullptr);
    }
    // Confined to the window, with no cursor: the motion is the host's to show.
    const auto reply = Own(xcb_grab_pointer_reply(
        m_connection,
        xcb_grab_pointer(m_connection, 0, window, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                         window, InvisibleCursor(), XCB_CURRENT_TIME),
        nullptr));
    return IsGranted(reply != nullptr ? &reply->status : nullptr);
}

void CX11WindowSystem::Ungrab(DeviceIdentifier kind) {
    CPipeSignalGuard guard;
    if (kind == DeviceIdentifier::SysKeyboard) {
        xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
    } else {
        xcb_ungrab_pointer(m_connection, XCB_CURRENT_TIME);
    }
}

void CX11WindowSystem::Synchronize() {
    CPipeSignalGuard guard;
    Own(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

} // namespace frameinput::platform::x11
