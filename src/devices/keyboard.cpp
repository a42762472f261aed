#include "devices/keyboard.h"

#include <cstring>

namespace frameinput {

float g_keyHoldTime[kKeyCount];

namespace {

constexpr float kRepeatThreshold = 1.0f;

// Key states are read eight at a time, so that an update visits only the keys that are down at
// either read rather than all 256; the lowest address must land in the lowest byte.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "key states are read eight at a time, lowest address in the lowest byte");

int LowestSetBit(uint64_t bits) { return __builtin_ctzll(bits); }

// Whether any key is down: four words at a time into four sums, which the compiler does sixteen
// bytes at a time, so that an idle update costs little more than its read.
bool AnyKeyDown(const uint8_t *states) {
    uint64_t down[4] = {0, 0, 0, 0};
    for (int word = 0; word < kKeyCount; word += 32) {
        for (int part = 0; part < 4; ++part) {
            down[part] |= DownBitsOfEight(states + word + 8 * part);
        }
    }
    return ((down[0] | down[1]) | (down[2] | down[3])) != 0;
}

} // namespace

CKeyboard::CKeyboard(CInputSystem *owner) : CDevice(owner) {
    std::memset(m_prevKeys, 0, sizeof m_prevKeys);
    std::memset(m_keys, 0, sizeof m_keys);
    m_anyKeyDown = false;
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

HRESULT CKeyboard::ReadState(platform::DirectInputDevice *device, Frame &frame) {
    // The previous states are saved before the read, which writes straight into m_keys; after a
    // failed read the next update compares against whatever that read left there. Only the down
    // bits are ever compared, so states with no key down need no copy: they read as all up.
    frame.anyWasDown = m_anyKeyDown;
    if (m_anyKeyDown) {
        std::memcpy(m_prevKeys, m_keys, kKeyCount);
    }
    return platform::GetDeviceState(device, platform::kKeyboardStateSize, m_keys);
}

void CKeyboard::Compare(float interval, Frame &frame) {
    frame.repeat.count = 0;
    frame.held.count = 0;
    frame.released.count = 0;
    frame.pressed.count = 0;
    m_anyKeyDown = AnyKeyDown(m_keys);
    if (!frame.anyWasDown && !m_anyKeyDown) {
        return;
    }
    if (!frame.anyWasDown) {
        std::memset(m_prevKeys, 0, kKeyCount);
    }
    for (int word = 0; word < kKeyCount; word += 8) {
        // Only the keys down at either read have anything to report; they are visited in
        // ascending order, lowest byte of the word first.
        uint64_t active = DownBitsOfEight(m_prevKeys + word) | DownBitsOfEight(m_keys + word);
        while (active != 0) {
            const int code = word + LowestSetBit(active) / 8;
            active &= active - 1;
            const uint8_t key = static_cast<uint8_t>(code);
            const bool wasDown = IsDown(m_prevKeys[code]);
            const bool isDown = IsDown(m_keys[code]);
            if (wasDown && !isDown) {
                frame.released.Append(key);
                g_keyHoldTime[code] = 0.0f;
            } else if (wasDown) {
                // Stored and compared as a 32-bit float, so the threshold is met exactly where
                // the stored sums say.
                const float holdTime = g_keyHoldTime[code] + interval;
                g_keyHoldTime[code] = holdTime;
                if (holdTime > kRepeatThreshold || key == kLeftShift || key == kRightShift) {
                    frame.repeat.Append(key);
                }
                frame.held.Append(key);
            } else {
                // A press does not reset the hold time: the release did.
                frame.pressed.Append(key);
            }
        }
    }
}

void CKeyboard::Deliver(KeyEventCallback callback, const CKeyList &list) {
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
