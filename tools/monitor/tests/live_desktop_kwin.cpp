// The live window on headless KWin, through its fake input.
#include "kwin_fixture.h"
#include "live_desktop_compositor.h"

namespace frameinput::testing {

std::unique_ptr<ILiveDesktop> CreateLiveDesktop() {
    return std::make_unique<CCompositorLiveDesktop<CKWinCompositor>>(
        "KWin", [](const CKWinCompositor &kwin) { return CreateFakeInputInjector(kwin.Socket()); },
        false);
}

} // namespace frameinput::testing
