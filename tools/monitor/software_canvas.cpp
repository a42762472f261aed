#include "software_canvas.h"

#include <algorithm>

namespace frameinput::monitor {

namespace {

constexpr uint32_t kOpaque = 0xFF000000;

} // namespace

uint32_t ToCanvasPixel(Ink ink) { return kOpaque | InkColour(ink); }

bool CSoftwareCanvas::LoadFont(const std::string &path, std::string &error) {
    m_hasFont = m_font.Load(path, error);
    return m_hasFont;
}

CLiveLayout CSoftwareCanvas::Layout() const {
    if (!m_hasFont) {
        return CLiveLayout();
    }
    // The cell as the X11 window takes it from the server's font.
    return CLiveLayout(m_font.CellWidth(), m_font.Ascent(), m_font.Ascent() + m_font.Descent() + 2);
}

void CSoftwareCanvas::Clear(const CLiveLayout &layout) {
    m_layout = layout;
    m_width = layout.Width();
    m_height = layout.Height();
    m_pixels.assign(static_cast<std::size_t>(m_width) * m_height, ToCanvasPixel(Ink::Background));
    m_drawn.clear();
}

std::vector<WindowArea> CSoftwareCanvas::TakeDrawn() {
    std::vector<WindowArea> drawn;
    drawn.swap(m_drawn);
    return drawn;
}

void CSoftwareCanvas::Fill(Ink ink, int x, int y, int width, int height) {
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + width, m_width);
    const int bottom = std::min(y + height, m_height);
    if (left >= right || top >= bottom) {
        return;
    }
    const uint32_t colour = ToCanvasPixel(ink);
    for (int row = top; row < bottom; ++row) {
        std::fill(m_pixels.begin() + row * m_width + left, m_pixels.begin() + row * m_width + right,
                  colour);
    }
    m_drawn.push_back({left, top, right - left, bottom - top});
}

void CSoftwareCanvas::Text(int x, int baseline, const std::string &text) {
    if (!m_hasFont) {
        const int length = static_cast<int>(text.size()) * m_layout.CellWidth();
        Fill(Ink::Text, x, baseline - m_layout.Ascent() + 3, length, m_layout.Ascent() - 3);
        return;
    }
    const uint32_t colour = ToCanvasPixel(Ink::Text);
    int pen = x;
    for (const char character : text) {
        const Glyph &glyph = m_font.GlyphFor(static_cast<uint8_t>(character));
        for (int row = 0; row < glyph.height; ++row) {
            const int y = baseline - glyph.ascent + row;
            for (int column = 0; column < glyph.width; ++column) {
                const int at = pen + glyph.left + column;
                if (IsInked(glyph, column, row) && y >= 0 && y < m_height && at >= 0 &&
                    at < m_width) {
                    m_pixels[y * m_width + at] = colour;
                }
            }
        }
        pen += glyph.advance;
    }
    m_drawn.push_back({x, baseline - m_layout.Ascent(), pen - x, m_layout.LineHeight()});
}

} // namespace frameinput::monitor
