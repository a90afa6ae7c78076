#pragma once

#include "display/plane/PixelMapping.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace zl {

class TPlotPainter;

// The grid and labels of the rectangular formats: division lines, stimulus
// lines at 1-2-5 steps (linear) or at 1..9 of every decade (logarithmic),
// the scale labels along the grid's left edge and the stimulus labels in
// the band under the grid.

// The step of a linear stimulus grid: 1, 2 or 5 times a power of ten that
// cuts the span into 5 to 10 intervals; 0 for no span.
double GridStep(double stop, double start);

// Calls `visit` with every line of a logarithmic grid below `last`: 1, 2,
// ... 9 times each power of ten, from the first multiple of first's decade
// that is not below `first`.
void ForEachLogGridValue(double first, double last, const std::function<void(double)>& visit);

// The lines between the divisions (the frame takes the top and bottom).
void DrawDivisionLines(TPlotPainter& painter, int divisions);
// The stimulus lines strictly inside the sweep.
void DrawStimulusLines(TPlotPainter& painter, const TStimulusAxis& axis);
// The value of every division line, top to bottom, on a box of the
// background colour; gives the widest label's width plus 1.
int DrawScaleLabels(TPlotPainter& painter, double topValue, double scaleDiv, int divisions);

// A stimulus label's text.
std::string StimulusLabelText(double value);

struct TStimulusBand {
    TStimulusAxis Axis;
    // Red blocks of points without a synthesizer setting (service mode).
    std::span<const std::pair<int32_t, int32_t>> FailedSpans;
    // Where the sweep-position triangle points, while the sweep is slow.
    std::optional<int32_t> SweepX;
};

// The band under the grid: filled, service blocks, stimulus labels on grid
// lines spaced at least two label widths apart, and the sweep position.
void DrawStimulusBand(TPlotPainter& painter, const TStimulusBand& band);

} // namespace zl
