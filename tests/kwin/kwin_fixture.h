// The end-to-end fixture on KDE's compositor: a headless KWin of the test's own, with input
// injected through its fake-input Wayland protocol.
#pragma once

#include "desktop_fixture.h"

namespace frameinput::testing {

class CKWinCompositor : public CDesktopCompositor {
public:
    CKWinCompositor();

private:
    // Runs a plain copy of kwin_wayland from the private folder: Debian's carries a file
    // capability, and exec refuses it where that capability is outside the bounding set.
    bool Command(const std::string &folder, std::vector<std::string> *arguments,
                 std::vector<std::string> *environment, std::string *reason) override;
};

// Input through KWin's fake input, on a connection of its own to `socket`.
std::unique_ptr<IDesktopInjector> CreateFakeInputInjector(const std::string &socket);

class CKWinFixture : public CDesktopFixture {
public:
    CKWinFixture();

private:
    CDesktopCompositor &Compositor() override { return m_kwin; }
    std::unique_ptr<IDesktopInjector> CreateInjector() override;

    CKWinCompositor m_kwin;
};

} // namespace frameinput::testing
