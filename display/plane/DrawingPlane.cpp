/*
 * Paints one channel's plot from back to front and supplies the pixel mapping that goes with it. A
 * paint first copies the display settings into the inherited painter state, measures the font,
 * computes the layout and composes the texts; the drawing steps then read that state. Curves are
 * mapped into the painter's shared Points buffer and drawn from it before the next curve
 * overwrites it. The active trace chooses the grid and labels and is drawn after the others, so it
 * stays on top. PlotRect and the pen widths outlast the paint, so later coordinate queries match
 * the picture on screen.
 */
#include "display/plane/DrawingPlane.h"

#include "display/ViewProperties.h"
#include "display/plane/CircularGrids.h"
#include "display/plane/CurveMapping.h"
#include "display/plane/PlotLayout.h"
#include "display/plane/RectangularGrid.h"
#include "display/plane/TraceTitle.h"
#include "model/ColorRoutines.h"
#include "model/FPoint.h"
#include "model/ModeFlags.h"
#include "model/ModelEnvironment.h"
#include "model/Range.h"
#include "platform/Saturate.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/MemoryList.h"
#include "traces/MemoryTrace.h"
#include "traces/RangeView.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace zl {

namespace {

int PointCount(const TMeasurement& trace) { return static_cast<int>(trace.DisplayData().size()); }

int Format(const TMeasurement& trace) { return trace.Settings().TraceFormat; }

// Formats that are not complex use the stimulus and value axes; the complex ones use the chart
// circle.
bool IsRectangular(const TMeasurement& trace) { return !IsComplexFormat(Format(trace)); }

// A width setting (1.0..4.0) as the width kind of the primitives.
int WidthKind(double width) { return SaturateToInt(width); }

} // namespace

TTraceTags TagsOf(const TMeasurement& trace)
{
    const TTraceSettings& s = trace.Settings();
    const TRange& range = trace.Range();
    TTraceTags tags;
    tags.Gating = s.EnableGating;
    // An offset of exactly zero counts as switched off and gets no tag.
    tags.Delay = s.ElectricalDelay != 0.0;
    tags.Smoothing = s.Smoothing;
    tags.PhaseOffset = s.PhaseOffset != 0.0;
    if (s.ConversionOn)
        tags.Conversion = trace.GetConversionName();
    // The tag of the user calibration the channel's points receive at the
    // trace's port; the power meter and the reference receiver have none.
    if (ModelEnvironment && s.MeasMode <= kMeasAbsB)
        tags.Calibration = ModelEnvironment->CalibrationInfoText(range, trace.Port());
    tags.Embedding = range.EmbActive;
    tags.Deembedding = range.DeembActive;
    tags.ZConversion = range.Params().ZConvEnabled;
    // The name is fetched only while math is on; otherwise the tag keeps its default.
    if (s.DataMath != kMathOff)
        tags.DataMath = trace.GetDataMathName();
    return tags;
}

// Range is a cached pointer, which each paint renews from the range view.
TDrawingPlane::TDrawingPlane(TRangeView& rangeView) : RangeView(&rangeView), Range(&rangeView.Range()) {}

TStimulusAxis TDrawingPlane::AxisOf(const TMeasurement& trace) const
{
    // The ends come from the trace's own first and last samples, so the axis follows what the
    // trace shows rather than the channel's sweep settings.
    return {Range->Params().SweepMode, trace.StimulusAt(0), trace.StimulusAt(PointCount(trace) - 1)};
}

TValueAxis TDrawingPlane::ValuesOf(const TMeasurement& trace) const
{
    return {trace.GetTopValue(), trace.GetFullScale()};
}

bool TDrawingPlane::IsActive(const TMeasurement& trace) const
{
    return trace.TraceIndex == RangeView->Measurements().ActiveMeasurement();
}

int32_t TDrawingPlane::StimulusToX(const TMeasurement& trace, double stimulus) const
{
    return AxisOf(trace).ToX(PlotRect, stimulus);
}

int32_t TDrawingPlane::ValueToY(const TMeasurement& trace, double value) const
{
    // Passes the same pen width as the curve mapping, so a mark placed through this method lands
    // on the curve.
    return ValuesOf(trace).ToY(PlotRect, DataPenWidth, value);
}

int32_t TDrawingPlane::ValueToYUnclamped(const TMeasurement& trace, double value) const
{
    return ValuesOf(trace).ToYUnclamped(PlotRect, DataPenWidth, value);
}

