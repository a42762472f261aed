// The live window on a real compositor: a key injected on this program's compositor (sway, mutter
// or KWin, see live_desktop.h) is read by the Wayland library, and the window's own buffer shows
// its name in the keys-down row, rasterized from the "fixed" font, until its release. Without the
// font the row shows a bar instead.
#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include "support/real_components.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "bitmap_font.h"
#include "live_desktop.h"
#include "live_layout.h"
#include "live_view.h"
#include "live_window.h"
#include "session.h"

namespace {

constexpr int64_t kFrameCounts = 166667; // 1/60 s of the 10 MHz counter

struct Box {
    int left = 0;
    int top = 0;
    int right = -1; // inclusive; right < left: empty
    int bottom = -1;
};

bool IsEmpty(const Box &box) { return box.right < box.left; }

void Include(Box &box, int x, int y) {
    if (IsEmpty(box)) {
        box.left = box.right = x;
        box.top = box.bottom = y;
    }
    box.left = std::min(box.left, x);
    box.right = std::max(box.right, x);
    box.top = std::min(box.top, y);
    box.bottom = std::max(box.bottom, y);
}

bool SamePixel(const frameinput::monitor::WindowImage &a, const frameinput::monitor::WindowImage &b,
               int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * a.width + x) * 3;
    return a.rgb[at] == b.rgb[at] && a.rgb[at + 1] == b.rgb[at + 1] &&
           a.rgb[at + 2] == b.rgb[at + 2];
}

bool IsInk(const frameinput::monitor::WindowImage &image, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 3;
    const uint32_t rgb =
        uint32_t{image.rgb[at]} << 16 | uint32_t{image.rgb[at + 1]} << 8 | image.rgb[at + 2];
    return rgb == frameinput::monitor::InkColour(frameinput::monitor::Ink::Text);
}

// Where two images differ inside an area.
Box Changes(const frameinput::monitor::WindowImage &a, const frameinput::monitor::WindowImage &b,
            const frameinput::monitor::WindowArea &area) {
    Box box;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            if (!SamePixel(a, b, x, y)) {
                Include(box, x, y);
            }
        }
    }
    return box;
}

Box InkIn(const frameinput::monitor::WindowImage &image,
          const frameinput::monitor::WindowArea &area) {
    Box box;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            if (IsInk(image, x, y)) {
                Include(box, x, y);
            }
        }
    }
    return box;
}

// The glyph's inked pixels, trimmed to where it has ink, as text rows of '#' and '.'.
std::string GlyphPicture(const frameinput::monitor::Glyph &glyph) {
    Box box;
    for (int row = 0; row < glyph.height; ++row) {
        for (int column = 0; column < glyph.width; ++column) {
            if (IsInked(glyph, column, row)) {
                Include(box, column, row);
            }
        }
    }
    std::string picture;
    for (int row = box.top; row <= box.bottom; ++row) {
        for (int column = box.left; column <= box.right; ++column) {
            picture += IsInked(glyph, column, row) ? '#' : '.';
        }
        picture += '\n';
    }
    return picture;
}

std::string ImagePicture(const frameinput::monitor::WindowImage &image, const Box &box) {
    std::string picture;
    for (int y = box.top; y <= box.bottom; ++y) {
        for (int x = box.left; x <= box.right; ++x) {
            picture += IsInk(image, x, y) ? '#' : '.';
        }
        picture += '\n';
    }
    return picture;
}

struct FontCase {
    const char *name;
    const char *fontPath; // null: the monitor's own choice, the "fixed" font
};
void PrintTo(const FontCase &value, std::ostream *out) { *out << value.name; }

class CWaylandLiveWindowTest : public ::testing::TestWithParam<FontCase> {
protected:
    void SetUp() override {
        const bool withFont = GetParam().fontPath == nullptr;
        if (withFont && !m_font.Load(frameinput::monitor::kFixedFontPath, m_fontError)) {
            FRAMEINPUT_SKIP_WITHOUT_COMPONENT("needs the fixed font of "
                                              << frameinput::monitor::kFixedFontPackage << ": "
                                              << m_fontError);
        }
        std::string reason;
        if (!m_desktop->Start(&reason)) {
            FRAMEINPUT_SKIP_WITHOUT_COMPONENT("needs headless " << m_desktop->Name()
                                                                << " for the window: " << reason);
        }
        ::setenv("WAYLAND_DISPLAY", m_desktop->Socket().c_str(), 1);
        if (withFont) {
            ::unsetenv("FRAMEINPUT_MONITOR_FONT");
        } else {
            ::setenv("FRAMEINPUT_MONITOR_FONT", GetParam().fontPath, 1);
        }
        std::string error;
        ::testing::internal::CaptureStderr();
        m_window = frameinput::monitor::OpenWaylandWindow(error);
        m_stderr = ::testing::internal::GetCapturedStderr();
        ASSERT_NE(m_window, nullptr) << error;
        ASSERT_TRUE(m_desktop->Sync(WindowDisplay()));
        frameinput::monitor::CMonitorSession::Settings settings;
        settings.window = m_window->Handle();
        settings.instance = m_window->Instance();
        settings.cooperativeFlags = INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_FOREGROUND;
        ASSERT_TRUE(m_session.Start(&CreateInputSystem, settings, error)) << error;
    }

