// A fixture that gives each test a fresh scripted platform and an input system on it, and
// records what the host callbacks receive.
#pragma once

#include <frameinput/frameinput.h>
#include <frameinput/scripted.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace frameinput::testing {

// Any non-null handle serves as the host's module instance.
inline HINSTANCE TestInstance() {
    static int instance;
    return reinterpret_cast<HINSTANCE>(&instance);
}

inline HRESULT AsResult(uint32_t value) { return static_cast<HRESULT>(value); }

// One callback call: the kind it was registered for and what it received.
struct CallbackCall {
    InputEventKind kind;
    std::vector<uint8_t> items; // key codes, or the eight button flags
    std::vector<int32_t> deltas;

    bool operator==(const CallbackCall &other) const {
        return kind == other.kind && items == other.items && deltas == other.deltas;
    }
};

inline std::ostream &operator<<(std::ostream &out, const CallbackCall &call) {
    out << "{kind " << static_cast<uint32_t>(call.kind) << ":";
    for (uint8_t item : call.items) {
        out << " " << static_cast<int>(item);
    }
    if (!call.deltas.empty()) {
        out << " motion";
        for (int32_t delta : call.deltas) {
            out << " " << delta;
        }
    }
    return out << "}";
}

// Host callbacks are plain functions, so what they receive goes to one process-wide list.
inline std::vector<CallbackCall> &Calls() {
    static std::vector<CallbackCall> calls;
    return calls;
}

template <InputEventKind Kind> void INPUT_CDECL RecordKeys(const uint8_t *keys, int32_t count) {
    Calls().push_back({Kind, std::vector<uint8_t>(keys, keys + count), {}});
}

template <InputEventKind Kind>
void INPUT_CDECL RecordButtons(const uint8_t *buttons, int32_t count, const int32_t *deltas) {
    Calls().push_back({Kind, std::vector<uint8_t>(buttons, buttons + count),
                       std::vector<int32_t>(deltas, deltas + 3)});
}

class CScriptedTest : public ::testing::Test {
protected:
    void SetUp() override {
        FiScriptedReset();
        Calls().clear();
        ASSERT_EQ(CreateInputSystem(TestInstance(), &system), S_OK);
        ASSERT_NE(system, nullptr);
    }

    void TearDown() override {
        if (system != nullptr) {
            system->Release();
        }
        EXPECT_EQ(FiScriptedLiveDirectInputs(), 0) << "an object outlived its test";
        EXPECT_EQ(FiScriptedLiveDevices(FI_DEVICE_NONE), 0) << "a device outlived its test";
    }

    std::vector<FiScriptedRecord> Log() const {
        std::vector<FiScriptedRecord> records(FiScriptedLogSize());
        for (size_t index = 0; index < records.size(); ++index) {
            FiScriptedLogAt(index, &records[index]);
        }
        return records;
    }

    IInputSystem *system = nullptr;
};

} // namespace frameinput::testing
