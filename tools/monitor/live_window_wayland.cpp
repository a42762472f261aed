// The live window on Wayland: an xdg_toplevel of the monitor's own connection, drawn from one
// shared-memory buffer. Its wl_display is the instance handle and its wl_surface the window handle
// that the Wayland library takes. There is no font here: each row of the view is drawn as a bar as
// long as its text, which is enough to see at a glance that input arrives.
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <wayland-client.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "live_view.h"
#include "live_window.h"
#include "xdg-shell-client.h"

namespace monitor {

namespace {

constexpr int kRowHeight = 16;
constexpr int kCellWidth = 8;
constexpr int kWidth = kViewColumns * kCellWidth;
constexpr int kHeight = kViewRowCount * kRowHeight;
constexpr int kStride = kWidth * 4;
constexpr uint32_t kBackground = 0xFFFFFFFF;
constexpr uint32_t kBand = 0xFFF0F0F0;
constexpr uint32_t kInk = 0xFF202020;

class WaylandWindow : public LiveWindow {
public:
    ~WaylandWindow() override;

    bool Connect(std::string &error);

    HWND Handle() const override { return reinterpret_cast<HWND>(m_surface); }
    HINSTANCE Instance() const override { return reinterpret_cast<HINSTANCE>(m_display); }

    State Pump() override;
    void Show(const FrameReport &report) override {
        m_view.Add(report);
        Draw();
    }
    WindowArea RowArea(int row) const override { return {0, row * kRowHeight, kWidth, kRowHeight}; }
    bool Snapshot(WindowImage &image) override;

private:
    static void Global(void *data, wl_registry *registry, uint32_t name, const char *interface,
                       uint32_t version);
    static void GlobalRemove(void *, wl_registry *, uint32_t) {}
    static void Ping(void *, xdg_wm_base *shell, uint32_t serial) {
        xdg_wm_base_pong(shell, serial);
    }
    static void SurfaceConfigure(void *data, xdg_surface *surface, uint32_t serial);
    static void ToplevelConfigure(void *, xdg_toplevel *, int32_t, int32_t, wl_array *) {}
    static void ToplevelBounds(void *, xdg_toplevel *, int32_t, int32_t) {}
    static void ToplevelCapabilities(void *, xdg_toplevel *, wl_array *) {}
    static void ToplevelClose(void *data, xdg_toplevel *) {
        static_cast<WaylandWindow *>(data)->m_closed = true;
    }
    static void BufferRelease(void *data, wl_buffer *) {
        static_cast<WaylandWindow *>(data)->m_bufferBusy = false;
    }

    bool CreateBuffer();
    void FillRect(int x, int y, int width, int height, uint32_t colour);
    void Draw();

    static const wl_registry_listener kRegistryListener;
    static const xdg_wm_base_listener kShellListener;
    static const xdg_surface_listener kSurfaceListener;
    static const xdg_toplevel_listener kToplevelListener;
    static const wl_buffer_listener kBufferListener;

    wl_display *m_display = nullptr;
    wl_registry *m_registry = nullptr;
    wl_compositor *m_compositor = nullptr;
    wl_shm *m_shm = nullptr;
    xdg_wm_base *m_shell = nullptr;
    wl_surface *m_surface = nullptr;
    xdg_surface *m_xdgSurface = nullptr;
    xdg_toplevel *m_toplevel = nullptr;
    wl_buffer *m_buffer = nullptr;
    uint32_t *m_pixels = nullptr;
    bool m_configured = false;
    bool m_bufferBusy = false;
    bool m_closed = false;
    CLiveView m_view;
};

const wl_registry_listener WaylandWindow::kRegistryListener = {Global, GlobalRemove};
const xdg_wm_base_listener WaylandWindow::kShellListener = {Ping};
const xdg_surface_listener WaylandWindow::kSurfaceListener = {SurfaceConfigure};
const xdg_toplevel_listener WaylandWindow::kToplevelListener = {
    ToplevelConfigure, ToplevelClose, ToplevelBounds, ToplevelCapabilities};
const wl_buffer_listener WaylandWindow::kBufferListener = {BufferRelease};

WaylandWindow::~WaylandWindow() {
    if (m_buffer != nullptr) {
        wl_buffer_destroy(m_buffer);
    }
    if (m_pixels != nullptr) {
        munmap(m_pixels, kStride * kHeight);
    }
    if (m_toplevel != nullptr) {
        xdg_toplevel_destroy(m_toplevel);
    }
    if (m_xdgSurface != nullptr) {
        xdg_surface_destroy(m_xdgSurface);
    }
    if (m_surface != nullptr) {
        wl_surface_destroy(m_surface);
    }
    if (m_shell != nullptr) {
        xdg_wm_base_destroy(m_shell);
    }
    if (m_shm != nullptr) {
        wl_shm_destroy(m_shm);
    }
    if (m_compositor != nullptr) {
        wl_compositor_destroy(m_compositor);
    }
    if (m_registry != nullptr) {
        wl_registry_destroy(m_registry);
    }
    if (m_display != nullptr) {
        wl_display_disconnect(m_display);
    }
}

void WaylandWindow::Global(void *data, wl_registry *registry, uint32_t name, const char *interface,
                           uint32_t version) {
    auto *window = static_cast<WaylandWindow *>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        window->m_compositor = static_cast<wl_compositor *>(
            wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4u)));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        window->m_shm =
            static_cast<wl_shm *>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        window->m_shell =
            static_cast<xdg_wm_base *>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(window->m_shell, &kShellListener, window);
    }
}

void WaylandWindow::SurfaceConfigure(void *data, xdg_surface *surface, uint32_t serial) {
    auto *window = static_cast<WaylandWindow *>(data);
    xdg_surface_ack_configure(surface, serial);
    if (!window->m_configured) {
        window->m_configured = true;
        window->m_view.MarkAllChanged();
        window->Draw();
    }
}

