// The live window on X11: a small xcb window of the monitor's own, drawn with core X requests and
// the server's "fixed" font. Its window id is the handle the devices get, which is what the X11
// platform takes as a cooperative window.
//
// Every round trip (the font's metrics, the colours, the atoms) happens once, in Open; a frame
// only sends requests and flushes them, so the frame loop never waits for the server.
#include "live_window.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "live_layout.h"
#include "live_view.h"

namespace frameinput::monitor {

namespace {

// xcb's replies and events are the caller's, to be freed with the C library's free.
void FreeXcb(void *reply) { std::free(reply); }

template <class Reply> std::unique_ptr<Reply, decltype(&FreeXcb)> Own(Reply *reply) {
    return std::unique_ptr<Reply, decltype(&FreeXcb)>(reply, &FreeXcb);
}

xcb_atom_t InternAtom(xcb_connection_t *connection, const char *name) {
    const auto reply = Own(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

void SetProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
                 xcb_atom_t type, uint8_t format, uint32_t length, const void *data) {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, format, length,
                        data);
}

uint32_t AllocateColour(xcb_connection_t *connection, const xcb_screen_t &screen, Ink ink,
                        uint32_t fallback) {
    // X takes 16 bits a channel: 0xAB becomes 0xABAB.
    const uint32_t rgb = InkColour(ink);
    const auto channel = [rgb](int shift) {
        return static_cast<uint16_t>((rgb >> shift & 0xFF) * 257);
    };
    const auto reply = Own(xcb_alloc_color_reply(
        connection,
        xcb_alloc_color(connection, screen.default_colormap, channel(16), channel(8), channel(0)),
        nullptr));
    return reply != nullptr ? reply->pixel : fallback;
}

// The font's cell, when the server has the font; a missing font leaves the text undrawn but the
// window working.
bool ReadFontCell(xcb_connection_t *connection, xcb_font_t font, CLiveLayout &layout) {
    const auto reply =
        Own(xcb_query_font_reply(connection, xcb_query_font(connection, font), nullptr));
    if (reply == nullptr) {
        return false;
    }
    layout = CLiveLayout(std::max<int>(1, reply->max_bounds.character_width), reply->font_ascent,
                         reply->font_ascent + reply->font_descent + 2);
    return true;
}

// The inks are graphics contexts of the window, made once.
struct Palette {
    uint32_t pixels[5];
};

uint32_t LookUpPixel(const Palette &palette, Ink ink) {
    return palette.pixels[static_cast<int>(ink)];
}

class CXcbLiveWindow : public ILiveWindow, private ILiveCanvas {
public:
    CXcbLiveWindow(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t deleteAtom,
                   xcb_font_t font, const CLiveLayout &layout, const Palette &palette)
        : m_connection(connection), m_window(window), m_deleteAtom(deleteAtom), m_font(font),
          m_layout(layout) {
        for (int ink = 0; ink < kInkCount; ++ink) {
            m_gcs[ink] = MakeGc(palette.pixels[ink], LookUpPixel(palette, Ink::Background));
        }
    }

    ~CXcbLiveWindow() override {
        xcb_destroy_window(m_connection, m_window);
        xcb_disconnect(m_connection);
    }

    HWND Handle() const override {
        return reinterpret_cast<HWND>(static_cast<uintptr_t>(m_window));
    }

    State Pump() override {
        if (xcb_connection_has_error(m_connection)) {
            return State::DisplayLost;
        }
        bool exposed = false;
        while (const auto event = Own(xcb_poll_for_event(m_connection))) {
            const uint8_t type = event->response_type & 0x7F;
            const bool closed =
                type == XCB_CLIENT_MESSAGE &&
                reinterpret_cast<xcb_client_message_event_t *>(event.get())->data.data32[0] ==
                    m_deleteAtom;
            exposed = exposed || type == XCB_EXPOSE;
            if (closed) {
                return State::Closed;
            }
        }
        if (exposed) {
            m_view.MarkAllChanged();
            Draw();
        }
        return State::Open;
    }

    void Show(const FrameReport &report) override {
        m_view.Add(report);
        Draw();
    }

    WindowArea RowArea(int row) const override {
        return {0, m_layout.RowTop(row), m_layout.Width(), m_layout.LineHeight()};
    }