void TDrawingPlane::PaintBoxPaint(ICanvas& canvas, const TRect& client)
{
    // Before start-up installs the settings the plot shows the defaults.
    const TViewProperties& view = ViewOrDefaults();
    // Canvas and view come first, since the later steps reach them through the painter.
    SetCanvas(canvas);
    SetView(view);
    DataPenWidth = WidthKind(view.GetDataWidth());
    MemoryPenWidth = WidthKind(view.GetMemoryWidth());
    GridPenWidth = WidthKind(view.GetGridWidth());
    // Renewed before the layout and the texts, which read the sweep parameters through it.
    Range = &RangeView->Range();
    client_ = client;
    canvas.Font.Name = view.GetFontName();
    canvas.Font.Size = view.GetFontSize();
    canvas.Font.Style = 0;
    // Must follow the font settings and precede the layout, which is computed from LineHeight and
    // CharWidth.
    MeasureText();

    TMeasureList& traces = RangeView->Measurements();
    TMeasurement* active = traces.GetActiveMeasurement();
    const TPlotLayout layout = ComputePlotLayout({client, LineHeight, CharWidth, traces.MeasurementCount(),
                                                  RangeView->ShowCaption(),
                                                  active && active->Settings().EnableTransform,
                                                  Range->Params().FOMState});
    // The marker tables and every pixel mapping below depend on these rectangles, so they are
    // stored before anything is placed or drawn.
    PlotRect = layout.PlotRect;
    StimulusBandRect = layout.StimulusBandRect;
    ComposeAnnotations();
    // Places the tables before the curves are drawn; their contents are painted later, together
    // with the markers.
    LayoutMarkerTables();

    DrawBackground(client);
    // Traces may differ in format and scale, but there is one grid, and it belongs to the active
    // trace. Without an active trace the plot stays empty of grid and labels.
    if (active) {
        DrawSmithGrid(*active);
        DrawPolarGrid(*active);
        DrawHorizontalGrid(*active);
        DrawVerticalGrid(*active);
    }
    for (int i = 0; i < traces.MeasurementCount(); ++i) {
        TMeasurement* trace = traces.GetMeasurement(i);
        if (trace && trace != active) {
            DrawMemoryTrace(*trace);
            DrawTrace(*trace);
            DrawLimitLine(*trace);
            DrawRippleLine(*trace);
            // In this mode the markers of the active trace alone are shown.
            if (!RangeView->OneMeasurementMarkers())
                DrawMarkers(*trace);
        }
    }
    if (active) {
        DrawMemoryTrace(*active);
        DrawTrace(*active);
        DrawLimitLine(*active);
        DrawRippleLine(*active);
    }
    // Comes after all curves so that none crosses the verdict, yet before the active trace's
    // markers, which stay readable over it.
    DrawPassFail();
    if (active) {
        DrawMarkers(*active);
        DrawYLabels(*active);
        DrawXLabels(*active);
    }
    // Follows the curves because values off the scale are held one pixel outside the grid, where
    // they would otherwise overwrite the frame.
    DrawFrames();
    DrawStatusLine();
    DrawDragReadout();
}

void TDrawingPlane::DrawBackground(const TRect& client)
{
    ICanvas& canvas = Canvas();
    const TColor background = View().GetBackgroundColor();
    // The pen takes the background colour too, so the filled rectangle shows no border.
    canvas.Pen = TCanvasPen{background, 1, TPenStyle::Solid};
    canvas.Brush = TCanvasBrush{background, TBrushStyle::Solid};
    canvas.Rectangle(client.Left, client.Top, client.Right, client.Bottom);
}

void TDrawingPlane::DrawFrames()
{
    ICanvas& canvas = Canvas();
    canvas.Pen = TCanvasPen{View().GetGridColor(), 1, TPenStyle::Solid};
    // A solid brush would fill the rectangles and erase the finished plot.
    canvas.Brush.Style = TBrushStyle::Clear;
    for (const TRect& r : {StimulusBandRect, PlotRect})
        canvas.Rectangle(r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1);
}

