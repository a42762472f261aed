// A picture in memory that the live view draws into, for a window system that draws nothing
// itself: opaque 0xAARRGGBB pixels, row by row, and text rasterized from a bitmap font or, without
// one, drawn as bars as long as the text. It notes where it drew, so that its window sends only
// what changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bitmap_font.h"
#include "live_layout.h"
#include "live_window.h"

namespace frameinput::monitor {

class CSoftwareCanvas : public ILiveCanvas {
public:
    // The text's font; false with the reason, and text drawn as bars, without it.
    bool LoadFont(const std::string &path, std::string &error);
    // The layout of the font's cell, or of the "fixed" cell without a font.
    CLiveLayout Layout() const;

    // A picture of the layout's size, all background.
    void Clear(const CLiveLayout &layout);

    void Fill(Ink ink, int x, int y, int width, int height) override;
    void Text(int x, int baseline, const std::string &text) override;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::vector<uint32_t> &Pixels() const { return m_pixels; }
    // The areas drawn since the last call, in the order they were drawn.
    std::vector<WindowArea> TakeDrawn();

private:
    CBitmapFont m_font;
    bool m_hasFont = false;
    CLiveLayout m_layout;
    int m_width = 0;
    int m_height = 0;
    std::vector<uint32_t> m_pixels;
    std::vector<WindowArea> m_drawn;
};

// The pixel value of an ink in the canvas.
uint32_t ToCanvasPixel(Ink ink);

} // namespace frameinput::monitor
