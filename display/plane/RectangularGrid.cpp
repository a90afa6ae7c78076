/*
 * Draws the grid lines, the scale labels and the stimulus band of a rectangular plot. GridStep
 * chooses a round spacing for linear axes and ForEachLogGridValue lists the values of a
 * logarithmic one; lines and labels both build on these two, so labels fall on grid values.
 * TStimulusAxis turns a value into a pixel column. Sweep modes that are neither linear nor
 * logarithmic get no stimulus lines or labels.
 */
#include "display/plane/RectangularGrid.h"

#include "display/ViewProperties.h"
#include "display/plane/PlotPainter.h"
#include "model/RangeParam.h"
#include "platform/NumberText.h"
#include "platform/Saturate.h"

#include <algorithm>
#include <cmath>

namespace zl {

namespace {

// No axis of a sane plot needs more lines or labels; a longer loop only
// comes from a span lost in rounding and is not drawn.
constexpr uint64_t kMaxSteps = 1000;
constexpr TColor kRed = 0x0000FF;

bool TooManySteps(int64_t lo, int64_t hi)
{
    // The bounds may have been limited to the ends of int64_t, where a signed difference would
    // overflow; the unsigned one is exact as long as hi is above lo.
    return hi > lo && static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) > kMaxSteps;
}

// A tiny step can make the quotient larger than int64_t holds, so the conversion limits it.
int64_t Floor64(double x) { return SaturateCast<int64_t>(std::floor(x)); }
int64_t Ceil64(double x) { return SaturateCast<int64_t>(std::ceil(x)); }

bool IsLinear(int sweepMode) { return sweepMode == kSweepLin || sweepMode == kSweepSegm || sweepMode == kSweepPow; }

void DrawVerticalLine(TPlotPainter& painter, int32_t x)
{
    painter.DrawThickLine(painter.GridPenWidth, x, painter.PlotRect.Top, x, painter.PlotRect.Bottom);
}

// The first and last stimulus at the band's two ends.
void DrawEndLabels(TPlotPainter& painter, const TStimulusAxis& axis, int32_t* leftEnd, int32_t* rightStart)
{
    ICanvas& canvas = painter.Canvas();
    const TRect& band = painter.StimulusBandRect;
    const std::string first = StimulusLabelText(axis.First);
    const std::string last = StimulusLabelText(axis.Last);
    canvas.TextOut(band.Left, band.Top, first);
    const int32_t lastX = band.Right - canvas.TextWidth(last) - 1;
    canvas.TextOut(lastX, band.Top, last);
    if (leftEnd)
        *leftEnd = band.Left + canvas.TextWidth(first);
    if (rightStart)
        *rightStart = lastX;
}

// Places the end labels first and then fits the grid values between them from left to right,
// leaving out those that come too close.
void DrawLogLabels(TPlotPainter& painter, const TStimulusAxis& axis)
{
    ICanvas& canvas = painter.Canvas();
    const TRect& plot = painter.PlotRect;
    int32_t leftEnd = 0;
    int32_t rightStart = 0;
    DrawEndLabels(painter, axis, &leftEnd, &rightStart);
    const int32_t gap = (plot.Right - plot.Left) / 10;
    ForEachLogGridValue(axis.First, axis.Last, [&](double v) {
        const std::string text = StimulusLabelText(v);
        const int32_t w = canvas.TextWidth(text);
        const int32_t x = axis.ToX(plot, v);
        // For a plot 500 pixels wide the gap is 50, and a label must stay more than that from its
        // left neighbour and from the last label. Moving leftEnd after each drawn label thins out
        // the crowded end of every decade.
        if (leftEnd + gap < x - w / 2 && x + w / 2 < rightStart - gap) {
            canvas.TextOut(x - w / 2, painter.StimulusBandRect.Top, text);
            leftEnd = x + w / 2;
        }
    });
}

void DrawLinearLabels(TPlotPainter& painter, const TStimulusAxis& axis)
{
    ICanvas& canvas = painter.Canvas();
    const TRect& band = painter.StimulusBandRect;
    const double first = axis.First;
    const double last = axis.Last;
    const double step = GridStep(last, first);
    const double k = last - first == 0.0 ? 0.0 : (band.Right - band.Left) / (last - first);
    // A step of 10 on a span of 100 across a band of 500 pixels gives 50 pixels per step, rounded
    // to the nearest pixel.
    const int64_t pixStep = SaturateCast<int64_t>(step * k + 0.5);
    const int64_t lo = Ceil64(first / step);
    const int64_t hi = Floor64(last / step);
    // A step below half a pixel cannot space labels: the ends stand alone.
    if (step == 0.0 || last - first == 0.0 || pixStep <= 0 || TooManySteps(lo, hi)) {
        DrawEndLabels(painter, axis, nullptr, nullptr);
        return;
    }
    // u is the number of grid steps from one label to the next. It grows until the distance is at
    // least twice the widest label: with 50 pixels per step and a width of 40, need is 80 and u
    // becomes (80 + 49) / 50 = 2.
    int64_t u = 1;
    for (int64_t i = lo; i <= hi; ++i) {
        const int64_t need = 2 * static_cast<int64_t>(canvas.TextWidth(StimulusLabelText(static_cast<double>(i) * step)));
        if (u * pixStep < need)
            u = (need + pixStep - 1) / pixStep;
    }
    const double labelStep = step * static_cast<double>(u);
    // Labels sit on multiples of labelStep and not at offsets from First, so they keep round
    // values when the sweep starts at an odd one.
    const int64_t jlo = Ceil64(first / labelStep);
    const int64_t jhi = Floor64(last / labelStep);
    if (TooManySteps(jlo, jhi))
        return;
    for (int64_t j = jlo; j <= jhi; ++j) {
        const double v = static_cast<double>(j) * labelStep;
        const std::string text = StimulusLabelText(v);
        const int32_t w = canvas.TextWidth(text);
        const int32_t x = axis.ToX(painter.PlotRect, v);
        // A label that would stick out of the band at either end is left out.
        if (x - w / 2 >= band.Left && x + w / 2 <= band.Right)
            canvas.TextOut(x - w / 2, band.Top, text);
    }
}

} // namespace

