#include "xvfb_fixture.h"

#include <cstdlib>
#include <utility>

namespace frameinput::testing {

namespace {

// DirectInput's button index to X's button number: X numbers the right button 3 and the middle 2,
// and its wheel is buttons 4 (away from the user) and 5.
constexpr uint8_t kXButtons[] = {1, 3, 2, 8, 9};
constexpr uint8_t kWheelAway = 4;
constexpr uint8_t kWheelToward = 5;

// Where CXClient::CreateWindow places a top-level window: from this corner up to that one.
constexpr PointerPosition kWindowTopLeft = {100, 100};
constexpr PointerPosition kWindowBottomRight = {500, 400};

} // namespace

CXvfbFixture::CXvfbFixture()
    : CServerFixture("Xvfb",
                     {{Capability::FractionalMotion, "XTest moves the pointer by whole pixels"},
                      {Capability::SmoothScrolling,
                       "XTest scrolls only by whole notches, as buttons 4 and 5"}}) {}

CXvfbFixture::CXvfbFixture(const char *name, std::initializer_list<Lack> lacks,
                           std::vector<std::string> server)
    : CServerFixture(name, lacks), m_server(std::move(server)) {}

bool CXvfbFixture::StartServer(std::string *reason) {
    if (!m_server.Start(reason)) {
        return false;
    }
    // The library finds its server where a host's would: in DISPLAY.
    setenv("DISPLAY", m_server.Display().c_str(), 1);
    return true;
}

void CXvfbFixture::StopServer() {
    m_rival.reset();
    m_client.reset();
    m_server.Kill();
}

bool CXvfbFixture::CreateHostWindow(std::string *reason) {
    m_client = std::make_unique<CXClient>(m_server.Display());
    if (!m_client->Connected()) {
        *reason = "no XTest on " + m_server.Display();
        return false;
    }
    m_window = m_client->CreateWindow();
    m_client->Focus(m_window);
    return true;
}

void CXvfbFixture::PressButton(int index) { m_client->PressButton(kXButtons[index]); }

void CXvfbFixture::ReleaseButton(int index) { m_client->ReleaseButton(kXButtons[index]); }

void CXvfbFixture::MoveBy(double dx, double dy) {
    m_client->MoveBy(static_cast<int16_t>(dx), static_cast<int16_t>(dy));
}

void CXvfbFixture::Scroll(int notches) {
    for (int notch = 0; notch < std::abs(notches); ++notch) {
        m_client->Click(notches > 0 ? kWheelAway : kWheelToward);
    }
}

bool CXvfbFixture::FocusElsewhere() {
    if (m_otherWindow == XCB_NONE) {
        m_otherWindow = m_client->CreateWindow();
    }
    m_client->Focus(m_otherWindow);
    return true;
}

bool CXvfbFixture::FocusHost() {
    m_client->Focus(m_window);
    return true;
}

CXClient &CXvfbFixture::Rival() {
    if (m_rival == nullptr) {
        m_rival = std::make_unique<CXClient>(m_server.Display());
        m_rivalWindow = m_rival->CreateWindow();
    }
    return *m_rival;
}

uint8_t CXvfbFixture::RivalGrab(HeldDevice device) {
    return device == HeldDevice::Keyboard ? Rival().GrabKeyboard(m_rivalWindow)
                                          : Rival().GrabPointer(m_rivalWindow);
}

bool CXvfbFixture::Held(HeldDevice device) {
    // Confined: the pointer stays inside the window however far it moves. Looked at first: on
    // Xvfb another client's refused pointer grab lifts the confinement of the grab it met.
    bool confined = true;
    if (device == HeldDevice::Mouse) {
        m_client->MoveBy(-3000, 3000);
        const PointerPosition position = m_client->Pointer();
        confined = position.x >= kWindowTopLeft.x && position.x < kWindowBottomRight.x &&
                   position.y >= kWindowTopLeft.y && position.y < kWindowBottomRight.y;
    }
    const uint8_t status = RivalGrab(device);
    if (status == XCB_GRAB_STATUS_SUCCESS) {
        Rival().Ungrab();
    }
    return confined && status == XCB_GRAB_STATUS_ALREADY_GRABBED;
}

bool CXvfbFixture::TakeByRival(HeldDevice device) {
    return RivalGrab(device) == XCB_GRAB_STATUS_SUCCESS;
}

bool CXvfbFixture::Sync() {
    m_client->Sync();
    return true;
}

} // namespace frameinput::testing
