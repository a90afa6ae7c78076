/*
 * Draws the limit and ripple tests of a trace over the plot: hatched limit segments, ripple bands
 * and squares at failures, plus one large verdict for the traces of the range view. DrawLimitLine
 * and DrawRippleLine draw their lines when these are switched on and the format is not complex,
 * then go on to the failures, which are marked even when the lines are hidden. Both failure passes
 * share lastMark_ and reset it before their first mark. DrawPassFail works apart from them and
 * joins the test results.
 */
#include "display/ViewProperties.h"
#include "display/LangModule.h"
#include "display/plane/DrawingPlane.h"
#include "platform/Saturate.h"
#include "traces/LimitLine.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"
#include "traces/RippleLine.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace zl {

namespace {

int PointCount(const TMeasurement& trace) { return static_cast<int>(trace.DisplayData().size()); }

bool ShowsLines(const TMeasurement& trace) { return !IsComplexFormat(trace.Settings().TraceFormat); }

bool SameStimulus(double a, double b) { return std::abs(a - b) <= 1e-12 * std::min(std::abs(a), std::abs(b)); }

int32_t Round(double v) { return SaturateToInt(std::trunc(v + 0.5)); }

// A test that is switched on but has no segments does not count, so it neither shows the verdict
// nor changes it.
bool TakesPart(const TMeasurement& trace)
{
    const TTraceSettings& s = trace.Settings();
    const TLimitLine* limit = trace.LimitLine();
    const TRippleLine* ripple = trace.RippleLine();
    return (s.LimitTest && limit && limit->SegmentCount() > 0) ||
           (s.RippleTest && ripple && ripple->SegmentCount() > 0);
}

} // namespace

// Cuts a segment to the sweep, taking the first and last points as its lowest and highest
// stimulus. With a sweep of 100 to 200, a segment of 50 to 150 becomes 100 to 150. On false, s1
// and s2 are left untouched.
bool TDrawingPlane::CutToSweep(const TMeasurement& trace, double begin, double end, double& s1, double& s2) const
{
    const int n = PointCount(trace);
    if (n == 0)
        return false;
    const double first = trace.StimulusAt(0);
    const double last = trace.StimulusAt(n - 1);
    // Refusing a segment without length also keeps DrawHatchedSegment from dividing by a zero end
    // - begin.
    if (end < first || begin > last || SameStimulus(begin, end))
        return false;
    s1 = std::max(first, begin);
    s2 = std::min(last, end);
    return true;
}

void TDrawingPlane::DrawHatchedSegment(const TMeasurement& trace, double begin, double end, double beginValue,
                                       double endValue, bool lower)
{
    double s1 = 0.0, s2 = 0.0;
    if (!CutToSweep(trace, begin, end, s1, s2))
        return;
    // The values belong to the ends of the whole segment, so the cut ends are interpolated: values
    // 0 to 10 over 50 to 150, cut at 100, start at 5.
    const double m = (endValue - beginValue) / (end - begin);
    auto value = [&](double s) { return beginValue + (s - begin) * m; };
    int32_t x1 = StimulusToX(trace, s1);
    int32_t x2 = StimulusToX(trace, s2);
    if (x1 == x2)
        return;
    int32_t y1 = ValueToYUnclamped(trace, value(s1));
    int32_t y2 = ValueToYUnclamped(trace, value(s2));
    // Taken from the unclamped ends before the cut to the grid, so the ticks stay square to the
    // true line.
    const double a = std::atan2(static_cast<double>(y2) - y1, static_cast<double>(x2) - x1);

    // Cut where the line crosses the frame line one pixel outside the grid,
    // never beyond the segment's own ends.
    const int32_t top = PlotRect.Top - 1;
    const int32_t bottom = PlotRect.Bottom + 1;
    const double slope = (static_cast<double>(y2) - y1) / (static_cast<double>(x2) - x1);
    const int32_t cy1 = std::clamp(y1, top, bottom);
    const int32_t cy2 = std::clamp(y2, top, bottom);
    // A level line has no crossing to solve for and would divide by zero. It keeps its x range, so
    // one above the grid is drawn along the frame line.
    if (slope != 0.0) {
        const int32_t lo = x1, hi = x2;
        auto xAt = [&](int32_t y) {
            return std::clamp(SaturateToInt(std::trunc(x1 + (static_cast<double>(y) - y1) / slope)), lo, hi);
        };
        int32_t cx1 = xAt(cy1);
        int32_t cx2 = xAt(cy2);
        if (cx1 > cx2)
            std::swap(cx1, cx2);
        x1 = cx1;
        x2 = cx2;
    }
    y1 = cy1;
    y2 = cy2;
    const int k = DataPenWidth;
    DrawThickLine(k, x1, y1, x2, y2);

    const int tick = CharWidth - 1;
    // A step below one would keep the hatching loop from ending.
    if (tick < 1)
        return;
    const double c = std::cos(a);
    const double s = std::sin(a);
    // Length along the slanted line, not along x: 30 pixels across and 40 down give a cosine of
    // 0.6 and a length of 50, so ticks of 7 stand at 0, 7 and so on up to 49.
    const double length = std::trunc((x2 - x1) / c);
    // Pixel y grows downward, so the ticks of a minimum limit hang below the line and those of a
    // maximum stand above it.
    const double side = lower ? 1.0 : -1.0;
    for (double t = 0; t <= length; t += tick) {
        const int32_t px = Round(x1 + t * c);
        const int32_t py = Round(y1 + t * s);
        DrawThickLine(k, px, py, Round(px - side * tick * s), Round(py + side * tick * c));
    }
}