// Gives a step of 1, 2 or 5 times a power of ten that divides the span into about 4 to 10 parts. A
// span of 300 has p = 100 and r = 3, so the step is 50; a span of 700 gives 100. An empty or
// non-finite span gives 0, which callers must treat as no grid.
double GridStep(double stop, double start)
{
    const double d = std::fabs(stop - start);
    if (d == 0.0 || !std::isfinite(d))
        return 0.0;
    const double p = std::pow(10.0, std::floor(std::log10(d)));
    const double r = d / p;
    if (r <= 1.0)
        return 0.1 * p;
    if (r <= 2.0)
        return 0.2 * p;
    if (r <= 5.0)
        return 0.5 * p;
    return p;
}

// Visits the multiples of each decade from first up to but not including last. From 25 to 400
// these are 30, 40 and so on to 100, then 200 and 300. A first value of 0 or below visits nothing.
void ForEachLogGridValue(double first, double last, const std::function<void(double)>& visit)
{
    if (!(first > 0.0) || !std::isfinite(first) || !std::isfinite(last))
        return;
    double d = std::pow(10.0, std::floor(std::log10(first)));
    double v = std::ceil(first / d) * d;
    // The bound on n ends the loop even if d becomes too small to change v.
    for (uint64_t n = 0; v < last && n < kMaxSteps * 10; ++n) {
        visit(v);
        v += d;
        // Repeated adding may leave v just under a power of ten; the small addition still moves d
        // on to the next decade.
        d = std::pow(10.0, std::floor(std::log10(v) + 1e-6));
    }
}

void DrawDivisionLines(TPlotPainter& painter, int divisions)
{
    painter.UseGridPen();
    const TRect& plot = painter.PlotRect;
    // The plot's top and bottom edges are left out: 10 divisions give 9 lines.
    for (int i = 1; i < divisions && i <= static_cast<int>(kMaxSteps); ++i) {
        const int32_t y = DivisionLineY(plot, i, divisions);
        painter.DrawThickLine(painter.GridPenWidth, plot.Left, y, plot.Right, y);
    }
}

