// The Wayland library's refusal of instance handles that cannot be a wl_display, before anything
// reads through them, beside real displays that pass; none of these cases needs a compositor.
#include <frameinput/frameinput.h>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-server.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

namespace frameinput::testing {
namespace {

enum class Instance { Null, One, LastOfTheFirstPage, MisalignedHeapAddress, LostDisplay, Display };

// A server of no globals in this process, on one end of a socket pair: a live display for the
// library without a compositor. Its thread alone touches the server side.
class CBareServer {
public:
    explicit CBareServer(int end) : m_server(wl_display_create()) {
        wl_client_create(m_server, end);
        m_thread = std::thread([this] {
            wl_event_loop *loop = wl_display_get_event_loop(m_server);
            while (!m_stop) {
                wl_event_loop_dispatch(loop, 10);
                wl_display_flush_clients(m_server);
            }
        });
    }
    ~CBareServer() {
        m_stop = true;
        m_thread.join();
        wl_display_destroy_clients(m_server);
        wl_display_destroy(m_server);
    }
    CBareServer(const CBareServer &) = delete;
    CBareServer &operator=(const CBareServer &) = delete;

private:
    wl_display *m_server;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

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
        m_server.reset();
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
            return Connect(false);
        case Instance::Display:
            return Connect(true);
        }
        return nullptr;
    }

    // A real wl_display, on a server of its own or on a socket whose far end is already closed:
    // the closed one passes the handle check and is refused as lost at its first round trip.
    HINSTANCE Connect(bool served) {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            return nullptr;
        }
        if (served) {
            m_server = std::make_unique<CBareServer>(ends[1]);
        } else {
            close(ends[1]);
        }
        m_display = wl_display_connect_to_fd(ends[0]);
        return reinterpret_cast<HINSTANCE>(m_display);
    }

    static inline IInputSystem *const kUnwritten = reinterpret_cast<IInputSystem *>(0x5150);
    IInputSystem *m_system = kUnwritten;
    wl_display *m_display = nullptr;
    std::unique_ptr<CBareServer> m_server;
    void *m_block = nullptr;
};

TEST_P(CWaylandInstanceTest, IsTakenOnlyWhenItIsADisplay) {
    const HINSTANCE instance = Make(GetParam().instance);
    if (GetParam().instance == Instance::LostDisplay || GetParam().instance == Instance::Display) {
        ASSERT_NE(m_display, nullptr);
    }
    EXPECT_EQ(CreateInputSystem(instance, &m_system), GetParam().expected);
    if (GetParam().expected == S_OK) {
        EXPECT_NE(m_system, nullptr);
    } else if (GetParam().expected == INPUT_E_INVALIDARG) {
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
        InstanceCase{"LostDisplay", Instance::LostDisplay, INPUT_DIERR_NOTINITIALIZED},
        InstanceCase{"Display", Instance::Display, S_OK}),
    [](const ::testing::TestParamInfo<InstanceCase> &info) { return info.param.name; });

// The same handles as windows: SetCooperativeLevel refuses them before reading through them.
TEST_F(CWaylandInstanceTest, WindowsThatCannotBeSurfacesAreRefused) {
    ASSERT_EQ(CreateInputSystem(Make(Instance::Display), &m_system), S_OK);
    IKeyboard *keyboard = nullptr;
    ASSERT_EQ(m_system->CreateKeyboard(&keyboard), S_OK);
    const HWND misaligned = reinterpret_cast<HWND>(Make(Instance::MisalignedHeapAddress));
    for (const HWND window :
         {reinterpret_cast<HWND>(1), reinterpret_cast<HWND>(4095), misaligned}) {
        EXPECT_EQ(keyboard->SetCooperativeLevel(window,
                                                INPUT_LEVEL_NONEXCLUSIVE | INPUT_LEVEL_FOREGROUND),
                  INPUT_E_HANDLE)
            << window;
    }
    keyboard->Release();
}

} // namespace
} // namespace frameinput::testing
