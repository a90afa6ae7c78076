/*
 * Paints a whole plot into a recording canvas and checks the recorded operations, together with
 * the rectangles that painting leaves in the plane and its traces. A test sets up sweep, data and
 * traces, calls Paint, then looks operations up by kind, colour or text. Layout values such as
 * PlotRect have to be read after Paint, because painting updates them. Many expected pixels are
 * derived from them or from the plane's own StimulusToX and ValueToY. The order of the recording
 * is the drawing order, so a later operation lies on top.
 */
#include "display/RecordingCanvas.h"
#include "display/plane/TraceTitle.h"
#include "model/ColorRoutines.h"
#include "model/ModeFlags.h"
#include "traces/MemoryList.h"
#include "tests/display/plane/PlaneChannel.h"

#include <algorithm>
#include <cmath>

namespace zl {
namespace {

struct DrawingPlaneTest : testing::Test, test::PlaneChannel {
    TRecordingCanvas canvas;
    const TRect client{0, 0, 1000, 700};

    // Clearing first keeps the checks after a second paint from finding operations of the first.
    void Paint()
    {
        canvas.Clear();
        plane.PaintBoxPaint(canvas, client);
    }

    // Index of the first op matching `match` at or after `from`, or -1.
    int Find(const std::function<bool(const TCanvasOp&)>& match, size_t from = 0) const
    {
        const auto& ops = canvas.Ops();
        for (size_t i = from; i < ops.size(); ++i)
            if (match(ops[i]))
                return static_cast<int>(i);
        return -1;
    }

    // Looks at the brush alone, so callers must pick out the rectangles themselves.
    static bool IsRedBlock(const TCanvasOp& op)
    {
        return op.Brush.Style == TBrushStyle::Solid && op.Brush.Color == 0x0000FFu;
    }

    // The curves: every polyline but the sweep-position triangle.
    std::vector<TCanvasOp> Curves() const
    {
        // The triangle is told apart by its pen, which has the font colour; a curve drawn in that
        // colour would be dropped as well.
        std::vector<TCanvasOp> curves = canvas.OpsOf(TCanvasOpKind::Polyline);
        std::erase_if(curves, [&](const TCanvasOp& op) { return op.Pen.Color == view.GetFontColor(); });
        return curves;
    }
};

TEST_F(DrawingPlaneTest, CaptionAndEightTracesStartTheGridNineLinesDown)
{
    channel->SetShowCaption(true);
    // The fixture already holds one trace, so seven more make eight.
    for (int i = 0; i < 7; ++i)
        Traces().AddMeasurement(kMeasS11, kFormatLogMag);
    Paint();
    EXPECT_EQ(plane.LineHeight, 14);
    // One caption line and eight title lines fill 9 * 14 = 126 pixels, which puts the grid's top
    // at 127.
    EXPECT_EQ(plane.PlotRect.Top, 9 * 14 + 1);
    EXPECT_EQ(plane.PlotRect.Bottom, 700 - 14 - 15);
    EXPECT_EQ(plane.StimulusBandRect.Top, plane.PlotRect.Bottom + 1);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Trace(i).HotTexts.TitleRect.Top, (1 + i) * 14 + 1);
        const TCanvasOp* name = canvas.FindText("Tr" + std::to_string(i + 1));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->Points[0].Y, (1 + i) * 14 + 1);
    }

    Range().SetFOMState(true);
    const int32_t bottom = plane.PlotRect.Bottom;
    Paint();
    // Switching this state on costs the grid two text lines of 14 pixels at its bottom.
    EXPECT_EQ(plane.PlotRect.Bottom, bottom - 28);
}

