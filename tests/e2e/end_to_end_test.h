// A test of the end-to-end suite: a server of its own through this program's fixture, the host's
// window focused on it, and the library's keyboard and mouse on that window.
#pragma once

#include <gtest/gtest.h>

#include "e2e/end_to_end_fixture.h"
#include "support/library_devices.h"
#include "support/real_components.h"

#include <memory>
#include <ostream>
#include <string>

namespace frameinput::testing {

constexpr uint32_t kNonExclusiveForeground = INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_FOREGROUND;
constexpr uint32_t kNonExclusiveBackground = INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_BACKGROUND;
constexpr uint32_t kExclusiveForeground = INPUT_LEVEL_EXCLUSIVE | INPUT_LEVEL_FOREGROUND;

// Ends the test as skipped, naming the fixture and why, where `lacks` (a reason or null) says the
// fixture's server cannot serve it. A check that does not apply is never passed, and is not a
// missing component either: it skips even where every component is required.
#define FRAMEINPUT_SKIP_WHERE_LACKING(lacks)                                                       \
    do {                                                                                           \
        if (const char *lacking = (lacks)) {                                                       \
            GTEST_SKIP() << "not applicable on " << Fixture().Name() << ": " << lacking;           \
        }                                                                                          \
    } while (false)

#define FRAMEINPUT_REQUIRE_CAPABILITY(capability)                                                  \
    FRAMEINPUT_SKIP_WHERE_LACKING(Fixture().Lacks(capability))

class CEndToEndTest : public ::testing::Test, public CLibraryDevices {
protected:
    void SetUp() override {
        m_fixture = CreateFixture();
        FRAMEINPUT_START_OR_SKIP(m_fixture->StartServer, m_fixture->Name());
        std::string reason;
        ASSERT_TRUE(m_fixture->CreateHostWindow(&reason)) << reason;
        CreateDevices(m_fixture->Instance());
    }

    // The library's objects go before the host's connection they may stand on.
    void TearDown() override {
        ReleaseDevices(true);
        if (m_fixture != nullptr) {
            m_fixture->StopServer();
        }
    }

    HWND DeviceWindow() const override { return m_fixture->Window(); }

    IEndToEndFixture &Fixture() const { return *m_fixture; }

    void Sync() { ASSERT_TRUE(m_fixture->Sync()) << "the server stopped answering"; }
    void FocusElsewhere() { ASSERT_TRUE(m_fixture->FocusElsewhere()) << "the focus never left"; }
    void FocusHost() { ASSERT_TRUE(m_fixture->FocusHost()) << "the focus never came back"; }

    void TapKey(uint32_t evdevCode) {
        m_fixture->PressKey(evdevCode);
        m_fixture->ReleaseKey(evdevCode);
    }
    void Click(int index) {
        m_fixture->PressButton(index);
        m_fixture->ReleaseButton(index);
    }

private:
    std::unique_ptr<IEndToEndFixture> m_fixture;
};

// A row of a check's table, printed and named by its `name`: a case type derives from this and
// adds its values.
struct NamedCase {
    const char *name;
};

inline std::ostream &operator<<(std::ostream &out, const NamedCase &row) { return out << row.name; }

// The test name of a row, for INSTANTIATE_TEST_SUITE_P.
struct CaseName {
    template <class Info> std::string operator()(const Info &info) const { return info.param.name; }
};

template <class Case>
class CTableTest : public CEndToEndTest, public ::testing::WithParamInterface<Case> {};

// A fixture's own checks beside the suite's, with the fixture as its own type.
template <class TFixture> class CFixtureTest : public CEndToEndTest {
protected:
    TFixture &Own() const { return static_cast<TFixture &>(Fixture()); }
};

} // namespace frameinput::testing
