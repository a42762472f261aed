// The Wayland library's refusal of instance handles that cannot be a wl_display, before anything
// reads through them; none of these cases reaches a compositor.
#include <frameinput/frameinput.h>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdlib>

namespace frameinput::testing {
namespace {

enum class Instance { Null, One, LastOfTheFirstPage, MisalignedHeapAddress, LostDisplay };

struct InstanceCase {
    const char *name;
    Instance instance;
    HRESULT expected;
};

void PrintTo(const InstanceCase &instance, std::ostream *out) { *out << instance.name; }

class CWaylandInstanceTest : public ::testing::TestWithParam<InstanceCase> {
protected:
    void TearDown() override {
        if (m_system != nullptr && m_system != kUnwritten) {
            m_system->Release();
        }
        if (m_display != nullptr) {
            wl_display_disconnect(m_display);
        }
        std::free(m_block);
    }

    HINSTANCE Make(Instance instance) {
        switch (instance) {
        case Instance::Null:
            return nullptr;
        case Instance::One:
            return reinterpret_cast<HINSTANCE>(1);
        case Instance::LastOfTheFirstPage:
            return reinterpret_cast<HINSTANCE>(4095);
        case Instance::MisalignedHeapAddress:
            // Zeros, so that a read through it as a proxy would follow a null class.
            m_block = std::calloc(1, 256);
            return static_cast<char *>(m_block) + 1;
        case Instance::LostDisplay:
            return ConnectToAClosedPeer();
        }
        return nullptr;
    }

    // A real wl_display whose compositor end is already closed: it passes the handle check and is
    // refused as lost at its first round trip.
    HINSTANCE ConnectToAClosedPeer() {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            return nullptr;
        }
        close(ends[1]);
        m_display = wl_display_connect_to_fd(ends[0]);
        return reinterpret_cast<HINSTANCE>(m_display);
    }

    static inline IInputSystem *const kUnwritten = reinterpret_cast<IInputSystem *>(0x5150);
    IInputSystem *m_system = kUnwritten;
    wl_display *m_display = nullptr;
    void *m_block = nullptr;
};

TEST_P(CWaylandInstanceTest, IsRefusedWithoutBeingRead) {
    const HINSTANCE instance = Make(GetParam().instance);
    if (GetParam().instance == Instance::LostDisplay) {
        ASSERT_NE(m_display, nullptr);
    }
    EXPECT_EQ(CreateInputSystem(instance, &m_system), GetParam().expected);
    if (GetParam().expected == INPUT_E_INVALIDARG) {
        EXPECT_EQ(m_system, kUnwritten);
    } else {
        EXPECT_EQ(m_system, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Instances, CWaylandInstanceTest,
    ::testing::Values(
        InstanceCase{"Null", Instance::Null, INPUT_E_INVALIDARG},
        InstanceCase{"One", Instance::One, INPUT_E_HANDLE},
        InstanceCase{"LastOfTheFirstPage", Instance::LastOfTheFirstPage, INPUT_E_HANDLE},
        InstanceCase{"MisalignedHeapAddress", Instance::MisalignedHeapAddress, INPUT_E_HANDLE},
        InstanceCase{"DisplayPassesTheCheck", Instance::LostDisplay, INPUT_DIERR_NOTINITIALIZED}),
    [](const ::testing::TestParamInfo<InstanceCase> &info) { return info.param.name; });

} // namespace
} // namespace frameinput::testing
