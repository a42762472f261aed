// The live window on headless mutter, through its remote-desktop session.
#include "live_desktop_compositor.h"
#include "mutter_fixture.h"

namespace frameinput::testing {

std::unique_ptr<ILiveDesktop> CreateLiveDesktop() {
    return std::make_unique<CCompositorLiveDesktop<CMutterCompositor>>(
        "mutter",
        [](const CMutterCompositor &mutter) {
            return CreateRemoteDesktopInjector(mutter.BusAddress());
        },
        true);
}

} // namespace frameinput::testing
