#pragma once

#include <cstdint>

namespace zl {

class TPlotPainter;

// The charts of the complex formats, drawn in the grid colour with the
// grid width kind on the circle inscribed in the grid (TChartCircle), and
// scaled by the trace's full scale: below 1 zooms into the centre, above 1
// shows the region beyond the unit circle.

// Constant-resistance circles and constant-reactance arcs, the axis and
// the outer circle; mirrored left to right for the admittance chart.
void DrawSmithChart(TPlotPainter& painter, double fullScale, bool admittance);
// Three rings with 4, 8 and 16 spokes, both axes, the unit circle when it
// lies inside, and the outer circle.
void DrawPolarChart(TPlotPainter& painter, double fullScale);

// A whole circle of radius r about (x, y) with the grid width kind.
void DrawCircle(TPlotPainter& painter, int32_t x, int32_t y, int32_t r);
// The part of circle (x, y, r) inside the chart circle (cx, cy, rc).
void DrawClippedCircle(TPlotPainter& painter, int32_t x, int32_t y, int32_t r, int32_t cx, int32_t cy, int32_t rc);
// The part of the segment (x1, y1)-(x2, y2) inside the chart circle.
void DrawClippedLine(TPlotPainter& painter, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cx, int32_t cy,
                     int32_t rc);

} // namespace zl
