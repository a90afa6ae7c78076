#pragma once

#include "display/Geometry.h"
#include "model/Complex.h"

#include <cstdint>

namespace zl {

// The horizontal axis of a trace: its sweep type (0 LIN, 1 LOG, 4 SEGM,
// 5 POW map; any other type puts everything at the left edge) and the
// stimulus of its first and last point.
struct TStimulusAxis {
    int SweepMode = 0;
    double First = 0.0;
    double Last = 0.0;

    // Linear (logarithmic for LOG) between the grid's left and right edges;
    // a stimulus at or below First gives the left edge, one above Last the
    // right edge.
    int32_t ToX(const TRect& plot, double x) const;
    bool IsMapped() const;
};

// The vertical axis of a trace: the value at the top grid line and the
// span of the whole grid (scale per division times divisions).
struct TValueAxis {
    double Top = 0.0;
    double Full = 1.0;

    // The grid height shrunk by the data pen width kind and shifted down
    // by a quarter of it, so that thick curves stay inside the grid.
    int32_t ToYUnclamped(const TRect& plot, int dataPenWidth, double value) const;
    // The same held to one pixel outside the grid.
    int32_t ToY(const TRect& plot, int dataPenWidth, double value) const;
};

// The circle of the Smith and polar charts inside the grid.
struct TChartCircle {
    int32_t Cx = 0;
    int32_t Cy = 0;
    int32_t Radius = 0;

    static TChartCircle Of(const TRect& plot);
    // A complex value at `full` scale: each coordinate truncated and held to
    // the chart's square by itself.
    TPoint ToPixel(const TComplex& value, double full) const;
};

// The Y of line `index` of a grid cut into `divisions` rows, counted from
// the top edge (0); the top edge itself without divisions.
int32_t DivisionLineY(const TRect& plot, int index, int divisions);

// origin + the offset truncated toward zero, saturated; NaN moves nothing.
int32_t PixelOffset(int32_t origin, double offset);

} // namespace zl
