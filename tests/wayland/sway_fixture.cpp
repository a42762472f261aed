#include "sway_fixture.h"

#include "wayland_lacks.h"

namespace frameinput::testing {

namespace {

constexpr char kHostAppId[] = "frameinput-host";
constexpr char kOtherAppId[] = "frameinput-other";

std::string FocusCommand(const char *appId) {
    return std::string("[app_id=\"") + appId + "\"] focus";
}

} // namespace

CSwayFixture::CSwayFixture()
    : CInjectedFixture("sway", {kNoBackgroundInput, kNoKeyboardHold, kNoRivalHold}) {}

CSwayFixture::CSwayFixture(const char *name, std::initializer_list<Lack> lacks,
                           const std::string &config)
    : CInjectedFixture(name, lacks), m_sway(false, true, config) {}

void CSwayFixture::StopServer() {
    m_other.reset();
    m_injector.reset();
    m_host.reset();
    m_sway.Stop();
}

bool CSwayFixture::CreateHostWindow(std::string *reason) {
    // The host connects first: sway flushes its clients in the order they came, so the host's
    // events are in its socket by the time the injector's round trip returns.
    m_host = std::make_unique<CHostWindow>();
    m_injector = std::make_unique<CInjector>();
    if (!m_host->Open(m_sway.Socket(), kHostAppId, reason) ||
        !m_injector->Open(m_sway.Socket(), reason)) {
        return false;
    }
    if (!m_host->WaitForKeyboardFocus()) {
        *reason = "the host's window never got focus";
        return false;
    }
    m_injector->MoveTo(kCentreX, kCentreY);
    if (!Sync()) {
        *reason = "sway stopped answering";
        return false;
    }
    return true;
}

void CSwayFixture::DestroyWindow() {
    m_host->DestroySurface();
    Sync();
}

bool CSwayFixture::FocusElsewhere() {
    if (m_other != nullptr) {
        return m_sway.Command(FocusCommand(kOtherAppId)) && Sync();
    }
    std::string reason;
    m_other = std::make_unique<CHostWindow>();
    return m_other->Open(m_sway.Socket(), kOtherAppId, &reason) &&
           m_other->WaitForKeyboardFocus() && Sync();
}

bool CSwayFixture::FocusHost() { return m_sway.Command(FocusCommand(kHostAppId)) && Sync(); }

bool CSwayFixture::Held(HeldDevice device) {
    if (device == HeldDevice::Keyboard) {
        return false;
    }
    // Locked: the surface sees no motion of the pointer, only the relative motion.
    if (!Sync() || !m_host->Dispatch()) {
        return false;
    }
    const int motionsBefore = m_host->Counts().motions;
    m_injector->MoveBy(5, 0);
    return Sync() && m_host->Dispatch() && m_host->Counts().motions == motionsBefore;
}

} // namespace frameinput::testing