TEST_F(DrawingPlaneTest, PaintsInItsFixedOrderWithTheActiveTraceLast)
{
    Traces().AddMeasurement(kMeasS21, kFormatLogMag);
    Traces().AddMeasurement(kMeasS11, kFormatLogMag);
    // Making the middle trace active separates drawing order from list order: the curves must come
    // as 0, 2, 1.
    Traces().SetActiveMeasurement(1);
    Paint();
    const auto& ops = canvas.Ops();
    // The background fills the whole client first.
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops[0].Kind, TCanvasOpKind::Rectangle);
    EXPECT_EQ(ops[0].Points, (std::vector<TPoint>{{0, 0}, {1000, 700}}));
    EXPECT_EQ(ops[0].Brush.Color, view.GetBackgroundColor());

    // Grid under the curves, the active trace's curve last.
    const int firstCurve = Find([](const TCanvasOp& op) { return op.Kind == TCanvasOpKind::Polyline; });
    // Scans the complete recording, so a grid line drawn after the curves would be found and fail
    // the comparison below.
    const int lastGridLine = [&] {
        int last = -1;
        for (size_t i = 0; i < ops.size(); ++i)
            if (ops[i].Kind == TCanvasOpKind::Line && ops[i].Pen.Color == view.GetGridColor())
                last = static_cast<int>(i);
        return last;
    }();
    ASSERT_GE(firstCurve, 0);
    EXPECT_LT(lastGridLine, firstCurve);
    std::vector<TColor> curveColors;
    for (const TCanvasOp& op : Curves())
        curveColors.push_back(op.Pen.Color);
    EXPECT_EQ(curveColors, (std::vector<TColor>{view.GetMainColor(0), view.GetMainColor(2), view.GetMainColor(1)}));

    // Scale labels over the curves, then the two frames, then the channel texts.
    const int scaleLabel = Find([](const TCanvasOp& op) { return op.Text == "0.0"; });
    // The search starts at 1 to skip the background, itself a rectangle at index 0. The frame is
    // known by its corner, one pixel outside the grid.
    const int frame = Find(
        [&](const TCanvasOp& op) {
            return op.Kind == TCanvasOpKind::Rectangle && op.Pen.Color == view.GetGridColor() &&
                   op.Points[0] == TPoint{plane.PlotRect.Left - 1, plane.PlotRect.Top - 1};
        },
        1);
    const int stimulusLine = Find([](const TCanvasOp& op) { return op.Text == "Start"; });
    EXPECT_GT(scaleLabel, firstCurve);
    EXPECT_GT(frame, scaleLabel);
    EXPECT_GT(stimulusLine, frame);
}

TEST_F(DrawingPlaneTest, CurvesFollowTheTracesStimulusAndValue)
{
    Sweep(100, 200, 11);
    // Only the second value of the pair, read as S21, carries the slope. It equals 10^(-(f - 100)
    // / 100): 1 or 0 dB at 100, and 0.1 or -20 dB at 200.
    Fill([](double f) { return std::pair{TComplex(0, 0), TComplex(std::pow(10.0, -(f - 100) / 20 / 5), 0)}; });
    TMeasurement& trace = Trace(0);
    trace.SetMeasMode(kMeasS21);
    Paint();
    const TRect& plot = plane.PlotRect;
    EXPECT_EQ(plane.StimulusToX(trace, 100), plot.Left);
    EXPECT_EQ(plane.StimulusToX(trace, 150), plot.Left + (plot.Right - plot.Left) / 2);
    EXPECT_EQ(plane.ValueToY(trace, trace.GetTopValue()), plot.Top);
    EXPECT_EQ(plane.ValueToY(trace, trace.GetTopValue() + 1), plot.Top - 1);
    // Values beyond the grid are held one pixel outside it, at Top - 1 or Bottom + 1, however far
    // off they are.
    EXPECT_EQ(plane.ValueToY(trace, -1000), plot.Bottom + 1);

    const auto curves = Curves();
    ASSERT_FALSE(curves.empty());
    const std::vector<TPoint>& points = curves[0].Points;
    ASSERT_EQ(points.size(), 11u);
    // Comparing with the plane's own conversions ties the drawn curve to the mapping that other
    // parts of the plot are checked against, without fixed pixel numbers.
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(points[i].X, plane.StimulusToX(trace, trace.StimulusAt(i)));
        EXPECT_EQ(points[i].Y, plane.ValueToY(trace, trace.ValueAt(i)));
    }
    EXPECT_NEAR(trace.ValueAt(10), -20.0, 1e-9); // the curve falls by 2 dB per point
    // The number sits at the curve's end, right of the grid.
    const TCanvasOp* number = canvas.FindText("1");
    ASSERT_NE(number, nullptr);
    // The text's top is 7 pixels, half a line, above the last point, which centres the number on
    // the curve's end.
    EXPECT_EQ(number->Points[0], (TPoint{plot.Right + 8, points.back().Y - 7}));
}

