// The live window on a real X server: a key pressed through XTest is read by the native library,
// shown by the window, and seen in the window's pixels where the keys down are drawn.
#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include "support/real_components.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "live_view.h"
#include "live_window.h"
#include "session.h"
#include "x_server.h"

namespace {

using frameinput::testing::CXClient;
using frameinput::testing::CXvfbServer;

constexpr int64_t kFrameCounts = 166667; // 1/60 s of the 10 MHz counter

// Whether two images differ anywhere inside an area.
bool AreaDiffers(const frameinput::monitor::WindowImage &a,
                 const frameinput::monitor::WindowImage &b,
                 const frameinput::monitor::WindowArea &area) {
    for (int y = area.y; y < area.y + area.height && y < a.height; ++y) {
        for (int x = area.x; x < area.x + area.width && x < a.width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * a.width + x) * 3;
            if (a.rgb[at] != b.rgb[at] || a.rgb[at + 1] != b.rgb[at + 1] ||
                a.rgb[at + 2] != b.rgb[at + 2]) {
                return true;
            }
        }
    }
    return false;
}

// For a person to look at: FRAMEINPUT_MONITOR_SNAPSHOT=file.ppm keeps the last image.
void KeepSnapshot(const frameinput::monitor::WindowImage &image) {
    const char *path = std::getenv("FRAMEINPUT_MONITOR_SNAPSHOT");
    if (path == nullptr || path[0] == '\0') {
        return;
    }
    if (FILE *file = std::fopen(path, "wb")) {
        std::fprintf(file, "P6\n%d %d\n255\n", image.width, image.height);
        std::fwrite(image.rgb.data(), 1, image.rgb.size(), file);
        std::fclose(file);
    }
}

class CLiveWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        if (!m_server.Start(&reason)) {
            FRAMEINPUT_SKIP_WITHOUT_COMPONENT("no Xvfb to draw on: " << reason);
        }
        ::setenv("DISPLAY", m_server.Display().c_str(), 1);
        std::string error;
        m_window = frameinput::monitor::OpenX11Window(error);
        ASSERT_NE(m_window, nullptr) << error;
        m_client = std::make_unique<CXClient>(m_server.Display());
        ASSERT_TRUE(m_client->Connected());
        frameinput::monitor::CMonitorSession::Settings settings;
        settings.window = m_window->Handle();
        ASSERT_TRUE(m_session.Start(&CreateInputSystem, settings, error)) << error;
    }

    // One frame of the monitor's live loop, once the injected input is in the library's socket.
    frameinput::monitor::WindowImage Frame() {
        m_client->Sync();
        EXPECT_EQ(m_window->Pump(), frameinput::monitor::ILiveWindow::State::Open);
        m_window->Show(m_session.RunFrame(kFrameCounts));
        frameinput::monitor::WindowImage image;
        EXPECT_TRUE(m_window->Snapshot(image));
        return image;
    }

    CXvfbServer m_server;
    std::unique_ptr<frameinput::monitor::ILiveWindow> m_window;
    std::unique_ptr<CXClient> m_client;
    frameinput::monitor::CMonitorSession m_session;
};

TEST_F(CLiveWindowTest, APressedKeyShowsWhereTheKeysDownAreAndGoesAgainAtItsRelease) {
    Frame();
    const frameinput::monitor::WindowImage idle = Frame();
    const frameinput::monitor::WindowArea keysDown =
        m_window->RowArea(frameinput::monitor::kRowKeysDown);
    const frameinput::monitor::WindowArea buttons =
        m_window->RowArea(frameinput::monitor::kRowButtons);

    m_client->PressKey(KEY_A);
    const frameinput::monitor::WindowImage pressed = Frame();
    EXPECT_TRUE(AreaDiffers(idle, pressed, keysDown)) << "the key down is not drawn";
    EXPECT_FALSE(AreaDiffers(idle, pressed, buttons)) << "a key redrew the mouse buttons";

    const frameinput::monitor::WindowImage held = Frame();
    EXPECT_FALSE(AreaDiffers(pressed, held, keysDown)) << "a key held was drawn otherwise";

    m_client->ReleaseKey(KEY_A);
    Frame();
    const frameinput::monitor::WindowImage released = Frame();
    EXPECT_FALSE(AreaDiffers(idle, released, keysDown)) << "the released key left a trace";
}

TEST_F(CLiveWindowTest, AClickShowsInTheButtonsAndOpensTheDoubleClickWindow) {
    const frameinput::monitor::WindowImage idle = Frame();
    m_client->PressButton(1);
    const frameinput::monitor::WindowImage down = Frame();
    EXPECT_TRUE(AreaDiffers(idle, down, m_window->RowArea(frameinput::monitor::kRowButtons)));
    m_client->ReleaseButton(1);
    const frameinput::monitor::WindowImage released = Frame();
    EXPECT_TRUE(
        AreaDiffers(idle, released, m_window->RowArea(frameinput::monitor::kRowDoubleClick)))
        << "a first click's release opens the double-click window";

    // A frame to look at: a key and a shift held, the mouse moved and a button down.
    m_client->PressKey(KEY_LEFTSHIFT);
    m_client->PressKey(KEY_H);
    for (int step = 0; step < 24; ++step) {
        m_client->MoveBy(static_cast<int16_t>(step % 12 - 4), static_cast<int16_t>(6 - step % 8));
        Frame();
    }
    m_client->PressButton(3);
    KeepSnapshot(Frame());
}

} // namespace
