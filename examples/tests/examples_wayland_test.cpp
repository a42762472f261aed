// Each example host on the Wayland library, on a headless sway of its own, fed keys, clicks and
// motion through the compositor's virtual keyboard and pointer: what its callbacks print must be
// what was injected, and Escape must end it.
#include <linux/input-event-codes.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_process.h"
#include "support/real_components.h"
#include "sway_compositor.h"
#include "wayland_clients.h"

namespace frameinput::testing {
namespace {

struct WaylandExample {
    const char *name;
    const char *program;
};

std::ostream &operator<<(std::ostream &out, const WaylandExample &example) {
    return out << example.name;
}

const WaylandExample kExamples[] = {
#include "wayland_example_programs.inc"
};

// The only window on the 1024 by 768 output has the whole output as its tile. The pointer waits
// outside the 640 by 480 the host asks for: it is over the window only once the host has drawn
// at the size sway configured.
constexpr uint32_t kPointerX = 900;
constexpr uint32_t kPointerY = 700;

bool StartsWith(const std::string &line, const char *prefix) { return line.rfind(prefix, 0) == 0; }

class ExampleOnWayland : public ::testing::TestWithParam<WaylandExample> {
protected:
    void SetUp() override {
        FRAMEINPUT_START_OR_SKIP(m_sway.Start, "headless sway");
        std::string reason;
        ASSERT_TRUE(m_injector.Open(m_sway.Socket(), &reason)) << reason;
        m_injector.MoveTo(kPointerX, kPointerY);
        ASSERT_TRUE(m_injector.Sync());
        // SDL2 and the GL drivers GLFW loads leave memory of the libraries they load and unload
        // themselves, which a leak check cannot even name; the library's own leaks are checked by
        // its tests.
        const char *sanitizer = std::getenv("ASAN_OPTIONS");
        const std::vector<std::string> settings = {
            "WAYLAND_DISPLAY=" + m_sway.Socket(),
            "XDG_RUNTIME_DIR=" + m_sway.RuntimeDirectory(),
            std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") + ":detect_leaks=0",
        };
        m_host = std::make_unique<CHostProcess>(
            GetParam().program, std::vector<std::string>{"--frames", "3000"}, "", settings);
        ASSERT_TRUE(m_host->Started());
    }

    // Until both devices are acquired (the window has the keyboard focus) and the pointer is over
    // the window, which sway gives it only at the output's next frame after it maps: buttons and
    // motion sent before then reach no one.
    void WaitUntilReading() {
        bool reading = false;
        bool pointerOver = false;
        std::string line;
        ASSERT_TRUE(m_host->WaitForLine(
            [](const std::string &l) { return StartsWith(l, "frameinput on Wayland surface "); },
            &line))
            << m_host->Output();
        ASSERT_TRUE(m_host->WaitForLine(
            [&](const std::string &l) {
                reading = reading || l == "reading keyboard and mouse; press Escape to quit";
                pointerOver = pointerOver || l == "pointer over the window";
                return reading && pointerOver;
            },
            &line))
            << (reading ? "" : "never reading; ") << (pointerOver ? "" : "pointer never over it; ")
            << "in:\n"
            << m_host->Output();
    }

    void ExpectLine(const std::string &expected) {
        std::string line;
        EXPECT_TRUE(m_host->WaitForLine([&](const std::string &l) { return l == expected; }, &line))
            << "no \"" << expected << "\" in:\n"
            << m_host->Output();
    }

    void Inject() { ASSERT_TRUE(m_injector.Sync()); }

    CSwayCompositor m_sway;
    CInjector m_injector;
    std::unique_ptr<CHostProcess> m_host;
};

TEST_P(ExampleOnWayland, PrintsTheInjectedKeysClicksAndMotionAndStopsAtEscape) {
    ASSERT_NO_FATAL_FAILURE(WaitUntilReading());

    m_injector.PressKey(KEY_A);
    Inject();
    ExpectLine("pressed A");
    m_injector.ReleaseKey(KEY_A);
    Inject();
    ExpectLine("released A");

    m_injector.PressButton(BTN_LEFT);
    Inject();
    ExpectLine("mouse pressed LEFT");
    m_injector.ReleaseButton(BTN_LEFT);
    Inject();
    ExpectLine("mouse released LEFT");

    // A virtual pointer has no acceleration and the library's sensitivity starts at 1: the
    // motion comes through as it was sent.
    m_injector.MoveBy(30, -20);
    Inject();
    ExpectLine("mouse moved 30 -20");

    m_injector.PressKey(KEY_ESC);
    Inject();
    EXPECT_EQ(m_host->WaitForExit(), 0) << m_host->Output();
    m_injector.ReleaseKey(KEY_ESC);
    EXPECT_NE(m_host->Output().find("stopped after "), std::string::npos) << m_host->Output();
}

INSTANTIATE_TEST_SUITE_P(Hosts, ExampleOnWayland, ::testing::ValuesIn(kExamples),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace frameinput::testing
