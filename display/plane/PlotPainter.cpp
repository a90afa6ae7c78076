/*
 * Draws thick lines, arcs, polylines and rectangles by repeating a one-pixel figure at small
 * offsets, and measures and draws the plot's text. PenOffsets turns a width kind into its list of
 * offsets, and the line, arc and polyline methods run through that list. The canvas and the view
 * must be set before anything is drawn. ShiftPixel keeps shifted coordinates within 32 bits.
 */
#include "display/plane/PlotPainter.h"

#include "display/ViewProperties.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace zl {

namespace {

constexpr TPoint kKind1[] = {{0, 0}};
constexpr TPoint kKind2[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
// Only the ring around the centre is drawn; neighbouring copies of the line cover the middle.
constexpr TPoint kKind3[] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
// These are the twelve border cells of a 4 by 4 block from -1 to 2. Their number must not exceed
// the size of OffsetPoints, which holds one copy per offset.
constexpr TPoint kKind4[] = {{-1, -1}, {0, -1}, {1, -1}, {2, -1}, {2, 0}, {2, 1},
                             {2, 2},   {1, 2},  {0, 2},  {-1, 2}, {-1, 1}, {-1, 0}};

// Keeps the caller's pen width whatever the primitive does with it.
class PenWidthGuard {
public:
    explicit PenWidthGuard(ICanvas& canvas) : canvas_(canvas), width_(canvas.Pen.Width) { canvas.Pen.Width = 1; }
    ~PenWidthGuard() { canvas_.Pen.Width = width_; }
    PenWidthGuard(const PenWidthGuard&) = delete;
    PenWidthGuard& operator=(const PenWidthGuard&) = delete;

private:
    ICanvas& canvas_;
    int width_;
};

} // namespace

// The sum is formed in 64 bits and then limited: the largest int32_t plus 1 stays the largest
// int32_t instead of overflowing.
int32_t ShiftPixel(int32_t x, int32_t d)
{
    const int64_t sum = static_cast<int64_t>(x) + d;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// All buffers get their full size here, so DrawThickPolyline can write by index without resizing.
TPlotPainter::TPlotPainter() : Points(kPointCapacity)
{
    for (auto& copy : OffsetPoints)
        copy.resize(kPointCapacity);
}

void TPlotPainter::UseGridPen()
{
    ICanvas& canvas = Canvas();
    canvas.Pen = TCanvasPen{View().GetGridColor(), GridPenWidth, TPenStyle::Solid};
    canvas.Brush.Style = TBrushStyle::Clear;
}

void TPlotPainter::MeasureText()
{
    LineHeight = Canvas().TextHeight("H") + 1;
    CharWidth = Canvas().TextWidth("H");
    // A font that reports no width would make the horizontal spacing collapse, so 8 stands in.
    if (CharWidth == 0)
        CharWidth = 8;
}

std::span<const TPoint> TPlotPainter::PenOffsets(int kind)
{
    switch (kind) {
    case 1: return kKind1;
    case 2: return kKind2;
    case 3: return kKind3;
    case 4: return kKind4;
    default: return {};
    }
}

void TPlotPainter::DrawThickLine(int kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    ICanvas& canvas = Canvas();
    PenWidthGuard pen(canvas);
    for (const TPoint& d : PenOffsets(kind)) {
        canvas.MoveTo(ShiftPixel(x1, d.X), ShiftPixel(y1, d.Y));
        canvas.LineTo(ShiftPixel(x2, d.X), ShiftPixel(y2, d.Y));
    }
}

void TPlotPainter::DrawThickArc(int kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                                int32_t x4, int32_t y4)
{
    ICanvas& canvas = Canvas();
    PenWidthGuard pen(canvas);
    for (const TPoint& d : PenOffsets(kind))
        canvas.Arc(ShiftPixel(x1, d.X), ShiftPixel(y1, d.Y), ShiftPixel(x2, d.X), ShiftPixel(y2, d.Y),
                   ShiftPixel(x3, d.X), ShiftPixel(y3, d.Y), ShiftPixel(x4, d.X), ShiftPixel(y4, d.Y));
}

void TPlotPainter::DrawThickPolyline(int kind, int lastIndex)
{
    const std::span<const TPoint> offsets = PenOffsets(kind);
    if (offsets.empty() || lastIndex < 0)
        return;
    // An index past the buffer is cut to its last point; the added 1 turns the last index into a
    // count.
    const size_t count = static_cast<size_t>(std::min(lastIndex, kPointCapacity - 1)) + 1;
    ICanvas& canvas = Canvas();
    PenWidthGuard pen(canvas);
    // The only offset of kind 1 is (0, 0), so Points can be drawn without a copy.
    if (kind == 1) {
        canvas.Polyline(std::span<const TPoint>(Points.data(), count));
        return;
    }
    for (size_t j = 0; j < offsets.size(); ++j) {
        const TPoint d = offsets[j];
        std::vector<TPoint>& copy = OffsetPoints[j];
        for (size_t i = 0; i < count; ++i)
            copy[i] = {ShiftPixel(Points[i].X, d.X), ShiftPixel(Points[i].Y, d.Y)};
    }
    for (size_t j = 0; j < offsets.size(); ++j)
        canvas.Polyline(std::span<const TPoint>(OffsetPoints[j].data(), count));
}

void TPlotPainter::DrawThickRectangle(int kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    ICanvas& canvas = Canvas();
    canvas.Brush.Style = TBrushStyle::Clear;
    if (kind < 1 || kind > 4)
        return;
    PenWidthGuard pen(canvas);
    // Insets from the outermost outline inward.
    const int first = kind >= 3 ? -1 : 0;
    // Kinds 1 to 4 give 1, 2, 3 and 4 nested outlines; kind 4 runs from -1 to 2.
    const int last = kind == 1 ? 0 : kind == 4 ? 2 : 1;
    // An inset of -1 turns the x range 10 to 50 into 9 to 51, and an inset of 1 into 11 to 49.
    for (int inset = first; inset <= last; ++inset)
        canvas.Rectangle(ShiftPixel(x1, inset), ShiftPixel(y1, inset), ShiftPixel(x2, -inset), ShiftPixel(y2, -inset));
}

TRect TPlotPainter::DrawHotText(int32_t x, int32_t y, bool highlighted, std::string_view text)
{
    ICanvas& canvas = Canvas();
    // The rectangle is measured before the underline is switched on, so highlighting does not
    // alter it.
    const TRect rect{x, y, ShiftPixel(x, canvas.TextWidth(text)), ShiftPixel(y, canvas.TextHeight("H"))};
    if (highlighted)
        canvas.Font.Style = kFontUnderline;
    canvas.TextOut(x, y, text);
    canvas.Font.Style = 0;
    return rect;
}

} // namespace zl
