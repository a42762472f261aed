// The device layer that keyboards and mice share: the owner reference, the DirectInput device,
// acquisition, the callback fields, and the creation, final release and Update sequences.
//
// A kind derives from CDevice<its interface, its callback type, itself> and supplies, as members
// the sequences below call:
//   kIdentifier, kFormat              the device identifier and predefined data format;
//   kRestartsClockAtCreation          whether creation restarts the kind's clock;
//   kTestsForDevice                   whether Update reports a missing DirectInput device;
//   Clock(), ClearTables()            the kind's clock and process-wide tables;
//   Frame                             the storage of one Update call: the read record, the lists;
//   ZeroOutputs, ReadState, Compare, Deliver, DeliverLast, CopyOut   the steps of Update.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

#include "core/input_system.h"
#include "core/object.h"
#include "platform/platform.h"

namespace frameinput {

// Hold times and times since release are compared as the 32-bit sums they are stored as; x87
// code (the 32-bit x86 default) would compare them in extended precision and misjudge a
// double-click at exactly 0.3 s.
static_assert(FLT_EVAL_METHOD == 0, "build 32-bit x86 with -msse2 -mfpmath=sse");

template <class Interface, class Callback, class Kind> class CDevice : public CObject<Interface> {
public:
    HRESULT INPUT_STDCALL SetCooperativeLevel(HWND window, uint32_t flags) override {
        if (m_device == nullptr) {
            return INPUT_E_NODEVICE;
        }
        return platform::SetCooperativeLevel(m_device, window, flags);
    }

    HRESULT INPUT_STDCALL Acquire() override {
        if (m_device == nullptr) {
            return INPUT_E_NODEVICE;
        }
        const HRESULT result = platform::Acquire(m_device);
        m_acquired = SUCCEEDED(result) ? 1 : 0;
        return result;
    }

    HRESULT INPUT_STDCALL Unacquire() override {
        if (m_device == nullptr) {
            return INPUT_E_NODEVICE;
        }
        platform::Unacquire(m_device);
        m_acquired = 0;
        return S_OK;
    }

    int32_t INPUT_STDCALL Release() override {
        const int32_t count = this->DropReference();
        if (count != 0) {
            return count;
        }
        // The owner goes first: when this device held the last reference on its system, the
        // system and its DirectInput object are gone before this device's DirectInput device.
        if (m_system != nullptr) {
            m_system->Release();
            m_system = nullptr;
        }
        // Released without Unacquire, as DirectInput allows.
        if (m_device != nullptr) {
            platform::ReleaseDevice(m_device);
            m_device = nullptr;
        }
        Kind::ClearTables();
        Kind::Clock().Restart();
        // Released from inside one of its own callbacks: the Update under way still runs on this
        // object, calls no further callback and frees it as it returns.
        if (m_delivery == Delivery::Running) {
            m_delivery = Delivery::ReleasedWhileRunning;
            return 0;
        }
        delete static_cast<Kind *>(this);
        return 0;
    }

protected:
    // Creation up to the kind's own fields. Raises the bare HRESULT of a failing DirectInput call
    // after giving back what it took, in the order of the final release.
    explicit CDevice(CInputSystem *owner) {
        if (Kind::kRestartsClockAtCreation) {
            Kind::Clock().Restart();
        }
        m_system = owner;
        m_system->AddRef();
        m_device = nullptr;
        HRESULT result = platform::CreateDevice(m_system->GetDirectInput(), Kind::kIdentifier,
                                                &m_device, nullptr);
        if (FAILED(result)) {
            m_system->Release();
            throw result;
        }
        result = platform::SetDataFormat(m_device, Kind::kFormat);
        if (FAILED(result)) {
            m_system->Release();
            platform::ReleaseDevice(m_device);
            throw result;
        }
        m_acquired = 0;
        m_onRepeat = nullptr;
        m_onHeld = nullptr;
        m_onReleased = nullptr;
        m_onPressed = nullptr;
    }
    ~CDevice() = default;

    // The callback field for a kind, or null for a kind outside the four that every device takes.
    // The kind is taken as unsigned, so negative values fall outside too.
    Callback *CommonCallbackField(InputEventKind kind) {
        switch (static_cast<uint32_t>(kind)) {
        case INPUT_EVENT_RELEASED:
            return &m_onReleased;
        case INPUT_EVENT_REPEAT:
            return &m_onRepeat;
        case INPUT_EVENT_PRESSED:
            return &m_onPressed;
        case INPUT_EVENT_HELD:
            return &m_onHeld;
        default:
            return nullptr;
        }
    }

    // The frame of Update. The outputs are the caller's buffers, each possibly null.
    template <class... Outputs> HRESULT RunUpdate(Outputs... outputs) {
        // Only a callback of this device reaches here while its callbacks run. Refused before the
        // clock is read, so that the interval stays whole for the next Update.
        if (m_delivery != Delivery::Idle) {
            return INPUT_E_NOTSUPPORTED;
        }
        Kind &kind = static_cast<Kind &>(*this);
        // At every call and before any test: every call uses up the interval since the clock's
        // previous reading, whatever it goes on to do.
        const float interval = static_cast<float>(Kind::Clock().Elapsed());
        if (Kind::kTestsForDevice && m_device == nullptr) {
            return INPUT_E_NODEVICE;
        }
        if (m_acquired == 0) {
            kind.ZeroOutputs(outputs...);
            return S_OK;
        }
        typename Kind::Frame frame;
        if (FAILED(kind.ReadState(m_device, frame))) {
            // Through the table, so the device's own acquisition rules and flag apply.
            return static_cast<Interface *>(this)->Acquire();
        }
        kind.Compare(interval, frame);
        // Each field is read just before its call: a callback that registers another changes the
        // calls that follow it in this same update.
        m_delivery = Delivery::Running;
        if (DeliverWhileHeld(m_onRepeat, frame.repeat) && DeliverWhileHeld(m_onHeld, frame.held) &&
            DeliverWhileHeld(m_onReleased, frame.released) &&
            DeliverWhileHeld(m_onPressed, frame.pressed)) {
            kind.DeliverLast(frame);
        }
        const bool released = m_delivery == Delivery::ReleasedWhileRunning;
        m_delivery = Delivery::Idle;
        // The read succeeded, so its states go out even to a host that has let the device go.
        kind.CopyOut(outputs...);
        if (released) {
            delete &kind;
        }
        return S_OK;
    }

    CInputSystem *m_system = nullptr;
    platform::DirectInputDevice *m_device = nullptr;
    int32_t m_acquired = 0;
    Callback m_onRepeat = nullptr;
    Callback m_onHeld = nullptr;
    Callback m_onReleased = nullptr;
    Callback m_onPressed = nullptr;

private:
    // Where Update stands with the host's callbacks: a host may release the device, or call its
    // Update, from inside one of them.
    enum class Delivery : uint8_t { Idle, Running, ReleasedWhileRunning };

    // Calls one callback of the kind; false once the host has made the final release in it.
    template <class List> bool DeliverWhileHeld(Callback callback, const List &list) {
        static_cast<Kind &>(*this).Deliver(callback, list);
        return m_delivery == Delivery::Running;
    }

    Delivery m_delivery = Delivery::Idle;
};

// A state byte means down when bit 7 is set; the other bits play no part.
constexpr uint8_t kDown = 0x80;
inline bool IsDown(uint8_t state) { return (state & kDown) != 0; }

// The down bits of eight states at once, each left in its own byte.
inline uint64_t DownBitsOfEight(const uint8_t *states) {
    uint64_t word;
    std::memcpy(&word, states, sizeof word);
    return word & 0x8080808080808080ull;
}

} // namespace frameinput