void TDrawingPlane::DrawFailMark(int32_t x, int32_t y)
{
    // Neighbouring points of a long sweep fall on one pixel; the same square
    // again would change nothing.
    if (lastMark_ && lastMark_->X == x && lastMark_->Y == y)
        return;
    lastMark_ = TPoint{x, y};
    const int d = DataPenWidth;
    DrawThickRectangle(DataPenWidth, ShiftPixel(x, -d), ShiftPixel(y, -d), ShiftPixel(x, d + 2), ShiftPixel(y, d + 2));
}

void TDrawingPlane::DrawFailPoint(const TMeasurement& trace, int point)
{
    // Ripple fail points come here straight from their list, so this is the check that keeps an
    // index outside the trace from being read.
    if (point < 0 || point >= PointCount(trace))
        return;
    if (!ShowsLines(trace)) {
        const TPoint p = TChartCircle::Of(PlotRect).ToPixel(trace.ComplexAt(point), trace.GetFullScale());
        DrawFailMark(p.X, p.Y);
    } else {
        DrawFailMark(StimulusToX(trace, trace.StimulusAt(point)), ValueToY(trace, trace.ValueAt(point)));
    }
}

void TDrawingPlane::DrawFailEnd(const TMeasurement& trace, double stimulus)
{
    // A bound may fall between two sweep points, so the value is looked up by stimulus and not by
    // index.
    DrawFailMark(StimulusToX(trace, stimulus), ValueToY(trace, trace.ValueAtStimulus(stimulus)));
}

void TDrawingPlane::DrawLimitLine(const TMeasurement& trace)
{
    ICanvas& canvas = Canvas();
    canvas.Pen = TCanvasPen{canvas.Pen.Color, DataPenWidth, TPenStyle::Solid};
    const TLimitLine* line = trace.LimitLine();
    if (!trace.Settings().LimitTest || !line || line->SegmentCount() == 0)
        return;
    if (trace.Settings().ShowLimit && ShowsLines(trace)) {
        canvas.Pen.Color = View().GetAuxColor(trace.TraceIndex);
        for (int i = 0; i < line->SegmentCount(); ++i) {
            const uint8_t type = line->GetLimitType(i);
            if (type == kLimitMin || type == kLimitMax)
                DrawHatchedSegment(trace, line->GetBegArgumentWithOffset(i), line->GetEndArgumentWithOffset(i),
                                   line->GetBegValueWithOffset(i), line->GetEndValueWithOffset(i),
                                   type == kLimitMin);
        }
    }
    DrawLimitFailures(trace);
}

void TDrawingPlane::DrawLimitFailures(const TMeasurement& trace)
{
    const TLimitLine* line = trace.LimitLine();
    if (!trace.Settings().LimitTest || !line)
        return;
    Canvas().Pen.Color = View().GetLimitColor();
    // Without the reset, a mark left by an earlier pass could suppress the first one here.
    lastMark_.reset();
    const int count = line->SegmentCount();
    for (const FailSegment& f : line->FailSegments()) {
        if (f.Segment < 0 || f.Segment >= count)
            continue;
        // Last is inclusive. With 201 points, a failed run of 195 to 210 is marked from 195 to
        // 200.
        const int last = std::min(f.Last, PointCount(trace) - 1);
        for (int p = std::max(f.First, 0); p <= last; ++p)
            DrawFailPoint(trace, p);
    }
    for (const FailBound& f : line->FailBounds()) {
        if (f.Segment < 0 || f.Segment >= count)
            continue;
        if (f.Begin)
            DrawFailEnd(trace, line->GetBegArgumentWithOffset(f.Segment));
        if (f.End)
            DrawFailEnd(trace, line->GetEndArgumentWithOffset(f.Segment));
    }
}

