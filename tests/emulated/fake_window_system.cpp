#include "fake_window_system.h"

#include <cmath>
#include <new>

namespace frameinput::testing {

CFakeWorld *g_world = nullptr;

namespace {

using platform::emulated::FixedPoint;

FixedPoint ToFixedPoint(double value) {
    return static_cast<FixedPoint>(std::llround(value * 4294967296.0));
}

class CFakeWindowSystem final : public platform::emulated::IWindowSystem {
public:
    explicit CFakeWindowSystem(IEventSink &sink) : m_sink(sink) { ++g_world->liveConnections; }
    ~CFakeWindowSystem() override { --g_world->liveConnections; }

    bool Broken() override { return g_world->broken; }

    void ReadEvents() override {
        ++g_world->reads;
        if (g_world->broken) {
            return;
        }
        // What arrives while delivering waits for the next read.
        auto sent = std::move(g_world->sent);
        g_world->sent.clear();
        const uint32_t first = g_world->nextSerial - static_cast<uint32_t>(sent.size());
        for (size_t index = 0; index < sent.size(); ++index) {
            sent[index](m_sink, first + static_cast<uint32_t>(index));
        }
    }

    bool IsWindowHandle(WindowHandle window) override { return window < 0x10000; }
    bool WindowExists(WindowHandle window) override { return g_world->windows.count(window) != 0; }
    bool HasFocus(WindowHandle window) override { return g_world->focused == window; }
    bool SupportsLevel(DeviceIdentifier, uint32_t) override { return g_world->supportsLevel; }

    void SelectInput(bool keyboard, bool mouse) override {
        g_world->keyboardSelected = keyboard;
        g_world->mouseSelected = mouse;
    }
    void WatchWindow(WindowHandle, bool) override {}

    uint32_t Seed(DeviceIdentifier kind, IStateSeed &seed) override {
        if (g_world->readAtSeed) {
            ReadEvents();
        }
        if (kind == DeviceIdentifier::SysKeyboard) {
            for (uint8_t code : g_world->keysDown) {
                seed.KeyDown(code);
            }
        } else {
            for (int button : g_world->buttonsDown) {
                seed.ButtonDown(button);
            }
        }
        return g_world->nextSerial;
    }

    bool Grab(DeviceIdentifier, WindowHandle) override {
        ++g_world->grabs;
        return g_world->grabGranted;
    }
    void Ungrab(DeviceIdentifier) override { ++g_world->ungrabs; }
    void Synchronize() override { ++g_world->synchronizations; }

private:
    IEventSink &m_sink;
};

void Send(std::function<void(IEventSink &, uint32_t)> event) {
    g_world->sent.push_back(std::move(event));
    ++g_world->nextSerial;
}

} // namespace

void CFakeWorld::SendKey(uint8_t keyCode, bool down) {
    keysDown.erase(keyCode);
    if (down) {
        keysDown.insert(keyCode);
    }
    Send([=](IEventSink &sink, uint32_t serial) { sink.KeyChanged(keyCode, down, serial); });
}

void CFakeWorld::SendButton(int button, bool down) {
    buttonsDown.erase(button);
    if (down) {
        buttonsDown.insert(button);
    }
    Send([=](IEventSink &sink, uint32_t serial) { sink.ButtonChanged(button, down, serial); });
}

void CFakeWorld::SendMotion(double dx, double dy) {
    Send([=](IEventSink &sink, uint32_t serial) {
        sink.MouseMoved(ToFixedPoint(dx), ToFixedPoint(dy), serial);
    });
}

void CFakeWorld::SendWheel(int32_t amount) {
    Send([=](IEventSink &sink, uint32_t serial) { sink.WheelTurned(amount, serial); });
}

void CFakeWorld::SendFocus(WindowHandle window, bool focused) {
    this->focused = focused ? window : 0;
    Send([=](IEventSink &sink, uint32_t serial) { sink.FocusChanged(window, focused, serial); });
}

void CFakeWorld::SendDestroyed(WindowHandle window) {
    windows.erase(window);
    Send([=](IEventSink &sink, uint32_t) { sink.WindowDestroyed(window); });
}

} // namespace frameinput::testing

namespace frameinput::platform::emulated {

IWindowSystem *OpenWindowSystem(HINSTANCE, IEventSink &sink, OpenFailure *failure) {
    using testing::g_world;
    if (g_world->openFails) {
        *failure = g_world->openFailure;
        return nullptr;
    }
    return new (std::nothrow) testing::CFakeWindowSystem(sink);
}

} // namespace frameinput::platform::emulated