TEST_F(DrawingPlaneTest, MemoriesThatFitAreDrawnPalerBeforeTheirTrace)
{
    Sweep(100, 200, 11);
    Fill([](double f) { return std::pair{TComplex(f / 400, 0), TComplex(0.5, 0)}; });
    TMeasurement& trace = Trace(0);
    TMemoryList& memories = *trace.Memories();
    ASSERT_TRUE(memories.Memorize());
    trace.SetMeasMode(kMeasS21);
    ASSERT_TRUE(memories.Memorize()); // an S21 memory does not fit the S11 trace
    // Back to S11, so that the third memory fits the trace again and the one left out lies between
    // two that are drawn.
    trace.SetMeasMode(kMeasS11);
    ASSERT_TRUE(memories.Memorize());
    Paint();

    const TColor aux = view.GetAuxColor(0);
    std::vector<TColor> colors;
    for (const TCanvasOp& op : Curves())
        colors.push_back(op.Pen.Color);
    // The skipped memory keeps its place in the count: the third one is shaded with step 2, its
    // index, and not with step 1.
    EXPECT_EQ(colors, (std::vector<TColor>{aux, ColorTowardMid(aux, 2), view.GetMainColor(0)}));
    EXPECT_NE(ColorTowardMid(aux, 2), aux);
    // A memory of the same data lies on the curve.
    EXPECT_EQ(Curves()[0].Points, Curves()[2].Points);
    EXPECT_NE(canvas.FindText("Mem [3]"), nullptr);
}

TEST_F(DrawingPlaneTest, CwSweepSpreadsTheCurveAcrossTheGrid)
{
    Sweep(433.92, 433.92, 5);
    Fill([](double) { return std::pair{TComplex(0.5, 0), TComplex(0.5, 0)}; });
    Paint();
    const auto curves = Curves();
    ASSERT_FALSE(curves.empty());
    std::vector<int32_t> xs;
    for (const TPoint& p : curves[0].Points)
        xs.push_back(p.X);
    const TRect& plot = plane.PlotRect;
    const int32_t w = plot.Right - plot.Left;
    // The product is taken before the division, as in 3 * w / 4. For w = 602 that gives 451,
    // whereas 3 * (w / 4) would give 450.
    EXPECT_EQ(xs, (std::vector<int32_t>{plot.Left, plot.Left + w / 4, plot.Left + w / 2, plot.Left + 3 * w / 4, plot.Right}));
    // Only the two ends are labelled, both with the CW frequency.
    EXPECT_NE(canvas.FindText("433.92"), nullptr);
}

TEST_F(DrawingPlaneTest, LabelBandShowsTheSweepPositionAndInServiceModeTheUnplannedPoints)
{
    Sweep(100, 200, 11);
    Range().CurrentPoint = 5;
    // With 11 points from 100 to 200 the step is 10, so index 3 stands at 130 and index 10 is the
    // last point. -1 stands for the stretch before the first point.
    Range().FailedPoints = {-1, 3, 10};
    const ModeFlags saved = GetModeFlags();
    ModeFlags service = saved;
    service.service = true;
    SetModeFlags(service);
    Paint();
    // The mode flags outlive this test's objects, so they are restored before the first assertion,
    // which could leave the function early. The second paint below also relies on service mode
    // being off again.
    SetModeFlags(saved);

    const TMeasurement& trace = Trace(0);
    const TRect& band = plane.StimulusBandRect;
    std::vector<std::vector<TPoint>> blocks;
    for (const TCanvasOp& op : canvas.OpsOf(TCanvasOpKind::Rectangle))
        if (IsRedBlock(op))
            blocks.push_back(op.Points);
    // A block runs from its point to the next one, here 130 to 140. At the ends there is no
    // neighbour, so -1 starts at the band's left edge and 10 ends at its right edge.
    EXPECT_EQ(blocks, (std::vector<std::vector<TPoint>>{
                          {{band.Left, band.Top}, {plane.StimulusToX(trace, 100), band.Bottom}},
                          {{plane.StimulusToX(trace, 130), band.Top}, {plane.StimulusToX(trace, 140), band.Bottom}},
                          {{plane.StimulusToX(trace, 200), band.Top}, {band.Right, band.Bottom}},
                      }));
    const auto triangles = canvas.OpsOf(TCanvasOpKind::Polyline);
    const auto pointer = std::find_if(triangles.begin(), triangles.end(),
                                      [&](const TCanvasOp& op) { return op.Pen.Color == view.GetFontColor(); });
    ASSERT_NE(pointer, triangles.end());
    // Point 5 lies at 100 + 5 * 10 = 150; the triangle's first point is its tip, just inside the
    // grid's bottom edge.
    EXPECT_EQ(pointer->Points[0], (TPoint{plane.StimulusToX(trace, 150), plane.PlotRect.Bottom - 1}));

    // A fast sweep shows no pointer, and outside service mode no blocks.
    channel->SlowSweep = false;
    Paint();
    for (const TCanvasOp& op : canvas.Ops()) {
        // FailedPoints is still filled, so the missing blocks are due to the mode and not to an
        // empty list.
        EXPECT_FALSE(op.Kind == TCanvasOpKind::Rectangle && IsRedBlock(op));
        EXPECT_FALSE(op.Kind == TCanvasOpKind::Polyline && op.Pen.Color == view.GetFontColor());
    }
}

