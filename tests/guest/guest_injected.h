// The injection of a guest fixture, whichever window system's fixture it builds on: every input
// of IEndToEndFixture through the guest's kernel devices (CGuestDevices).
#pragma once

#include <cmath>

#include "e2e/end_to_end_fixture.h"
#include "guest_devices.h"

namespace frameinput::testing {

template <class TFixture> class CGuestInjected : public TFixture, public IGuestFixture {
public:
    void PressKey(uint32_t evdevCode) override { m_devices.PressKey(evdevCode); }
    void ReleaseKey(uint32_t evdevCode) override { m_devices.ReleaseKey(evdevCode); }
    void PressButton(int index) override { m_devices.PressButton(LinuxButtonCode(index)); }
    void ReleaseButton(int index) override { m_devices.ReleaseButton(LinuxButtonCode(index)); }
    void MoveBy(double dx, double dy) override {
        m_devices.MoveBy(static_cast<int>(std::lround(dx)), static_cast<int>(std::lround(dy)));
    }
    void Scroll(int notches) override { m_devices.Scroll(notches); }
    void MoveAbsolute(double x, double y) override { m_devices.MoveAbsolute(x, y); }

    CGuestDevices &Devices() override { return m_devices; }

protected:
    using TFixture::TFixture;

    CGuestDevices m_devices;

private:
    bool InjectsAbsolute() const override { return true; }
};

} // namespace frameinput::testing