void TDrawingPlane::ComposeAnnotations()
{
    const TMeasurement* active = RangeView->Measurements().GetActiveMeasurement();
    if (!active || !active->Settings().EnableTransform) {
        // The qualifier is needed because the method of the same name hides the free function. The
        // null pointer leaves the time-domain texts as they were.
        zl::ComposeAnnotations(AnnotationTexts, RangeView->MeasCaption(), *Range, nullptr);
        return;
    }
    const TTraceSettings& s = active->Settings();
    const double start = active->GetTransformStartDisplay();
    const double stop = active->GetTransformStopDisplay();
    TTimeAnnotation time;
    time.CenterSpan = s.TransformCenterSpanMode;
    // With start -10 and stop 30, centre/span mode shows 10 and 40.
    time.LeftValue = time.CenterSpan ? (start + stop) / 2 : start;
    time.RightValue = time.CenterSpan ? stop - start : stop;
    // The unit and the type that are in effect: a state may hold codes past them.
    time.MetricSystem = static_cast<int>(MetricSystemOf(RangeView->TimeDisplayUnit().MetricSystem));
    time.ResponseType = TransformTypeOf(s.ResponseType);
    zl::ComposeAnnotations(AnnotationTexts, RangeView->MeasCaption(), *Range, &time);
}

void TDrawingPlane::DrawSmithGrid(const TMeasurement& trace)
{
    const int format = Format(trace);
    // The test is a range of format codes, so the Smith formats must stay consecutive, with
    // kFormatSmithGB, the admittance chart, inside the range.
    if (format >= kFormatSmithLin && format <= kFormatSmithGB)
        DrawSmithChart(*this, trace.GetFullScale(), format == kFormatSmithGB);
}

void TDrawingPlane::DrawPolarGrid(const TMeasurement& trace)
{
    const int format = Format(trace);
    if (format >= kFormatPolarLin && format <= kFormatPolarReIm)
        DrawPolarChart(*this, trace.GetFullScale());
}

void TDrawingPlane::DrawHorizontalGrid(const TMeasurement& trace)
{
    if (IsRectangular(trace))
        DrawDivisionLines(*this, RangeView->Divisions());
}

void TDrawingPlane::DrawVerticalGrid(const TMeasurement& trace)
{
    if (IsRectangular(trace))
        DrawStimulusLines(*this, AxisOf(trace));
}

void TDrawingPlane::DrawYLabels(const TMeasurement& trace)
{
    // In complex formats YLabelWidth is not touched and keeps the width of the last rectangular
    // paint.
    if (IsRectangular(trace))
        YLabelWidth = DrawScaleLabels(*this, trace.GetTopValue(), trace.GetScaleDiv(), RangeView->Divisions());
}

void TDrawingPlane::DrawXLabels(const TMeasurement& trace)
{
    const int n = PointCount(trace);
    TStimulusBand band{AxisOf(trace), {}, std::nullopt};

    // Service mode marks the gaps of points the synthesizer could not plan.
    std::vector<std::pair<int32_t, int32_t>> failed;
    // With the transform on, the axis no longer shows the sweep's frequency or power, so the base
    // points have no place on it.
    if (IsServiceMode() && !trace.Settings().EnableTransform) {
        const bool power = Range->Params().SweepMode == kSweepPow;
        // Gives the edge passed as `beyond` when there is no such base point, so a gap at the last
        // point runs to the end of the band.
        auto stimulusX = [&](int p, int32_t beyond) {
            const TBasePoint* point = Range->BasePoint(p);
            return point ? StimulusToX(trace, power ? point->Power : point->Frequency) : beyond;
        };
        // A failed point p covers the stretch from its own position to that of point p + 1.
        for (int p : Range->FailedPoints)
            failed.emplace_back(stimulusX(p, StimulusBandRect.Left), stimulusX(p + 1, StimulusBandRect.Right));
        band.FailedSpans = failed;
    }

    // Marks the sweep's progress. A point index outside the trace puts the mark in the middle.
    // Without a span the position follows the index, as the data curve does: point 50 of 101 on a
    // grid 500 pixels wide lies 250 pixels from the left. A single point sits at the left edge,
    // which also avoids dividing by zero.
    if (RangeView->SlowSweep) {
        const int p = Range->CurrentPoint;
        const TRect& plot = PlotRect;
        if (p < 0 || p >= n)
            band.SweepX = plot.Left + (plot.Right - plot.Left) / 2;
        else if (trace.StimulusAt(n - 1) - trace.StimulusAt(0) > 0)
            band.SweepX = StimulusToX(trace, trace.StimulusAt(p));
        else
            band.SweepX = n > 1 ? SaturateToInt(static_cast<double>(p) / (n - 1) * (plot.Right - plot.Left) + plot.Left)
                                : plot.Left;
    }
    DrawStimulusBand(*this, band);
}

