#include "desktop_fixture.h"

#include <linux/input-event-codes.h>

#include "dispatch_until.h"

namespace frameinput::testing {

namespace {

constexpr char kHostAppId[] = "frameinput-host";
constexpr char kOtherAppId[] = "frameinput-other";
// A key the library maps to nothing and neither desktop binds: the marked sync's marker.
constexpr uint32_t kMarkerKey = KEY_F24;
// The pointer walks from the output's corner in steps this long until it is over the host.
constexpr double kHomingStep = 8;
constexpr int kHomingSteps = 100;
// From where it entered, toward the middle of the fullscreen window.
constexpr double kIntoTheWindow = 200;

// Dispatches `window`'s own queue until `done` holds.
template <class TDone> bool DispatchUntil(CHostWindow &window, TDone done) {
    return frameinput::testing::DispatchUntil(window.Display(), nullptr, done);
}

} // namespace

CDesktopFixture::CDesktopFixture(const char *name, std::initializer_list<Lack> lacks,
                                 bool markedSync)
    : CServerFixture(name, lacks), m_markedSync(markedSync) {}

void CDesktopFixture::StopServer() {
    m_other.reset();
    m_injector.reset();
    m_host.reset();
    Compositor().Stop();
}

bool CDesktopFixture::CreateHostWindow(std::string *reason) { return OpenHost(true, reason); }

bool CDesktopFixture::CreateColdHostWindow(std::string *reason) { return OpenHost(false, reason); }

bool CDesktopFixture::OpenHost(bool warm, std::string *reason) {
    m_injector = CreateInjector();
    if (!m_injector->Open(reason)) {
        return false;
    }
    // Some compositors make their input devices only at the first event of each (see
    // CreateColdHostWindow); the checks here are not about the start.
    if (warm) {
        m_injector->Key(kMarkerKey, true);
        m_injector->Key(kMarkerKey, false);
        m_injector->MoveBy(1, 1);
        if (!m_injector->Sync()) {
            *reason = std::string(Name()) + " refused the first input";
            return false;
        }
    }
    // The host connects after the injector here, so nothing may rely on the order in which the
    // compositor writes to the two: Sync waits for what it needs.
    m_host = std::make_unique<CHostWindow>();
    if (!m_host->Open(Compositor().Socket(), kHostAppId, reason, true)) {
        return false;
    }
    if (!warm) {
        return true;
    }
    if (!DispatchUntil(*m_host, [this] { return m_host->KeyboardFocused(); })) {
        *reason = "the host's window never got focus";
        return false;
    }
    if (!HomePointer()) {
        *reason = "the pointer never reached the host's window";
        return false;
    }
    return true;
}

bool CDesktopFixture::HomePointer() {
    m_injector->Home();
    if (!Sync() || !m_host->Dispatch()) {
        return false;
    }
    const SHostCounts before = m_host->Counts();
    for (int step = 0; step < kHomingSteps; ++step) {
        m_injector->MoveBy(kHomingStep, kHomingStep);
        if (!Sync() || !m_host->Dispatch()) {
            return false;
        }
        if (m_host->Counts().motions > before.motions ||
            m_host->Counts().pointerEnters > before.pointerEnters) {
            m_injector->MoveBy(kIntoTheWindow, kIntoTheWindow);
            return Sync();
        }
    }
    return false;
}

void CDesktopFixture::DestroyWindow() {
    m_host->DestroySurface();
    Sync();
}

void CDesktopFixture::PressButton(int index) { Inject().Button(LinuxButtonCode(index), true); }

void CDesktopFixture::ReleaseButton(int index) { Inject().Button(LinuxButtonCode(index), false); }

bool CDesktopFixture::FocusElsewhere() {
    std::string reason;
    m_other = std::make_unique<CHostWindow>();
    return m_other->Open(Compositor().Socket(), kOtherAppId, &reason) &&
           DispatchUntil(*m_other, [this] { return m_other->KeyboardFocused(); }) &&
           DispatchUntil(*m_host, [this] { return !m_host->KeyboardFocused(); }) && Sync();
}

bool CDesktopFixture::FocusHost() {
    m_other.reset();
    return DispatchUntil(*m_host, [this] { return m_host->KeyboardFocused(); }) && Sync();
}

bool CDesktopFixture::Held(HeldDevice device) {
    if (device == HeldDevice::Keyboard) {
        return false;
    }
    // Locked: the surface sees no motion of the pointer, only the relative motion.
    if (!Sync() || !m_host->Dispatch()) {
        return false;
    }
    const int motionsBefore = m_host->Counts().motions;
    Inject().MoveBy(5, 0);
    return Sync() && m_host->Dispatch() && m_host->Counts().motions == motionsBefore;
}

IDesktopInjector &CDesktopFixture::Inject() {
    if (!m_hostRequestsTaken && m_host != nullptr) {
        m_hostRequestsTaken = true;
        m_host->Sync();
    }
    return *m_injector;
}

bool CDesktopFixture::Sync() {
    m_hostRequestsTaken = false;
    if (!m_injector->Sync()) {
        return false;
    }
    CHostWindow *witness = nullptr;
    if (m_host->KeyboardFocused()) {
        witness = m_host.get();
    } else if (m_other != nullptr && m_other->KeyboardFocused()) {
        witness = m_other.get();
    }
    if (m_markedSync && witness != nullptr) {
        // The compositor hands events on in the order it took them, to every client alike: once
        // the marker has reached the focused window, what came before it has been written to the
        // host's socket.
        const int releasesBefore = witness->Counts().keyReleases;
        m_injector->Key(kMarkerKey, true);
        m_injector->Key(kMarkerKey, false);
        if (!m_injector->Sync() || !DispatchUntil(*witness, [witness, releasesBefore] {
                return witness->Counts().keyReleases > releasesBefore &&
                       witness->Counts().lastReleasedKey == kMarkerKey;
            })) {
            return false;
        }
    }
    return m_host->Sync();
}

} // namespace frameinput::testing
