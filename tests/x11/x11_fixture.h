// A host on its own Xvfb: a focused window of its own, the library's keyboard and mouse on it, and
// a second client that injects input.
#pragma once

#include <gtest/gtest.h>

#include "support/real_components.h"

#include <array>
#include <cstdlib>
#include <memory>

#include "x_server.h"

namespace frameinput::testing {

using KeyStates = std::array<uint8_t, 256>;

struct MouseRead {
    HRESULT result;
    std::array<int32_t, 3> deltas;
    std::array<uint8_t, 8> buttons;
};

class X11Test : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        if (!m_server.Start(&reason)) {
            FRAMEINPUT_SKIP_WITHOUT_COMPONENT("needs an X server for end-to-end input: " << reason);
        }
        setenv("DISPLAY", m_server.Display().c_str(), 1);
        m_client = std::make_unique<XClient>(m_server.Display());
        ASSERT_TRUE(m_client->Connected()) << "no XTest on " << m_server.Display();
        m_window = m_client->CreateWindow();
        m_client->Focus(m_window);
        ASSERT_EQ(CreateInputSystem(reinterpret_cast<HINSTANCE>(1), &m_system), S_OK);
        ASSERT_EQ(m_system->CreateKeyboard(&m_keyboard), S_OK);
        ASSERT_EQ(m_system->CreateMouse(&m_mouse), S_OK);
    }

    void TearDown() override {
        if (m_mouse != nullptr) {
            m_mouse->Release();
        }
        if (m_keyboard != nullptr) {
            m_keyboard->Release();
        }
        if (m_system != nullptr) {
            m_system->Release();
        }
    }

    HRESULT AcquireKeyboard(uint32_t flags = INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_FOREGROUND) {
        const HRESULT level = m_keyboard->SetCooperativeLevel(AsWindowHandle(m_window), flags);
        return FAILED(level) ? level : m_keyboard->Acquire();
    }

    HRESULT AcquireMouse(uint32_t flags = INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_FOREGROUND) {
        const HRESULT level = m_mouse->SetCooperativeLevel(AsWindowHandle(m_window), flags);
        return FAILED(level) ? level : m_mouse->Acquire();
    }

    // A failed update writes nothing, and reads as all up here.
    KeyStates ReadKeys(HRESULT expected = S_OK) {
        KeyStates keys;
        keys.fill(expected == S_OK ? 0xEE : 0);
        EXPECT_EQ(m_keyboard->Update(keys.data()), expected);
        return keys;
    }

    MouseRead ReadMouse() {
        MouseRead read;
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

    XvfbServer m_server;
    std::unique_ptr<XClient> m_client;
    xcb_window_t m_window = XCB_NONE;
    IInputSystem *m_system = nullptr;
    IKeyboard *m_keyboard = nullptr;
    IMouse *m_mouse = nullptr;
};

} // namespace frameinput::testing