void TDrawingPlane::DrawRippleLine(const TMeasurement& trace)
{
    ICanvas& canvas = Canvas();
    canvas.Pen = TCanvasPen{canvas.Pen.Color, DataPenWidth, TPenStyle::Solid};
    const TRippleLine* line = trace.RippleLine();
    if (!trace.Settings().RippleTest || !line || line->SegmentCount() == 0)
        return;
    if (trace.Settings().ShowRippleLimit && ShowsLines(trace)) {
        canvas.Pen.Color = View().GetAuxColor(trace.TraceIndex);
        const int k = DataPenWidth;
        const int tick = CharWidth - 1;
        for (const RippleSegment& r : line->Segments()) {
            // The band stands around the mean of a test; untested, it has none.
            if (r.RippleType != kRippleOn || !r.Tested)
                continue;
            double s1 = 0.0, s2 = 0.0;
            if (!CutToSweep(trace, r.RippleBegArgument, r.RippleEndArgument, s1, s2))
                continue;
            const int32_t x1 = StimulusToX(trace, s1);
            const int32_t x2 = StimulusToX(trace, s2);
            if (x1 == x2)
                continue;
            // The limit is the full height of the band, so half goes to each side: mean 2 and
            // limit 1 give lines at 2.5 and 1.5. An edge outside the grid is held on the frame
            // line.
            const int32_t yU = std::clamp(ValueToYUnclamped(trace, r.Mean + r.RippleLimit / 2), PlotRect.Top - 1,
                                          PlotRect.Bottom + 1);
            const int32_t yL = std::clamp(ValueToYUnclamped(trace, r.Mean - r.RippleLimit / 2), PlotRect.Top - 1,
                                          PlotRect.Bottom + 1);
            DrawThickLine(k, x1, yU, x2, yU);
            DrawThickLine(k, x1, yL, x2, yL);
            // Goes on to the next band instead of returning, because the other bands and the
            // failure marks are still to be drawn.
            if (tick < 1)
                continue;
            for (int32_t x = x1; x <= x2; x += tick) {
                DrawThickLine(k, x, yU, x, yU - tick);
                DrawThickLine(k, x, yL, x, yL + tick);
            }
        }
    }
    DrawRippleFailures(trace);
}

void TDrawingPlane::DrawRippleFailures(const TMeasurement& trace)
{
    const TRippleLine* line = trace.RippleLine();
    if (!trace.Settings().RippleTest || !line)
        return;
    Canvas().Pen.Color = View().GetLimitColor();
    lastMark_.reset();
    for (int32_t p : line->FailPoints())
        DrawFailPoint(trace, p);
    const int count = line->SegmentCount();
    for (const FailBound& f : line->FailBounds()) {
        if (f.Segment < 0 || f.Segment >= count)
            continue;
        if (f.Begin)
            DrawFailEnd(trace, line->GetRippleBegArgument(f.Segment));
        if (f.End)
            DrawFailEnd(trace, line->GetRippleEndArgument(f.Segment));
    }
}

void TDrawingPlane::DrawPassFail()
{
    const TMeasureList& traces = RangeView->Measurements();
    bool shown = false;
    bool pass = true;
    for (int i = 0; i < traces.MeasurementCount(); ++i) {
        const TMeasurement* trace = traces.GetMeasurement(i);
        if (!trace || !TakesPart(*trace))
            continue;
        // One sign switched on is enough to show the verdict, yet the verdict covers each trace
        // that takes part: a failing trace with its signs off still turns it into Fail.
        shown = shown || trace->Settings().ShowFailSign || trace->Settings().ShowRippleFailSign;
        // A trace may take part through one test alone, so the other line may be null and then
        // counts as passed.
        const bool limitPassed = !trace->LimitLine() || trace->LimitLine()->LimitLinePassed();
        const bool ripplePassed = !trace->RippleLine() || trace->RippleLine()->RippleLinePassed();
        // A test that is off has no say, whatever its table holds.
        pass = pass && (!trace->Settings().LimitTest || limitPassed) &&
               (!trace->Settings().RippleTest || ripplePassed);
    }
    if (!shown)
        return;
    ICanvas& canvas = Canvas();
    const int size = View().GetFontSize();
    canvas.Font.Color = pass ? View().GetLimitPassColor() : View().GetLimitColor();
    canvas.Font.Size = 4 * size;
    canvas.Brush.Style = TBrushStyle::Clear;
    const char* text = pass ? PickText("Pass", "Годен") : PickText("Fail", "Брак");
    // Measured after the font is enlarged, otherwise the text would be centred by its small size.
    const int32_t x = (PlotRect.Left + PlotRect.Right - canvas.TextWidth(text)) / 2;
    const int32_t y = (PlotRect.Top + PlotRect.Bottom - canvas.TextHeight("H")) / 2;
    canvas.TextOut(x, y, text);
    canvas.Font.Size = size;
}

} // namespace zl
