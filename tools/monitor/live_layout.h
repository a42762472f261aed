// Where the live window's parts sit and how they are drawn, for every window system alike: the
// rows of text in the font's cell, then the motion graph and the double-click bars below them.
// A window system supplies a canvas (fill a rectangle, draw a line of text) and draws the view's
// changed parts through DrawChanged.
#pragma once

#include <cstdint>
#include <string>

#include "live_view.h"

namespace frameinput::monitor {

enum class Ink { Background, Text, MotionX, MotionY, DoubleClick };

// The colours as 0xRRGGBB.
uint32_t InkColour(Ink ink);

// One cell of the font and the pixel layout it gives. The default is the "fixed" font's cell, so
// that a window without its font keeps the same size.
class CLiveLayout {
public:
    CLiveLayout() = default;
    CLiveLayout(int cellWidth, int ascent, int lineHeight)
        : m_cellWidth(cellWidth), m_ascent(ascent), m_lineHeight(lineHeight) {}

    int CellWidth() const { return m_cellWidth; }
    int Ascent() const { return m_ascent; }
    int LineHeight() const { return m_lineHeight; }

    int Width() const;
    int Height() const;
    int RowTop(int row) const;
    int GraphTop() const;
    // The baseline of a row's text, and where its first character starts.
    int Baseline(int row) const { return RowTop(row) + 1 + m_ascent; }
    int TextLeft() const;

private:
    int m_cellWidth = 6;
    int m_ascent = 11;
    int m_lineHeight = 15;
};

class ILiveCanvas {
public:
    virtual ~ILiveCanvas() = default;
    virtual void Fill(Ink ink, int x, int y, int width, int height) = 0;
    // Text in the text ink from `x` on, on the baseline `baseline`, over what is there.
    virtual void Text(int x, int baseline, const std::string &text) = 0;
};

// Draws what the view marks changed, then marks it drawn.
void DrawChanged(CLiveView &view, const CLiveLayout &layout, ILiveCanvas &canvas);

} // namespace frameinput::monitor
