// The live window on a desktop's compositor (mutter, KWin), injected as the suite's fixture for it
// injects; where the compositor delivers later than it answers, a sync waits for a key the
// library maps to nothing to reach the window's connection.
#pragma once

#include <linux/input-event-codes.h>

#include "desktop_fixture.h"
#include "key_witness.h"
#include "live_desktop.h"

namespace frameinput::testing {

template <class TCompositor> class CCompositorLiveDesktop : public ILiveDesktop {
public:
    using InjectorFactory = std::unique_ptr<IDesktopInjector> (*)(const TCompositor &);

    CCompositorLiveDesktop(const char *name, InjectorFactory factory, bool markedSync)
        : m_name(name), m_factory(factory), m_markedSync(markedSync) {}

    const char *Name() const override { return m_name; }
    bool Start(std::string *reason) override {
        if (!m_compositor.Start(reason)) {
            return false;
        }
        m_injector = m_factory(m_compositor);
        if (!m_injector->Open(reason)) {
            return false;
        }
        // The compositor's keyboard may come only with its first key.
        m_injector->Key(kMarkerKey, true);
        m_injector->Key(kMarkerKey, false);
        return m_injector->Sync();
    }
    const std::string &Socket() const override { return m_compositor.Socket(); }
    void Key(uint32_t evdevCode, bool down) override { m_injector->Key(evdevCode, down); }
    bool Sync(wl_display *window) override {
        if (!m_injector->Sync()) {
            return false;
        }
        if (!m_markedSync) {
            return true;
        }
        // A witness of each sync's own: none outlives the window's connection.
        CKeyWitness witness;
        if (!witness.Open(window) || !witness.WaitForFocus()) {
            return false;
        }
        const int releasesBefore = witness.Releases();
        m_injector->Key(kMarkerKey, true);
        m_injector->Key(kMarkerKey, false);
        return m_injector->Sync() && witness.WaitForRelease(kMarkerKey, releasesBefore);
    }

private:
    static constexpr uint32_t kMarkerKey = KEY_F24;

    const char *m_name;
    InjectorFactory m_factory;
    bool m_markedSync;
    TCompositor m_compositor;
    std::unique_ptr<IDesktopInjector> m_injector;
};

} // namespace frameinput::testing
