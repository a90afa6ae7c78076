#pragma once

#include "display/Canvas.h"
#include "display/Geometry.h"

#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace zl {

class TViewProperties;

// What every drawing part of a plot shares during one paint: the canvas,
// the layout of the grid, the text metrics, the pen width kinds, the point
// buffers, and the primitives that emulate a thick pen by drawing a
// one-pixel figure several times at small offsets.
//
// A width kind 1..4 draws 1, 4, 8 or 12 copies; any other kind draws
// nothing. Each primitive draws its copies with a pen of width 1 and puts
// the pen width back afterwards.
class TPlotPainter {
public:
    // More than the largest sweep (10001 points) needs, so no curve allocates.
    static constexpr int kPointCapacity = 10002;

    TPlotPainter();
    TPlotPainter(const TPlotPainter&) = delete;
    TPlotPainter& operator=(const TPlotPainter&) = delete;

    // The canvas of the paint in progress.
    void SetCanvas(ICanvas& canvas) { canvas_ = &canvas; }
    ICanvas& Canvas() const { return *canvas_; }
    bool HasCanvas() const { return canvas_ != nullptr; }
    // The colours and widths of the paint in progress.
    void SetView(const TViewProperties& view) { view_ = &view; }
    const TViewProperties& View() const { return *view_; }

    // Layout of the last paint.
    TRect PlotRect;
    TRect StimulusBandRect;
    int LineHeight = 0; // TextHeight("H") + 1
    int CharWidth = 8;  // TextWidth("H"), the unit of horizontal text spacing
    int DataPenWidth = 1;
    int MemoryPenWidth = 1;
    int GridPenWidth = 1;

    // A solid copy pen in the grid colour with the grid width; no brush.
    void UseGridPen();

    // Takes LineHeight and CharWidth from the canvas's current font.
    void MeasureText();

    // Pixel points of the curve being drawn, filled from index 0.
    std::vector<TPoint> Points;
    // Shifted copies of Points for the thick polylines.
    std::array<std::vector<TPoint>, 12> OffsetPoints;

    // The (dx, dy) offsets of a width kind in drawing order; empty outside 1..4.
    static std::span<const TPoint> PenOffsets(int kind);

    void DrawThickLine(int kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void DrawThickArc(int kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                      int32_t x4, int32_t y4);
    // Points[0..lastIndex] as one polyline per offset.
    void DrawThickPolyline(int kind, int lastIndex);
    // Nested unfilled outlines (the brush becomes clear): kinds 3 and 4 add
    // one outside, kinds 2..4 one or two inside.
    void DrawThickRectangle(int kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Draws a text at its top left corner, underlined when highlighted, and
    // gives its rectangle: the text's width and the height of "H". The font
    // style is plain afterwards.
    TRect DrawHotText(int32_t x, int32_t y, bool highlighted, std::string_view text);

private:
    ICanvas* canvas_ = nullptr;
    const TViewProperties* view_ = nullptr;
};

// x + d without overflow, for figures that may lie far off the canvas.
int32_t ShiftPixel(int32_t x, int32_t d);

} // namespace zl