void TDrawingPlane::DrawMemoryTrace(const TMeasurement& trace)
{
    const TMemoryList* memories = trace.Memories();
    if (!memories)
        return;
    ICanvas& canvas = Canvas();
    // The colour is a placeholder; each memory sets its own before it is drawn.
    canvas.Pen = TCanvasPen{0, MemoryPenWidth, TPenStyle::Solid};
    const bool chart = !IsRectangular(trace);
    const TColor color = View().GetAuxColor(trace.TraceIndex);
    for (int i = 0; i < memories->MemoryCount(); ++i) {
        // A skipped memory still uses up its index, so the shades of the others do not shift when
        // one stops fitting.
        const TMemoryTrace* memory = memories->GetMemoryTrace(i);
        if (!memory || !memory->IsCompatible())
            continue;
        // Mapped on the live trace's axes; without a span all points stay
        // at the left edge (no spreading as for the data curve).
        const int n = memory->PointCount();
        const int mapped =
            chart ? MapChartCurve(*this, n, trace.GetFullScale(), [&](int j) { return memory->ComplexAt(j); })
                  : MapRectangularCurve(
                        *this, n, AxisOf(trace), ValuesOf(trace), false,
                        [&](int j) { return memory->StimulusAt(j); }, [&](int j) { return memory->ValueAt(j); });
        // The shade moves one step per memory and stops at step 7, so the eighth memory and later
        // ones look alike.
        canvas.Pen.Color = ColorTowardMid(color, std::min(i, 7));
        if (mapped >= 2)
            DrawThickPolyline(MemoryPenWidth, mapped - 1);
    }
}

void TDrawingPlane::DrawTrace(TMeasurement& trace)
{
    ICanvas& canvas = Canvas();
    canvas.Pen = TCanvasPen{View().GetMainColor(trace.TraceIndex), DataPenWidth, TPenStyle::Solid};
    const int n = PointCount(trace);
    const bool chart = !IsRectangular(trace);
    // Unlike the memories, the data curve is spread evenly over the grid in a sweep without span;
    // otherwise its points would pile up in one column.
    const int mapped = chart ? MapChartCurve(*this, n, trace.GetFullScale(), [&](int i) { return trace.ComplexAt(i); })
                             : MapRectangularCurve(
                                   *this, n, AxisOf(trace), ValuesOf(trace), true,
                                   [&](int i) { return trace.StimulusAt(i); }, [&](int i) { return trace.ValueAt(i); });
    // One rectangular sample was mapped to two points and appears as a level line, while a single
    // chart sample leaves nothing to connect.
    if (mapped >= 2)
        DrawThickPolyline(DataPenWidth, mapped - 1);

    const bool active = IsActive(trace);
    const int divisions = RangeView->Divisions();
    // Serves as the fallback height for the number of a curve that has no points.
    const int32_t refY = DivisionLineY(PlotRect, trace.GetRefPosition(), divisions);
    // Beside a chart the numbers form a column; otherwise each sits at its
    // curve's end (at the reference line while the curve has no points).
    const int32_t numberY = chart ? PlotRect.Top + LineHeight * trace.TraceIndex
                            : mapped > 0 ? Points[mapped - 1].Y
                                         : refY;
    // The height was taken from Points while the buffer still held this curve. In the chart column
    // it grows with the trace index: 16-pixel lines put trace 2 at 32 pixels below the top.
    DrawCurveNumber(*this, trace.TraceIndex, active, numberY);

    TTitleLine title;
    title.Number = trace.TraceIndex;
    title.Active = active;
    title.ShowCaption = RangeView->ShowCaption();
    title.MeasMode = trace.GetMeasModeText();
    title.FormatName = trace.GetTraceFormatName();
    title.ScaleDiv = trace.GetScaleDiv();
    title.RefValue = trace.GetRefValue();
    title.ResponseUnit = trace.GetResponseUnit();
    title.Tags = ComposeTagGroup(TagsOf(trace));
    title.MemoryCount = trace.Memories() ? trace.Memories()->MemoryCount() : 0;
    // The rectangles of the clickable title texts go into the trace, and the arrows below add to
    // the same set, so both calls belong to each paint of the curve.
    DrawTitleLine(*this, title, trace.HotTexts);

    DrawReferenceArrows(*this, trace.GetRefPosition(), divisions, trace.HotTexts);
}

void TDrawingPlane::DrawStatusLine()
{
    const TMeasurement* active = RangeView->Measurements().GetActiveMeasurement();
    // Here too the qualifier reaches the free function behind the method's name. The bottom edge
    // is the one stored by the current paint, so this must not run before client_ is set.
    zl::DrawStatusLine(*this, AnnotationTexts, HotTexts, *Range,
                       {RangeView->ShowCaption(), active && active->Settings().EnableTransform, client_.Bottom});
}

} // namespace zl
