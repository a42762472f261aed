#include "devices/keyboard.h"

#include <cstring>

namespace frameinput {

float g_keyHoldTime[kKeyCount];

namespace {

constexpr float kRepeatThreshold = 1.0f;

// Eight key states at once, so that an update walks only the words in which some key is down.
uint64_t DownBitsOfWord(const uint8_t *states) {
    uint64_t word;
    std::memcpy(&word, states, sizeof word);
    return word & 0x8080808080808080ull;
}

} // namespace

CKeyboard::CKeyboard(CInputSystem *owner) : CDevice(owner) {
    std::memset(m_prevKeys, 0, sizeof m_prevKeys);
    std::memset(m_keys, 0, sizeof m_keys);
    ClearTables();
}

void CKeyboard::ClearTables() {
    for (float &holdTime : g_keyHoldTime) {
        holdTime = 0.0f;
    }
}

void INPUT_STDCALL CKeyboard::SetCallback(InputEventKind kind, KeyEventCallback callback) {
    if (KeyEventCallback *field = CommonCallbackField(kind)) {
        *field = callback;
    }
}

HRESULT INPUT_STDCALL CKeyboard::Update(uint8_t *keys) { return RunUpdate(keys); }

void CKeyboard::ZeroOutputs(uint8_t *keys) {
    if (keys != nullptr) {
        std::memset(keys, 0, kKeyCount);
    }
}

HRESULT CKeyboard::ReadState(platform::DirectInputDevice *device, Frame &) {
    // The previous states are saved before the read, which writes straight into m_keys; after a
    // failed read the next update compares against whatever that read left there.
    std::memcpy(m_prevKeys, m_keys, kKeyCount);
    return platform::GetDeviceState(device, platform::kKeyboardStateSize, m_keys);
}

void CKeyboard::Compare(float interval, Frame &frame) {
    frame.repeat.count = 0;
    frame.held.count = 0;
    frame.released.count = 0;
    frame.pressed.count = 0;
    for (int word = 0; word < kKeyCount; word += 8) {
        // Words in which every key is up at both reads hold nothing to report.
        if ((DownBitsOfWord(m_prevKeys + word) | DownBitsOfWord(m_keys + word)) == 0) {
            continue;
        }
        for (int code = word; code < word + 8; ++code) {
            const uint8_t key = static_cast<uint8_t>(code);
            const bool wasDown = IsDown(m_prevKeys[code]);
            const bool isDown = IsDown(m_keys[code]);
            if (wasDown && !isDown) {
                frame.released.Append(key);
                g_keyHoldTime[code] = 0.0f;
            } else if (wasDown && isDown) {
                // Stored and compared as a 32-bit float, so the threshold is met exactly where
                // the stored sums say.
                const float holdTime = g_keyHoldTime[code] + interval;
                g_keyHoldTime[code] = holdTime;
                if (holdTime > kRepeatThreshold || key == kLeftShift || key == kRightShift) {
                    frame.repeat.Append(key);
                }
                frame.held.Append(key);
            } else if (isDown) {
                // A press does not reset the hold time: the release did.
                frame.pressed.Append(key);
            }
        }
    }
}

void CKeyboard::Deliver(KeyEventCallback callback, const KeyList &list) {
    if (callback != nullptr) {
        callback(list.keys, list.count);
    }
}

void CKeyboard::CopyOut(uint8_t *keys) {
    if (keys != nullptr) {
        std::memcpy(keys, m_keys, kKeyCount);
    }
}

} // namespace frameinput