bool WaylandWindow::Connect(std::string &error) {
    m_display = wl_display_connect(nullptr);
    if (m_display == nullptr) {
        error = "no display: cannot connect to the Wayland display";
        return false;
    }
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &kRegistryListener, this);
    if (wl_display_roundtrip(m_display) < 0 || m_compositor == nullptr || m_shm == nullptr ||
        m_shell == nullptr) {
        error = "no display: the Wayland compositor offers no xdg_wm_base, wl_shm or wl_compositor";
        return false;
    }
    if (!CreateBuffer()) {
        error = "no display: cannot make a shared-memory buffer";
        return false;
    }
    m_surface = wl_compositor_create_surface(m_compositor);
    m_xdgSurface = xdg_wm_base_get_xdg_surface(m_shell, m_surface);
    xdg_surface_add_listener(m_xdgSurface, &kSurfaceListener, this);
    m_toplevel = xdg_surface_get_toplevel(m_xdgSurface);
    xdg_toplevel_add_listener(m_toplevel, &kToplevelListener, this);
    xdg_toplevel_set_title(m_toplevel, "frameinput-monitor");
    xdg_toplevel_set_app_id(m_toplevel, "frameinput-monitor");
    wl_surface_commit(m_surface);
    // Mapped, so that the compositor can give it focus before the devices are acquired.
    while (!m_configured) {
        if (wl_display_dispatch(m_display) < 0) {
            error = "the Wayland display went away while the window was being made";
            return false;
        }
    }
    wl_display_roundtrip(m_display);
    return true;
}

bool WaylandWindow::CreateBuffer() {
    const int size = kStride * kHeight;
    const int fd = memfd_create("frameinput-monitor", MFD_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    if (ftruncate(fd, size) != 0) {
        close(fd);
        return false;
    }
    void *pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        close(fd);
        return false;
    }
    m_pixels = static_cast<uint32_t *>(pixels);
    std::fill(m_pixels, m_pixels + kWidth * kHeight, kBackground);
    wl_shm_pool *pool = wl_shm_create_pool(m_shm, fd, size);
    m_buffer = wl_shm_pool_create_buffer(pool, 0, kWidth, kHeight, kStride, WL_SHM_FORMAT_XRGB8888);
    wl_buffer_add_listener(m_buffer, &kBufferListener, this);
    wl_shm_pool_destroy(pool);
    close(fd);
    return true;
}

void WaylandWindow::FillRect(int x, int y, int width, int height, uint32_t colour) {
    for (int row = y; row < y + height; ++row) {
        std::fill(m_pixels + row * kWidth + x, m_pixels + row * kWidth + x + width, colour);
    }
}

// One buffer: while the compositor still reads it, the changes wait for the next frame.
void WaylandWindow::Draw() {
    if (!m_configured || m_bufferBusy) {
        return;
    }
    bool drawn = false;
    for (int row = 0; row < kViewRowCount; ++row) {
        if (!m_view.RowChanged(row)) {
            continue;
        }
        const WindowArea area = RowArea(row);
        FillRect(area.x, area.y, area.width, area.height, row % 2 == 0 ? kBackground : kBand);
        const int length = std::min<int>(static_cast<int>(m_view.Row(row).size()), kViewColumns);
        FillRect(0, area.y + 4, length * kCellWidth, area.height - 8, kInk);
        wl_surface_damage(m_surface, area.x, area.y, area.width, area.height);
        drawn = true;
    }
    m_view.MarkDrawn();
    if (drawn) {
        wl_surface_attach(m_surface, m_buffer, 0, 0);
        wl_surface_commit(m_surface);
        m_bufferBusy = true;
        wl_display_flush(m_display);
    }
}

// The monitor's own queue, read without blocking: the library reads its events on a queue of
// its own from the same socket.
LiveWindow::State WaylandWindow::Pump() {
    if (wl_display_dispatch_pending(m_display) < 0) {
        return State::DisplayLost;
    }
    while (wl_display_prepare_read(m_display) != 0) {
        if (wl_display_dispatch_pending(m_display) < 0) {
            return State::DisplayLost;
        }
    }
    wl_display_flush(m_display);
    pollfd socket = {wl_display_get_fd(m_display), POLLIN, 0};
    if (poll(&socket, 1, 0) > 0 && (socket.revents & POLLIN) != 0) {
        if (wl_display_read_events(m_display) < 0) {
            return State::DisplayLost;
        }
    } else {
        wl_display_cancel_read(m_display);
    }
    if (wl_display_dispatch_pending(m_display) < 0 || wl_display_get_error(m_display) != 0) {
        return State::DisplayLost;
    }
    return m_closed ? State::Closed : State::Open;
}

// What was drawn is what the buffer holds; the compositor shows exactly that.
bool WaylandWindow::Snapshot(WindowImage &image) {
    if (wl_display_roundtrip(m_display) < 0) {
        return false;
    }
    image.width = kWidth;
    image.height = kHeight;
    image.rgb.resize(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int pixel = 0; pixel < kWidth * kHeight; ++pixel) {
        const uint32_t value = m_pixels[pixel];
        image.rgb[pixel * 3] = static_cast<uint8_t>(value >> 16);
        image.rgb[pixel * 3 + 1] = static_cast<uint8_t>(value >> 8);
        image.rgb[pixel * 3 + 2] = static_cast<uint8_t>(value);
    }
    return true;
}

} // namespace

std::unique_ptr<LiveWindow> OpenWaylandWindow(std::string &error) {
    auto window = std::make_unique<WaylandWindow>();
    if (!window->Connect(error)) {
        return nullptr;
    }
    return window;
}

} // namespace monitor