TEST_F(DrawingPlaneTest, TitleLineCarriesTheTracesTagsAndHotTexts)
{
    TMeasurement& trace = Trace(0);
    trace.SetElectricalDelay(1e-9);
    trace.SetSmoothing(true);
    Paint();
    ASSERT_NE(canvas.FindText("[Del Smo]"), nullptr);
    EXPECT_NE(canvas.FindText("S11"), nullptr);
    EXPECT_NE(canvas.FindText("Log Mag"), nullptr);
    EXPECT_NE(canvas.FindText("10.0 dB/"), nullptr);
    EXPECT_FALSE(trace.HotTexts.ParamHot.Rect.IsEmpty());
    // The gap of 7 pixels is one character of the recording canvas.
    EXPECT_EQ(trace.HotTexts.FormatHot.Rect.Left, trace.HotTexts.ParamHot.Rect.Right + 7);
    EXPECT_GT(trace.HotTexts.TitleRect.Right, trace.HotTexts.RefHot.Rect.Right);
    // The arrow is placed by the reference position's division line, so its rectangle is checked
    // from that line and not from the title.
    const int32_t yr = DivisionLineY(plane.PlotRect, trace.GetRefPosition(), channel->Divisions());
    EXPECT_EQ(trace.HotTexts.RefArrowLeftHot.Rect.Bottom, yr + 6);
}

TEST_F(DrawingPlaneTest, ChartFormatsDrawTheChartAndANumberColumn)
{
    Traces().AddMeasurement(kMeasS11, kFormatLogMag);
    Fill([](double f) { return std::pair{std::polar(0.5, f / 100), TComplex(0.1, 0)}; });
    Paint();
    const int rectangularLabelWidth = plane.YLabelWidth;
    EXPECT_GT(rectangularLabelWidth, 0);

    for (int i = 0; i < 2; ++i)
        Trace(i).SetTraceFormat(kFormatSmithLin);
    Paint();
    EXPECT_FALSE(canvas.OpsOf(TCanvasOpKind::Arc).empty());
    EXPECT_EQ(canvas.FindText("0.0"), nullptr); // no scale labels
    // Charts have no value labels, yet the width from the last rectangular paint is kept and not
    // reset to 0.
    EXPECT_EQ(plane.YLabelWidth, rectangularLabelWidth);
    for (int i = 0; i < 2; ++i) {
        const TCanvasOp* number = canvas.FindText(std::to_string(i + 1));
        ASSERT_NE(number, nullptr);
        // The numbers stand one line apart in trace order and ignore where the curves end: Top - 7
        // for the first, Top + 7 for the second.
        EXPECT_EQ(number->Points[0].Y, plane.PlotRect.Top + 14 * i - 7);
    }
    // Every curve point lies in the chart's square.
    const TChartCircle chart = TChartCircle::Of(plane.PlotRect);
    // The larger of the two distances is tested, so the bound is the square around the circle and
    // its corners are allowed.
    for (const TCanvasOp& curve : Curves())
        for (const TPoint& p : curve.Points)
            EXPECT_LE(std::max(std::abs(p.X - chart.Cx), std::abs(p.Y - chart.Cy)), chart.Radius);
}

} // namespace
} // namespace zl