void DrawStimulusLines(TPlotPainter& painter, const TStimulusAxis& axis)
{
    painter.UseGridPen();
    const TRect& plot = painter.PlotRect;
    if (axis.SweepMode == kSweepLog) {
        ForEachLogGridValue(axis.First, axis.Last, [&](double v) { DrawVerticalLine(painter, axis.ToX(plot, v)); });
        return;
    }
    if (!IsLinear(axis.SweepMode))
        return;
    const double step = GridStep(axis.Last, axis.First);
    if (step == 0.0)
        return;
    // Both bounds leave out lines on the plot's edges. For 0 to 100 with a step of 10, lo is 1 and
    // hi is 10, so the lines stand at 10 to 90.
    const int64_t lo = SaturateCast<int64_t>(std::floor(axis.First / step) + 1);
    const int64_t hi = Ceil64(axis.Last / step);
    if (TooManySteps(lo, hi))
        return;
    for (int64_t i = lo; i < hi; ++i)
        DrawVerticalLine(painter, axis.ToX(plot, static_cast<double>(i) * step));
}

// Writes one label per division line from the top down and returns the widest label's width plus
// 1, the offset at which they start. With a top value of 10 and 2 per division they read 10, 8, 6
// and so on.
int DrawScaleLabels(TPlotPainter& painter, double topValue, double scaleDiv, int divisions)
{
    ICanvas& canvas = painter.Canvas();
    const TRect& plot = painter.PlotRect;
    canvas.Brush.Color = painter.View().GetBackgroundColor();
    canvas.Brush.Style = TBrushStyle::Solid;
    canvas.Font.Color = painter.View().GetFontColor();
    const int32_t th = canvas.TextHeight("H");
    int width = 0;
    for (int i = 0; i <= divisions && i <= static_cast<int>(kMaxSteps); ++i) {
        const std::string text = FormatFloatDecimals(topValue - i * scaleDiv, 1, 3);
        int32_t y;
        // The first and last labels are moved inside the plot; the others are centred on their
        // line.
        if (i == 0)
            y = plot.Top + 1;
        else if (i == divisions)
            y = plot.Bottom - (th + 1);
        else
            y = SaturateToInt(DivisionLineY(plot, i, divisions) - (th + 1) * 0.5);
        canvas.TextOut(plot.Left + 1, y, text);
        width = std::max(width, canvas.TextWidth(text));
    }
    return width + 1;
}

// Measuring and drawing both use this text, so the widths that space the labels match what is
// drawn.
std::string StimulusLabelText(double value) { return FormatFloatDecimals(value, 0, 6); }

// The order matters: the red spans cover the band, and the labels come last so that neither hides
// them.
void DrawStimulusBand(TPlotPainter& painter, const TStimulusBand& band)
{
    ICanvas& canvas = painter.Canvas();
    const TRect& rect = painter.StimulusBandRect;
    const TColor bandColor = painter.View().GetXAxisColor();
    canvas.Pen = TCanvasPen{bandColor, 1, TPenStyle::Solid};
    canvas.Brush = TCanvasBrush{bandColor, TBrushStyle::Solid};
    canvas.Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom);

    if (!band.FailedSpans.empty()) {
        canvas.Pen.Color = kRed;
        canvas.Brush.Color = kRed;
        for (const auto& [x1, x2] : band.FailedSpans)
            canvas.Rectangle(x1, rect.Top, x2, rect.Bottom);
    }

    canvas.Font.Color = painter.View().GetFontColor();
    canvas.Brush.Style = TBrushStyle::Clear;
    if (band.Axis.SweepMode == kSweepLog)
        DrawLogLabels(painter, band.Axis);
    else if (IsLinear(band.Axis.SweepMode))
        DrawLinearLabels(painter, band.Axis);

    if (band.SweepX) {
        const int32_t x = *band.SweepX;
        const int32_t g = painter.PlotRect.Bottom - 1;
        const int32_t hh = canvas.TextHeight("H") / 2;
        canvas.Pen.Color = painter.View().GetFontColor();
        // The tip points down at the sweep position, one pixel above the plot's bottom. A text
        // height of 16 makes the triangle 8 high and 16 wide. The first point is repeated because
        // a polyline does not close itself.
        const TPoint triangle[] = {{x, g}, {x + hh, g - hh}, {x - hh, g - hh}, {x, g}};
        canvas.Polyline(triangle);
    }
}

} // namespace zl
