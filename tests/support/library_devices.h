// The library's input system, keyboard and mouse as an end-to-end fixture holds them on a real
// window system, and how its tests acquire and read them.
#pragma once

#include <dirent.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <frameinput/frameinput.h>

namespace frameinput::testing {

using KeyStates = std::array<uint8_t, 256>;
using Deltas = std::array<int32_t, 3>;
using Buttons = std::array<uint8_t, 8>;

struct MouseRead {
    HRESULT result;
    Deltas deltas;
    Buttons buttons;
};

class CLibraryDevices {
protected:
    CLibraryDevices() = default;
    ~CLibraryDevices() = default;

    // The window the devices are acquired on.
    virtual HWND DeviceWindow() const = 0;

    void CreateDevices(HINSTANCE instance) {
        ASSERT_EQ(CreateInputSystem(instance, &m_system), S_OK);
        ASSERT_EQ(m_system->CreateKeyboard(&m_keyboard), S_OK);
        ASSERT_EQ(m_system->CreateMouse(&m_mouse), S_OK);
    }

    // With `expectFreed`, each release must be the last reference to its object.
    void ReleaseDevices(bool expectFreed) {
        if (m_mouse != nullptr) {
            const int32_t count = m_mouse->Release();
            EXPECT_TRUE(!expectFreed || count == 0) << "the mouse still has " << count;
        }
        if (m_keyboard != nullptr) {
            const int32_t count = m_keyboard->Release();
            EXPECT_TRUE(!expectFreed || count == 0) << "the keyboard still has " << count;
        }
        if (m_system != nullptr) {
            const int32_t count = m_system->Release();
            EXPECT_TRUE(!expectFreed || count == 0) << "the system still has " << count;
        }
        m_mouse = nullptr;
        m_keyboard = nullptr;
        m_system = nullptr;
    }

    HRESULT AcquireKeyboard(uint32_t flags = INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_FOREGROUND) {
        const HRESULT level = m_keyboard->SetCooperativeLevel(DeviceWindow(), flags);
        return FAILED(level) ? level : m_keyboard->Acquire();
    }

    HRESULT AcquireMouse(uint32_t flags = INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_FOREGROUND) {
        const HRESULT level = m_mouse->SetCooperativeLevel(DeviceWindow(), flags);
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

// Runs `updates` while the server is stopped (the caller stopped it). An update that waited for
// an answer would never return: a watchdog calls `resume` after ten seconds so that such an update
// fails rather than hangs, and `resume` runs in any case once the updates are done. True when the
// updates finished with no help from the watchdog.
template <class Updates, class Resume> bool FinishWithoutTheServer(Updates updates, Resume resume) {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool timedOut = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        timedOut = !done.wait_for(lock, std::chrono::seconds(10), [&] { return finished; });
        resume();
    });
    updates();
    {
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
    }
    done.notify_one();
    watchdog.join();
    return !timedOut;
}

// How many file descriptors the process has open.
inline int OpenDescriptorCount() {
    DIR *directory = opendir("/proc/self/fd");
    if (directory == nullptr) {
        return -1;
    }
    int count = 0;
    while (readdir(directory) != nullptr) {
        ++count;
    }
    closedir(directory);
    return count;
}

} // namespace frameinput::testing