    void TearDown() override { ::unsetenv("FRAMEINPUT_MONITOR_FONT"); }

    // One frame of the monitor's live loop, once the injected input is queued on the window's
    // connection: a round trip there after the injector's (the window's snapshot makes one).
    frameinput::monitor::WindowImage Frame() {
        EXPECT_TRUE(m_desktop->Sync(WindowDisplay()));
        frameinput::monitor::WindowImage before;
        EXPECT_TRUE(m_window->Snapshot(before));
        EXPECT_EQ(m_window->Pump(), frameinput::monitor::ILiveWindow::State::Open);
        m_window->Show(m_session.RunFrame(kFrameCounts));
        frameinput::monitor::WindowImage image;
        EXPECT_TRUE(m_window->Snapshot(image));
        return image;
    }

    wl_display *WindowDisplay() const {
        return reinterpret_cast<wl_display *>(m_window->Instance());
    }

    frameinput::monitor::CBitmapFont m_font;
    std::string m_fontError;
    std::unique_ptr<frameinput::testing::ILiveDesktop> m_desktop =
        frameinput::testing::CreateLiveDesktop();
    std::unique_ptr<frameinput::monitor::ILiveWindow> m_window;
    std::string m_stderr;
    frameinput::monitor::CMonitorSession m_session;
};

TEST_P(CWaylandLiveWindowTest, APressedKeyShowsInTheKeysDownRowAndGoesAtItsRelease) {
    const bool withFont = GetParam().fontPath == nullptr;
    if (withFont) {
        EXPECT_EQ(m_stderr, "");
    } else {
        EXPECT_NE(m_stderr.find("no font for the live window"), std::string::npos) << m_stderr;
        EXPECT_NE(m_stderr.find(frameinput::monitor::kFixedFontPackage), std::string::npos)
            << m_stderr;
    }
    Frame();
    const frameinput::monitor::WindowImage idle = Frame();
    const frameinput::monitor::WindowArea keysDown =
        m_window->RowArea(frameinput::monitor::kRowKeysDown);
    const frameinput::monitor::WindowArea buttons =
        m_window->RowArea(frameinput::monitor::kRowButtons);
    const Box label = InkIn(idle, keysDown);
    ASSERT_FALSE(IsEmpty(label)) << "the keys-down row has no label";

    m_desktop->Key(KEY_A, true);
    const frameinput::monitor::WindowImage pressed = Frame();
    const Box changed = Changes(idle, pressed, keysDown);
    ASSERT_FALSE(IsEmpty(changed)) << "the key down is not drawn";
    EXPECT_GT(changed.left, label.right) << "the key is drawn over the row's label";
    EXPECT_TRUE(IsEmpty(Changes(idle, pressed, buttons))) << "a key redrew the mouse buttons";
    if (withFont) {
        EXPECT_EQ(ImagePicture(pressed, changed), GlyphPicture(m_font.GlyphFor('A')))
            << "the key's name is not the font's A";
    } else {
        const Box bar = InkIn(
            pressed, {changed.left, keysDown.y, keysDown.width - changed.left, keysDown.height});
        EXPECT_EQ(ImagePicture(pressed, bar).find('.'), std::string::npos)
            << "without a font the name is a solid bar";
    }

    const frameinput::monitor::WindowImage held = Frame();
    EXPECT_TRUE(IsEmpty(Changes(pressed, held, keysDown))) << "a key held was drawn otherwise";

    m_desktop->Key(KEY_A, false);
    Frame();
    const frameinput::monitor::WindowImage released = Frame();
    EXPECT_TRUE(IsEmpty(Changes(idle, released, keysDown))) << "the released key left a trace";

    // For a person to look at: FRAMEINPUT_MONITOR_SNAPSHOT=file.ppm keeps an image with a key and
    // a shift held.
    const char *path = std::getenv("FRAMEINPUT_MONITOR_SNAPSHOT");
    if (withFont && path != nullptr && path[0] != '\0') {
        m_desktop->Key(KEY_LEFTSHIFT, true);
        m_desktop->Key(KEY_H, true);
        Frame();
        const frameinput::monitor::WindowImage shown = Frame();
        if (FILE *file = std::fopen(path, "wb")) {
            std::fprintf(file, "P6\n%d %d\n255\n", shown.width, shown.height);
            std::fwrite(shown.rgb.data(), 1, shown.rgb.size(), file);
            std::fclose(file);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, CWaylandLiveWindowTest,
                         ::testing::Values(FontCase{"FixedFont", nullptr},
                                           FontCase{"NoFont", "/nonexistent/fixed.pcf.gz"}),
                         [](const ::testing::TestParamInfo<FontCase> &info) {
                             return info.param.name;
                         });

} // namespace
