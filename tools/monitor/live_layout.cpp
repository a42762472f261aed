#include "live_layout.h"

#include <algorithm>
#include <cstdlib>

namespace frameinput::monitor {

namespace {

constexpr int kMargin = 6;
constexpr int kMotionBarWidth = 4;
constexpr int kMotionHeight = 64;
constexpr int kDoubleClickBarWidth = 90;
constexpr int kDoubleClickBarGap = 8;

void DrawRow(const CLiveView &view, const CLiveLayout &layout, ILiveCanvas &canvas, int row) {
    canvas.Fill(Ink::Background, 0, layout.RowTop(row), layout.Width(), layout.LineHeight());
    const std::string &text = view.Row(row);
    if (!text.empty()) {
        canvas.Text(layout.TextLeft(), layout.Baseline(row), text);
    }
}

// Bars of x (left half of each slot) and y motion about a middle line, scaled so that the
// largest recent motion fills the height.
void DrawMotion(const CLiveView &view, const CLiveLayout &layout, ILiveCanvas &canvas) {
    const int top = layout.GraphTop();
    const int width = kMotionFrames * kMotionBarWidth;
    canvas.Fill(Ink::Background, kMargin, top, width, kMotionHeight);
    const int middle = top + kMotionHeight / 2;
    canvas.Fill(Ink::Text, kMargin, middle, width, 1);
    int largest = 1;
    for (int frame = 0; frame < kMotionFrames; ++frame) {
        for (int axis = 0; axis < 2; ++axis) {
            largest = std::max(largest, std::abs(view.Motion(frame, axis)));
        }
    }
    const int half = kMotionHeight / 2 - 1;
    for (int frame = 0; frame < kMotionFrames; ++frame) {
        for (int axis = 0; axis < 2; ++axis) {
            const long long value = view.Motion(frame, axis);
            const int length = static_cast<int>(value * half / largest);
            const int x = kMargin + frame * kMotionBarWidth + axis * (kMotionBarWidth / 2);
            const Ink ink = axis == 0 ? Ink::MotionX : Ink::MotionY;
            if (length > 0) {
                canvas.Fill(ink, x, middle - length, kMotionBarWidth / 2, length);
            } else if (length < 0) {
                canvas.Fill(ink, x, middle + 1, kMotionBarWidth / 2, -length);
            }
        }
    }
}

// One bar per button beside the motion graph, full at a first click's release and empty when a
// second press would no longer be a double-click.
void DrawDoubleClick(const CLiveView &view, const CLiveLayout &layout, ILiveCanvas &canvas) {
    const int left = kMargin + kMotionFrames * kMotionBarWidth + 3 * kMargin;
    const int barHeight = (kMotionHeight - 3 * kDoubleClickBarGap) / kButtonsShown;
    for (int button = 0; button < kButtonsShown; ++button) {
        const int top = layout.GraphTop() + button * (barHeight + kDoubleClickBarGap);
        canvas.Fill(Ink::Background, left, top, kDoubleClickBarWidth + 1, barHeight);
        canvas.Fill(Ink::Text, left, top, kDoubleClickBarWidth + 1, 1);
        canvas.Fill(Ink::Text, left, top + barHeight - 1, kDoubleClickBarWidth + 1, 1);
        canvas.Fill(Ink::Text, left, top, 1, barHeight);
        canvas.Fill(Ink::Text, left + kDoubleClickBarWidth, top, 1, barHeight);
        const int filled =
            static_cast<int>(view.DoubleClickLeft(button) * (kDoubleClickBarWidth - 1));
        canvas.Fill(Ink::DoubleClick, left + 1, top + 1, filled, barHeight - 2);
    }
}

} // namespace

uint32_t InkColour(Ink ink) {
    switch (ink) {
    case Ink::Background:
        return 0xF4F4F0;
    case Ink::Text:
        return 0x101018;
    case Ink::MotionX:
        return 0x2060E0;
    case Ink::MotionY:
        return 0xE06020;
    case Ink::DoubleClick:
        return 0x20A040;
    }
    return 0;
}

int CLiveLayout::Width() const { return 2 * kMargin + kViewColumns * m_cellWidth; }
int CLiveLayout::Height() const { return GraphTop() + kMotionHeight + kMargin; }
int CLiveLayout::RowTop(int row) const { return kMargin + row * m_lineHeight; }
int CLiveLayout::GraphTop() const { return RowTop(kViewRowCount) + kMargin; }
int CLiveLayout::TextLeft() const { return kMargin; }

void DrawChanged(CLiveView &view, const CLiveLayout &layout, ILiveCanvas &canvas) {
    for (int row = 0; row < kViewRowCount; ++row) {
        if (view.RowChanged(row)) {
            DrawRow(view, layout, canvas, row);
        }
    }
    if (view.MotionChanged()) {
        DrawMotion(view, layout, canvas);
    }
    if (view.DoubleClickChanged()) {
        DrawDoubleClick(view, layout, canvas);
    }
    view.MarkDrawn();
}

} // namespace frameinput::monitor
