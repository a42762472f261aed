// The library on the host's own display, beside the host's window on its own headless sway.
#pragma once

#include <poll.h>

#include <array>
#include <vector>

#include "sway_fixture.h"

namespace frameinput::testing {

constexpr uint32_t kNonExclusiveForeground = INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_FOREGROUND;
constexpr uint32_t kExclusiveForeground = INPUT_LEVEL_EXCLUSIVE | INPUT_LEVEL_FOREGROUND;

using KeyStates = std::array<uint8_t, 256>;
using Deltas = std::array<int32_t, 3>;
using Buttons = std::array<uint8_t, 8>;

struct MouseRead {
    HRESULT result;
    Deltas deltas;
    Buttons buttons;
};

class CWaylandTest : public CSwayTest {
protected:
    void SetUp() override {
        CSwayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        CreateDevices();
    }

    void TearDown() override { ReleaseDevices(); }

    void CreateDevices() {
        ASSERT_EQ(CreateInputSystem(m_host.Instance(), &m_system), S_OK);
        ASSERT_EQ(m_system->CreateKeyboard(&m_keyboard), S_OK);
        ASSERT_EQ(m_system->CreateMouse(&m_mouse), S_OK);
    }

    void ReleaseDevices() {
        if (m_mouse != nullptr) {
            EXPECT_EQ(m_mouse->Release(), 0);
        }
        if (m_keyboard != nullptr) {
            EXPECT_EQ(m_keyboard->Release(), 0);
        }
        if (m_system != nullptr) {
            EXPECT_EQ(m_system->Release(), 0);
        }
        m_mouse = nullptr;
        m_keyboard = nullptr;
        m_system = nullptr;
    }

    HRESULT AcquireKeyboard(uint32_t flags = kNonExclusiveForeground) {
        const HRESULT level = m_keyboard->SetCooperativeLevel(m_host.Window(), flags);
        return FAILED(level) ? level : m_keyboard->Acquire();
    }

    HRESULT AcquireMouse(uint32_t flags = kNonExclusiveForeground) {
        const HRESULT level = m_mouse->SetCooperativeLevel(m_host.Window(), flags);
        return FAILED(level) ? level : m_mouse->Acquire();
    }

    // The injected input has reached the host's socket, unread: the library's update must read
    // it itself. (The host connected before the injector, so sway wrote the host's events before
    // it answered the injector's round trip.)
    void SyncWithoutReading() {
        ASSERT_TRUE(m_injector.Sync());
        pollfd readable = {m_host.Descriptor(), POLLIN, 0};
        ASSERT_EQ(poll(&readable, 1, 5000), 1) << "nothing came for the host";
    }

    // A failed update writes nothing, and reads as all up here.
    KeyStates ReadKeys(HRESULT expected = S_OK) {
        KeyStates keys;
        keys.fill(expected == S_OK ? 0xEE : 0);
        EXPECT_EQ(m_keyboard->Update(keys.data()), expected);
        return keys;
    }

    MouseRead ReadMouse() {
        MouseRead read = {};
        read.result = m_mouse->Update(read.deltas.data(), read.buttons.data());
        return read;
    }

    // The keys that read down, by DirectInput code.
    static std::vector<int> DownKeys(const KeyStates &keys) {
        std::vector<int> down;
        for (int code = 0; code < 256; ++code) {
            if ((keys[code] & 0x80) != 0) {
                down.push_back(code);
            }
        }
        return down;
    }

    IInputSystem *m_system = nullptr;
    IKeyboard *m_keyboard = nullptr;
    IMouse *m_mouse = nullptr;
};

} // namespace frameinput::testing
