// Each example host on an Xvfb of its own, fed keys, clicks and motion through XTest: what its
// callbacks print must be what was injected, and Escape must end it.
#include <linux/input-event-codes.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/real_components.h"

#include "host_process.h"
#include "x_server.h"

namespace frameinput::testing {
namespace {

struct ExampleCase {
    const char *name;
    const char *program;
    // A windowed host reads at a foreground level, prints its window and every released key and
    // button; the minimal ones have no window and print presses only.
    bool windowed;
    // SDL2 leaves memory of the libraries it loads and unloads itself (D-Bus, its X11), which a
    // leak check cannot even name; the library's own leaks are checked by its tests.
    bool leaksOfItsOwn;
};

std::ostream &operator<<(std::ostream &out, const ExampleCase &example) {
    return out << example.name;
}

const ExampleCase kExamples[] = {
#include "example_programs.inc"
};

auto Is(const std::string &expected) {
    return [expected](const std::string &line) { return line == expected; };
}

bool StartsWith(const std::string &line, const char *prefix) { return line.rfind(prefix, 0) == 0; }

class ExampleOnX11 : public ::testing::TestWithParam<ExampleCase> {
protected:
    void SetUp() override {
        FRAMEINPUT_START_OR_SKIP(m_server.Start, "Xvfb");
        m_client = std::make_unique<CXClient>(m_server.Display());
        ASSERT_TRUE(m_client->Connected());
        std::vector<std::string> settings;
        if (GetParam().leaksOfItsOwn) {
            const char *sanitizer = std::getenv("ASAN_OPTIONS");
            settings.push_back(std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") +
                               ":detect_leaks=0");
        }
        m_host = std::make_unique<CHostProcess>(GetParam().program,
                                                std::vector<std::string>{"--frames", "3000"},
                                                m_server.Display(), settings);
        ASSERT_TRUE(m_host->Started());
    }

    // Gives the host's window focus and the pointer, as a person clicking into it would.
    void FocusHostWindow() {
        std::string line;
        ASSERT_TRUE(m_host->WaitForLine(
            [](const std::string &l) { return StartsWith(l, "frameinput on X11 window "); }, &line))
            << m_host->Output();
        const xcb_window_t window =
            static_cast<xcb_window_t>(std::strtoul(line.c_str() + 25, nullptr, 16));
        ASSERT_NE(window, 0u) << line;
        xcb_connection_t *connection = m_client->Handle();
        xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        ASSERT_NE(geometry, nullptr);
        xcb_translate_coordinates_reply_t *centre = xcb_translate_coordinates_reply(
            connection,
            xcb_translate_coordinates(connection, window, m_client->Root(),
                                      static_cast<int16_t>(geometry->width / 2),
                                      static_cast<int16_t>(geometry->height / 2)),
            nullptr);
        free(geometry);
        ASSERT_NE(centre, nullptr);
        m_client->MoveTo(centre->dst_x, centre->dst_y);
        free(centre);
        m_client->Focus(window);
    }

    void ExpectLine(const std::string &expected) {
        std::string line;
        EXPECT_TRUE(m_host->WaitForLine(Is(expected), &line)) << "no \"" << expected << "\" in:\n"
                                                              << m_host->Output();
    }

    CXvfbServer m_server;
    std::unique_ptr<CXClient> m_client;
    std::unique_ptr<CHostProcess> m_host;
};

TEST_P(ExampleOnX11, PrintsTheInjectedKeysClicksAndMotionAndStopsAtEscape) {
    const bool windowed = GetParam().windowed;
    if (windowed) {
        FocusHostWindow();
    }
    ExpectLine("reading keyboard and mouse; press Escape to quit");

    m_client->PressKey(KEY_A);
    m_client->Sync();
    ExpectLine("pressed A");
    m_client->ReleaseKey(KEY_A);
    m_client->Sync();
    if (windowed) {
        ExpectLine("released A");
    }

    m_client->PressButton(1);
    m_client->Sync();
    ExpectLine("mouse pressed LEFT");
    m_client->ReleaseButton(1);
    m_client->Sync();
    if (windowed) {
        ExpectLine("mouse released LEFT");
    }

    m_client->MoveBy(30, -20);
    m_client->Sync();
    std::string motion;
    EXPECT_TRUE(m_host->WaitForLine(
        [](const std::string &line) {
            int dx = 0, dy = 0;
            return std::sscanf(line.c_str(), "mouse moved %d %d", &dx, &dy) == 2 && dx > 0 &&
                   dy < 0;
        },
        &motion))
        << "no motion right and up in:\n"
        << m_host->Output();

    m_client->PressKey(KEY_ESC);
    m_client->Sync();
    EXPECT_EQ(m_host->WaitForExit(), 0) << m_host->Output();
    m_client->ReleaseKey(KEY_ESC);
    if (windowed) {
        EXPECT_NE(m_host->Output().find("stopped after "), std::string::npos) << m_host->Output();
    }
}

// Once the display is gone every Acquire answers INPUT_DIERR_NOTINITIALIZED, and an unacquired
// device's Update S_OK: a host that only called Update would run on, reading nothing. Each host
// acquires again after the failed Update, learns it and stops, saying so. The windowed hosts'
// window libraries stand on Xlib, whose own connection ends the process (with status 1 and a
// message of Xlib's) at the next event poll, as often as not before frameinput's read.
TEST_P(ExampleOnX11, StopsSayingSoWhenTheDisplayIsGone) {
    const bool windowed = GetParam().windowed;
    if (windowed) {
        FocusHostWindow();
    }
    ExpectLine("reading keyboard and mouse; press Escape to quit");
    m_client.reset();
    m_server.Kill();
    EXPECT_EQ(m_host->WaitForExit(), 1) << m_host->Output();
    if (!windowed) {
        EXPECT_NE(
            m_host->Output().find("keyboard: the display is gone (INPUT_DIERR_NOTINITIALIZED)"),
            std::string::npos)
            << m_host->Output();
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, ExampleOnX11, ::testing::ValuesIn(kExamples),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace frameinput::testing
