// The live window on Wayland: an xdg_toplevel of the monitor's own connection, shown from two
// shared-memory buffers in turn. Its wl_display is the instance handle and its wl_surface the
// window handle that the Wayland library takes.
//
// Wayland has no server font, so the view is drawn into a picture in memory (software_canvas.h)
// with the X11 "fixed" bitmap font read at run time (FRAMEINPUT_MONITOR_FONT names another PCF
// file); without it each row is drawn as a bar as long as its text, and the monitor says so once.
// Only the changed parts are copied and damaged, and a frame never waits for the compositor: while
// the compositor holds both buffers, the changes wait for the release of one.
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <wayland-client.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bitmap_font.h"
#include "live_layout.h"
#include "live_view.h"
#include "live_window.h"
#include "software_canvas.h"
#include "xdg-shell-client.h"

namespace frameinput::monitor {

namespace {

constexpr int kSettleRoundTrips = 4;
// A snapshot waits this long at most for the compositor to give a buffer back.
constexpr int kReleaseWaitMilliseconds = 5000;

class CWaylandLiveWindow : public ILiveWindow {
    // One of the two buffers the compositor is shown from in turn: it keeps the one shown until
    // the next arrives, so one alone would never come back.
    struct SharedBuffer {
        wl_buffer *buffer = nullptr;
        uint32_t *pixels = nullptr;
        bool busy = false;
        // What the canvas has drawn since this buffer last took its picture.
        std::vector<WindowArea> stale;
    };

public:
    ~CWaylandLiveWindow() override;

    // The font, or bars without one; before Connect, which sizes the window by its cell.
    void LoadFont();

    bool Connect(std::string &error);

    HWND Handle() const override { return reinterpret_cast<HWND>(m_surface); }
    HINSTANCE Instance() const override { return reinterpret_cast<HINSTANCE>(m_display); }

    State Pump() override;
    void Show(const FrameReport &report) override {
        m_view.Add(report);
        Draw();
    }
    WindowArea RowArea(int row) const override {
        return {0, m_layout.RowTop(row), m_layout.Width(), m_layout.LineHeight()};
    }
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
        static_cast<CWaylandLiveWindow *>(data)->m_closed = true;
    }
    static void BufferRelease(void *data, wl_buffer *buffer) {
        for (SharedBuffer &shared : static_cast<CWaylandLiveWindow *>(data)->m_buffers) {
            if (shared.buffer == buffer) {
                shared.busy = false;
            }
        }
    }