    bool Snapshot(WindowImage &image) override {
        const auto width = static_cast<uint16_t>(m_layout.Width());
        const auto height = static_cast<uint16_t>(m_layout.Height());
        const auto reply =
            Own(xcb_get_image_reply(m_connection,
                                    xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window,
                                                  0, 0, width, height, ~0u),
                                    nullptr));
        if (reply == nullptr) {
            return false;
        }
        const uint8_t *data = xcb_get_image_data(reply.get());
        const int length = xcb_get_image_data_length(reply.get());
        // Depth 24 in 32-bit pixels, as Xvfb and nearly every X server today give a true-colour
        // window: 0x00RRGGBB in the server's byte order.
        const bool supported = reply->depth == 24 && length == width * height * 4;
        const bool leastFirst =
            xcb_get_setup(m_connection)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
        if (supported) {
            image.width = width;
            image.height = height;
            image.rgb.resize(static_cast<std::size_t>(width) * height * 3);
            for (int pixel = 0; pixel < width * height; ++pixel) {
                const uint8_t *bytes = data + pixel * 4;
                for (int channel = 0; channel < 3; ++channel) {
                    image.rgb[pixel * 3 + channel] =
                        leastFirst ? bytes[2 - channel] : bytes[1 + channel];
                }
            }
        }
        return supported;
    }

private:
    static constexpr int kInkCount = 5;

    xcb_gcontext_t MakeGc(uint32_t foreground, uint32_t background) {
        const xcb_gcontext_t gc = xcb_generate_id(m_connection);
        const uint32_t values[4] = {foreground, background, m_font, 0};
        xcb_create_gc(m_connection, gc, m_window,
                      XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_FONT |
                          XCB_GC_GRAPHICS_EXPOSURES,
                      values);
        return gc;
    }

    void Fill(Ink ink, int x, int y, int width, int height) override {
        if (width <= 0 || height <= 0) {
            return;
        }
        const xcb_rectangle_t rectangle = {static_cast<int16_t>(x), static_cast<int16_t>(y),
                                           static_cast<uint16_t>(width),
                                           static_cast<uint16_t>(height)};
        xcb_poly_fill_rectangle(m_connection, m_window, m_gcs[static_cast<int>(ink)], 1,
                                &rectangle);
    }

    void Text(int x, int baseline, const std::string &text) override {
        xcb_image_text_8(m_connection, static_cast<uint8_t>(text.size()), m_window,
                         m_gcs[static_cast<int>(Ink::Text)], static_cast<int16_t>(x),
                         static_cast<int16_t>(baseline), text.c_str());
    }

    void Draw() {
        DrawChanged(m_view, m_layout, *this);
        xcb_flush(m_connection);
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_window;
    xcb_atom_t m_deleteAtom;
    xcb_font_t m_font;
    CLiveLayout m_layout;
    xcb_gcontext_t m_gcs[kInkCount] = {};
    CLiveView m_view;
};

} // namespace

std::unique_ptr<ILiveWindow> OpenX11Window(std::string &error) {
    const char *display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') {
        error = "no display: DISPLAY is not set (use --replay FILE to replay a recording)";
        return nullptr;
    }
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        error = std::string("no display: cannot connect to X display '") + display + "'";
        return nullptr;
    }
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;

    static const char kFontName[] = "fixed";
    const xcb_font_t font = xcb_generate_id(connection);
    xcb_open_font(connection, font, sizeof kFontName - 1, kFontName);
    CLiveLayout layout;
    ReadFontCell(connection, font, layout);
    const Palette palette = {
        {AllocateColour(connection, *screen, Ink::Background, screen->white_pixel),
         AllocateColour(connection, *screen, Ink::Text, screen->black_pixel),
         AllocateColour(connection, *screen, Ink::MotionX, screen->black_pixel),
         AllocateColour(connection, *screen, Ink::MotionY, screen->black_pixel),
         AllocateColour(connection, *screen, Ink::DoubleClick, screen->black_pixel)}};

    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t values[2] = {LookUpPixel(palette, Ink::Background),
                                XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                    XCB_EVENT_MASK_FOCUS_CHANGE};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0,
                      static_cast<uint16_t>(layout.Width()), static_cast<uint16_t>(layout.Height()),
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    static const char kTitle[] = "frameinput-monitor";
    SetProperty(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof kTitle - 1,
                kTitle);
    const xcb_atom_t protocols = InternAtom(connection, "WM_PROTOCOLS");
    const xcb_atom_t deleteAtom = InternAtom(connection, "WM_DELETE_WINDOW");
    if (protocols != XCB_ATOM_NONE && deleteAtom != XCB_ATOM_NONE) {
        SetProperty(connection, window, protocols, XCB_ATOM_ATOM, 32, 1, &deleteAtom);
    }
    xcb_map_window(connection, window);
    auto live =
        std::make_unique<CXcbLiveWindow>(connection, window, deleteAtom, font, layout, palette);
    xcb_flush(connection);
    return live;
}

} // namespace frameinput::monitor
