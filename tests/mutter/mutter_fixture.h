// The end-to-end fixture on GNOME's compositor: a headless mutter of the test's own, with input
// injected through its remote-desktop session on the session bus.
#pragma once

#include "desktop_fixture.h"

namespace frameinput::testing {

class CMutterCompositor : public CDesktopCompositor {
public:
    CMutterCompositor();

private:
    bool Command(const std::string &folder, std::vector<std::string> *arguments,
                 std::vector<std::string> *environment, std::string *reason) override;
};

// Input through a remote-desktop session of mutter's on the bus at `busAddress`.
std::unique_ptr<IDesktopInjector> CreateRemoteDesktopInjector(const std::string &busAddress);

class CMutterFixture : public CDesktopFixture {
public:
    CMutterFixture();

private:
    CDesktopCompositor &Compositor() override { return m_mutter; }
    std::unique_ptr<IDesktopInjector> CreateInjector() override;

    CMutterCompositor m_mutter;
};

} // namespace frameinput::testing