    bool CreateBuffers();
    void Present();
    void Damage(const WindowArea &area);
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
    wl_seat *m_seat = nullptr;
    wl_surface *m_surface = nullptr;
    xdg_surface *m_xdgSurface = nullptr;
    xdg_toplevel *m_toplevel = nullptr;
    void *m_mapping = nullptr;
    SharedBuffer m_buffers[2];
    const SharedBuffer *m_shown = nullptr;
    // The window's picture, drawn each frame whatever the buffers' state.
    CSoftwareCanvas m_canvas;
    int m_width = 0;
    int m_height = 0;
    CLiveLayout m_layout;
    // What was drawn since the last commit, each part once: a row's text lies inside its fill.
    std::vector<WindowArea> m_damage;
    bool m_configured = false;
    int m_configures = 0;
    bool m_closed = false;
    CLiveView m_view;
};

const wl_registry_listener CWaylandLiveWindow::kRegistryListener = {Global, GlobalRemove};
const xdg_wm_base_listener CWaylandLiveWindow::kShellListener = {Ping};
const xdg_surface_listener CWaylandLiveWindow::kSurfaceListener = {SurfaceConfigure};
const xdg_toplevel_listener CWaylandLiveWindow::kToplevelListener = {
    ToplevelConfigure, ToplevelClose, ToplevelBounds, ToplevelCapabilities};
const wl_buffer_listener CWaylandLiveWindow::kBufferListener = {BufferRelease};

CWaylandLiveWindow::~CWaylandLiveWindow() {
    for (SharedBuffer &shared : m_buffers) {
        if (shared.buffer != nullptr) {
            wl_buffer_destroy(shared.buffer);
        }
    }
    if (m_mapping != nullptr) {
        munmap(m_mapping, static_cast<std::size_t>(m_width) * m_height * 4 * 2);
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
    if (m_seat != nullptr) {
        wl_seat_destroy(m_seat);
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

void CWaylandLiveWindow::Global(void *data, wl_registry *registry, uint32_t name,
                                const char *interface, uint32_t version) {
    auto *window = static_cast<CWaylandLiveWindow *>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        window->m_compositor = static_cast<wl_compositor *>(
            wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4u)));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        window->m_shm =
            static_cast<wl_shm *>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && window->m_seat == nullptr) {
        // Bound before the window maps, though the window reads no input itself: the compositor
        // gives the new window's keyboard focus to the client's seat, and a client that has
        // bound none then gets no enter when the library's keyboard comes later.
        window->m_seat =
            static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        window->m_shell =
            static_cast<xdg_wm_base *>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(window->m_shell, &kShellListener, window);
    }
}

void CWaylandLiveWindow::SurfaceConfigure(void *data, xdg_surface *surface, uint32_t serial) {
    auto *window = static_cast<CWaylandLiveWindow *>(data);
    xdg_surface_ack_configure(surface, serial);
    ++window->m_configures;
    if (!window->m_configured) {
        window->m_configured = true;
        window->m_view.MarkAllChanged();
        window->Draw();
        return;
    }
    // Every acknowledgement wants a commit: sway holds the window's layout, and so its focus,
    // until the window commits after acknowledging.
    wl_surface_commit(window->m_surface);
}

void CWaylandLiveWindow::LoadFont() {
    const char *chosen = std::getenv("FRAMEINPUT_MONITOR_FONT");
    const std::string path = chosen != nullptr && chosen[0] != '\0' ? chosen : kFixedFontPath;
    std::string reason;
    if (!m_canvas.LoadFont(path, reason)) {
        std::fprintf(stderr,
                     "frameinput-monitor: no font for the live window (%s; Debian package %s), "
                     "so its text is drawn as bars\n",
                     reason.c_str(), kFixedFontPackage);
    }
    m_layout = m_canvas.Layout();
    m_width = m_layout.Width();
    m_height = m_layout.Height();
}

bool CWaylandLiveWindow::Connect(std::string &error) {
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
    if (!CreateBuffers()) {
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
    // A tiling compositor answers the first buffer with the window's place in its layout, and
    // gives the focus once the window has committed after acknowledging that: a few round trips,
    // here in Open, never in a frame.
    for (int trip = 0; trip < kSettleRoundTrips && m_configures < 2; ++trip) {
        if (wl_display_roundtrip(m_display) < 0) {
            error = "the Wayland display went away while the window was being made";
            return false;
        }
    }
    wl_display_roundtrip(m_display);
    return true;
}

bool CWaylandLiveWindow::CreateBuffers() {
    const int stride = m_width * 4;
    const int size = stride * m_height;
    const int fd = memfd_create("frameinput-monitor", MFD_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    if (ftruncate(fd, 2 * size) != 0) {
        close(fd);
        return false;
    }
    void *mapping = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapping == MAP_FAILED) {
        close(fd);
        return false;
    }
    m_mapping = mapping;
    m_canvas.Clear(m_layout);
    wl_shm_pool *pool = wl_shm_create_pool(m_shm, fd, 2 * size);
    for (int index = 0; index < 2; ++index) {
        SharedBuffer &shared = m_buffers[index];
        shared.pixels = static_cast<uint32_t *>(mapping) + index * m_width * m_height;
        std::copy(m_canvas.Pixels().begin(), m_canvas.Pixels().end(), shared.pixels);
        shared.buffer = wl_shm_pool_create_buffer(pool, index * size, m_width, m_height, stride,
                                                  WL_SHM_FORMAT_XRGB8888);
        wl_buffer_add_listener(shared.buffer, &kBufferListener, this);
    }
    wl_shm_pool_destroy(pool);
    close(fd);
    return true;
}

namespace {

// Adds an area to a list unless one there holds it; a list grown long becomes the whole window.
void AddArea(std::vector<WindowArea> &areas, const WindowArea &area, const WindowArea &whole) {
    for (const WindowArea &known : areas) {
        if (area.x >= known.x && area.y >= known.y &&
            area.x + area.width <= known.x + known.width &&
            area.y + area.height <= known.y + known.height) {
            return;
        }
    }
    constexpr std::size_t kMostAreas = 32;
    if (areas.size() >= kMostAreas) {
        areas.assign(1, whole);
        return;
    }
    areas.push_back(area);
}

} // namespace

void CWaylandLiveWindow::Damage(const WindowArea &area) {
    const WindowArea whole = {0, 0, m_width, m_height};
    AddArea(m_damage, area, whole);
    for (SharedBuffer &shared : m_buffers) {
        AddArea(shared.stale, area, whole);
    }
}

// The picture is drawn at once; it reaches the compositor in a free buffer, which first takes
// what it missed. With both buffers held, the commit waits for a release, seen in Pump.
void CWaylandLiveWindow::Draw() {
    if (!m_configured) {
        return;
    }
    DrawChanged(m_view, m_layout, m_canvas);
    for (const WindowArea &area : m_canvas.TakeDrawn()) {
        Damage(area);
    }
    Present();
}

void CWaylandLiveWindow::Present() {
    if (m_damage.empty()) {
        return;
    }
    SharedBuffer *free = nullptr;
    for (SharedBuffer &shared : m_buffers) {
        if (!shared.busy && &shared != m_shown) {
            free = &shared;
        }
    }
    if (free == nullptr) {
        return;
    }
    for (const WindowArea &area : free->stale) {
        for (int row = area.y; row < area.y + area.height; ++row) {
            const std::size_t at = static_cast<std::size_t>(row) * m_width + area.x;
            std::copy(m_canvas.Pixels().begin() + at, m_canvas.Pixels().begin() + at + area.width,
                      free->pixels + at);
        }
    }
    free->stale.clear();
    for (const WindowArea &area : m_damage) {
        wl_surface_damage(m_surface, area.x, area.y, area.width, area.height);
    }
    m_damage.clear();
    wl_surface_attach(m_surface, free->buffer, 0, 0);
    wl_surface_commit(m_surface);
    free->busy = true;
    m_shown = free;
    // Sends what fits without waiting; the rest goes with the next frame's flush.
    wl_display_flush(m_display);
}

// The monitor's own queue, read without blocking: the library reads its events on a queue of
// its own from the same socket.
ILiveWindow::State CWaylandLiveWindow::Pump() {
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
    // What waited for a buffer's release.
    Present();
    return m_closed ? State::Closed : State::Open;
}

// What was drawn is what the buffer holds; the compositor shows exactly that. On sway the first
// round trip brings the buffer's release, so that what waited for it is drawn and committed too;
// a compositor that composites on a clock of its own (mutter, KWin) releases it at its next frame,
// which this waits for.
bool CWaylandLiveWindow::Snapshot(WindowImage &image) {
    if (wl_display_roundtrip(m_display) < 0) {
        return false;
    }
    Present();
    while (!m_damage.empty()) {
        pollfd readable = {wl_display_get_fd(m_display), POLLIN, 0};
        if (wl_display_flush(m_display) < 0 || poll(&readable, 1, kReleaseWaitMilliseconds) != 1 ||
            wl_display_dispatch(m_display) < 0) {
            return false;
        }
        Present();
    }
    if (wl_display_roundtrip(m_display) < 0 || m_shown == nullptr) {
        return false;
    }
    image.width = m_width;
    image.height = m_height;
    image.rgb.resize(static_cast<size_t>(m_width) * m_height * 3);
    for (int pixel = 0; pixel < m_width * m_height; ++pixel) {
        const uint32_t value = m_shown->pixels[pixel];
        image.rgb[pixel * 3] = static_cast<uint8_t>(value >> 16);
        image.rgb[pixel * 3 + 1] = static_cast<uint8_t>(value >> 8);
        image.rgb[pixel * 3 + 2] = static_cast<uint8_t>(value);
    }
    return true;
}

} // namespace

std::unique_ptr<ILiveWindow> OpenWaylandWindow(std::string &error) {
    auto window = std::make_unique<CWaylandLiveWindow>();
    window->LoadFont();
    if (!window->Connect(error)) {
        return nullptr;
    }
    return window;
}

} // namespace frameinput::monitor
