#pragma once

#include "display/plane/PixelMapping.h"
#include "display/plane/PlotPainter.h"
#include "platform/Saturate.h"

#include <algorithm>

namespace zl {

// Fills the painter's Points with a rectangular-format curve of `count`
// samples and gives the number of points to draw (0 for none): X from the
// stimulus, or, in a sweep without span, spread evenly across the grid;
// Y from the value. A single sample becomes a line across the whole grid.
// `stimulusAt` and `valueAt` take the sample index.
template <typename StimulusAt, typename ValueAt>
int MapRectangularCurve(TPlotPainter& painter, int count, const TStimulusAxis& axis, const TValueAxis& values,
                        bool spreadWithoutSpan, StimulusAt&& stimulusAt, ValueAt&& valueAt)
{
    const TRect& plot = painter.PlotRect;
    count = std::min(count, TPlotPainter::kPointCapacity);
    if (count <= 0)
        return 0;
    if (count == 1) {
        const int32_t y = values.ToY(plot, painter.DataPenWidth, valueAt(0));
        painter.Points[0] = {plot.Left, y};
        painter.Points[1] = {plot.Right, y};
        return 2;
    }
    const bool spread = spreadWithoutSpan && !(axis.Last - axis.First > 0);
    const double width = plot.Right - plot.Left;
    for (int i = 0; i < count; ++i) {
        const int32_t x = spread ? SaturateToInt(static_cast<double>(i) / (count - 1) * width + plot.Left)
                                 : axis.ToX(plot, stimulusAt(i));
        painter.Points[i] = {x, values.ToY(plot, painter.DataPenWidth, valueAt(i))};
    }
    return count;
}

// The same for a Smith or polar curve of complex samples at `full` scale.
template <typename ComplexAt>
int MapChartCurve(TPlotPainter& painter, int count, double full, ComplexAt&& complexAt)
{
    const TChartCircle chart = TChartCircle::Of(painter.PlotRect);
    count = std::min(count, TPlotPainter::kPointCapacity);
    for (int i = 0; i < count; ++i)
        painter.Points[i] = chart.ToPixel(complexAt(i), full);
    return std::max(count, 0);
}

} // namespace zl
