// A fixture that runs one test on a keyboard and on a mouse alike, for the behaviour the two
// kinds share.
#pragma once

#include "support/scripted_fixture.h"

#include <algorithm>
#include <cstring>

namespace frameinput::testing {

enum class DeviceKind { Keyboard, Mouse };

inline void PrintTo(DeviceKind kind, std::ostream *out) {
    *out << (kind == DeviceKind::Keyboard ? "keyboard" : "mouse");
}

inline std::string DeviceKindName(const ::testing::TestParamInfo<DeviceKind> &info) {
    return info.param == DeviceKind::Keyboard ? "Keyboard" : "Mouse";
}

// The caller's buffers of either kind, filled with a pattern that no update writes.
struct Outputs {
    static constexpr uint8_t kUntouched = 0xA5;
    uint8_t keys[256];
    int32_t deltas[3];
    uint8_t buttons[8];

    Outputs() { Fill(); }
    void Fill() {
        std::memset(keys, kUntouched, sizeof keys);
        std::memset(deltas, kUntouched, sizeof deltas);
        std::memset(buttons, kUntouched, sizeof buttons);
    }
};

// The device kind of a test's parameter: the parameter itself, or the `device` of a case.
inline DeviceKind KindOf(DeviceKind kind) { return kind; }
template <class Case> DeviceKind KindOf(const Case &testCase) { return testCase.device; }

// Param is the test's parameter, which names the kind to test.
template <class Param>
class CDeviceTestOf : public CScriptedTest, public ::testing::WithParamInterface<Param> {
protected:
    void SetUp() override {
        CScriptedTest::SetUp();
        if (IsKeyboard()) {
            ASSERT_EQ(system->CreateKeyboard(&keyboard), S_OK);
            device = keyboard;
        } else {
            ASSERT_EQ(system->CreateMouse(&mouse), S_OK);
            device = mouse;
        }
        FiScriptedClearLog();
    }

    void TearDown() override {
        if (device != nullptr) {
            EXPECT_EQ(device->Release(), 0);
        }
        CScriptedTest::TearDown();
    }

    bool IsKeyboard() const { return KindOf(this->GetParam()) == DeviceKind::Keyboard; }
    FiScriptedDevice Scripted() const {
        return IsKeyboard() ? FI_DEVICE_KEYBOARD : FI_DEVICE_MOUSE;
    }

    HRESULT Update(Outputs &outputs) {
        return IsKeyboard() ? keyboard->Update(outputs.keys)
                            : mouse->Update(outputs.deltas, outputs.buttons);
    }
    HRESULT UpdateWithoutOutputs() {
        return IsKeyboard() ? keyboard->Update(nullptr) : mouse->Update(nullptr, nullptr);
    }

    // Registers a recording callback for each of the kind's event kinds.
    void RegisterAll() {
        if (IsKeyboard()) {
            keyboard->SetCallback(INPUT_EVENT_RELEASED, RecordKeys<INPUT_EVENT_RELEASED>);
            keyboard->SetCallback(INPUT_EVENT_REPEAT, RecordKeys<INPUT_EVENT_REPEAT>);
            keyboard->SetCallback(INPUT_EVENT_PRESSED, RecordKeys<INPUT_EVENT_PRESSED>);
            keyboard->SetCallback(INPUT_EVENT_HELD, RecordKeys<INPUT_EVENT_HELD>);
        } else {
            mouse->SetCallback(INPUT_EVENT_RELEASED, RecordButtons<INPUT_EVENT_RELEASED>);
            mouse->SetCallback(INPUT_EVENT_REPEAT, RecordButtons<INPUT_EVENT_REPEAT>);
            mouse->SetCallback(INPUT_EVENT_PRESSED, RecordButtons<INPUT_EVENT_PRESSED>);
            mouse->SetCallback(INPUT_EVENT_HELD, RecordButtons<INPUT_EVENT_HELD>);
            mouse->SetCallback(INPUT_EVENT_DOUBLECLICK, RecordButtons<INPUT_EVENT_DOUBLECLICK>);
        }
    }

    // Puts the first button or a key down.
    void PressSomething() {
        if (IsKeyboard()) {
            FiScriptedSetKey(0x1E, 0x80);
        } else {
            FiScriptedSetMouseButton(0, 0x80);
        }
    }

    // True when the outputs of this kind hold the given byte throughout.
    bool OutputsAre(const Outputs &outputs, uint8_t byte) const {
        auto all = [byte](const void *data, size_t size) {
            const auto *bytes = static_cast<const uint8_t *>(data);
            return std::all_of(bytes, bytes + size, [byte](uint8_t b) { return b == byte; });
        };
        if (IsKeyboard()) {
            return all(outputs.keys, sizeof outputs.keys);
        }
        return all(outputs.deltas, sizeof outputs.deltas) &&
               all(outputs.buttons, sizeof outputs.buttons);
    }

    size_t CountCalls(FiScriptedCall call) const {
        size_t count = 0;
        for (const FiScriptedRecord &record : Log()) {
            count += record.call == call ? 1 : 0;
        }
        return count;
    }

    IKeyboard *keyboard = nullptr;
    IMouse *mouse = nullptr;
    IInputDevice *device = nullptr;
};

using CDeviceTest = CDeviceTestOf<DeviceKind>;

} // namespace frameinput::testing
