#include "display/RecordingCanvas.h"
#include "model/FastIni.h"
#include "tests/display/plane/PlaneChannel.h"
#include "traces/LimitLine.h"
#include "traces/RippleLine.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zl {
namespace {

// Recording canvas: characters 7 pixels wide (ticks every 6 pixels, 6
// long), texts 13 high. Real format, 0.1 per division, 0 on the middle
// line: the grid shows -0.5 .. 0.5.
struct LimitDrawingTest : testing::Test, test::PlaneChannel {
    TRecordingCanvas canvas;
    TRect client{0, 0, 1000, 700};

    LimitDrawingTest()
    {
        Sweep(150.0, 300.0, 151);
        UseRealScale(Trace(0));
        Flat(Trace(0), 0.1);
    }

    static void UseRealScale(TMeasurement& trace)
    {
        trace.SetTraceFormat(kFormatReal);
        trace.SetScaleDiv(0.1);
        trace.SetRefValue(0.0);
        trace.SetRefPosition(5);
    }
    void Flat(TMeasurement&, double value)
    {
        Fill([value](double) { return std::pair{TComplex(value, 0.0), TComplex()}; });
    }
    static TLimitLine& Limit(TMeasurement& trace) { return *trace.LimitLine(); }
    static TRippleLine& Ripple(TMeasurement& trace) { return *trace.RippleLine(); }
    static void AddLimit(TMeasurement& trace, double beg, double end, double begValue, double endValue, uint8_t type)
    {
        TLimitLine& line = Limit(trace);
        const int i = line.SegmentCount();
        line.InsertSegment(i);
        line.SetEndArgument(i, end);
        line.SetBegArgument(i, beg);
        line.SetBegValue(i, begValue);
        line.SetEndValue(i, endValue);
        line.SetLimitType(i, type);
    }

    void Paint()
    {
        canvas.Clear();
        plane.PaintBoxPaint(canvas, client);
    }
    std::vector<TCanvasOp> LinesIn(TColor color) const
    {
        std::vector<TCanvasOp> lines = canvas.OpsOf(TCanvasOpKind::Line);
        std::erase_if(lines, [&](const TCanvasOp& op) { return op.Pen.Color != color; });
        return lines;
    }
    std::vector<TCanvasOp> Marks() const
    {
        std::vector<TCanvasOp> marks = canvas.OpsOf(TCanvasOpKind::Rectangle);
        std::erase_if(marks, [&](const TCanvasOp& op) { return op.Pen.Color != view.GetLimitColor(); });
        return marks;
    }
    TColor Aux() const { return view.GetAuxColor(0); }
    int32_t Y(double value) const { return plane.ValueToYUnclamped(Trace(0), value); }
    int32_t X(double stimulus) const { return plane.StimulusToX(Trace(0), stimulus); }
};

TEST_F(LimitDrawingTest, AnUpperLimitIsCutToTheSweepWithTicksPointingUp)
{
    AddLimit(Trace(0), 100, 200, -0.2, -0.2, kLimitMax);
    Trace(0).SetLimitTest(true);
    Trace(0).SetShowLimit(true);
    Paint();
    const std::vector<TCanvasOp> lines = LinesIn(Aux());
    ASSERT_FALSE(lines.empty());
    const int32_t x1 = plane.PlotRect.Left;
    const int32_t x2 = X(200);
    const int32_t y = Y(-0.2);
    EXPECT_EQ(lines[0].Points, (std::vector<TPoint>{{x1, y}, {x2, y}}));
    const size_t ticks = static_cast<size_t>((x2 - x1) / 6 + 1);
    ASSERT_EQ(lines.size(), 1 + ticks);
    for (size_t i = 0; i < ticks; ++i) {
        const int32_t x = x1 + static_cast<int32_t>(6 * i);
        EXPECT_EQ(lines[1 + i].Points, (std::vector<TPoint>{{x, y}, {x, y - 6}})) << i;
    }
    // Every point of 150..200 is above -0.2: squares on 51 points; the
    // failing end at 200 falls on the last one's square, drawn once.
    EXPECT_EQ(Marks().size(), 51u);
}

TEST_F(LimitDrawingTest, ASlopeLeavingTheGridIsCutAtTheFrameLineAndKeepsItsAngle)
{
    AddLimit(Trace(0), 150, 300, -0.4, 1.6, kLimitMin);
    Trace(0).SetLimitTest(true);
    Trace(0).SetShowLimit(true);
    Paint();
    const std::vector<TCanvasOp> lines = LinesIn(Aux());
    ASSERT_GT(lines.size(), 2u);
    const TCanvasOp& line = lines[0];
    EXPECT_EQ(line.Points[0].X, plane.PlotRect.Left);
    EXPECT_EQ(line.Points[1].Y, plane.PlotRect.Top - 1);
    EXPECT_LT(line.Points[1].X, X(300));
    EXPECT_GT(line.Points[1].X, X(170));
    // A lower limit: each tick leaves the line downward, square to it.
    const double a = std::atan2(static_cast<double>(Y(1.6)) - Y(-0.4), static_cast<double>(X(300)) - X(150));
    for (size_t i = 1; i < lines.size(); ++i) {
        const TPoint from = lines[i].Points[0];
        const TPoint to = lines[i].Points[1];
        EXPECT_NEAR(to.X - from.X, -6 * std::sin(a), 1.0) << i;
        EXPECT_NEAR(to.Y - from.Y, 6 * std::cos(a), 1.0) << i;
        EXPECT_GE(from.X, line.Points[0].X);
        EXPECT_LE(from.X, line.Points[1].X);
    }
}

TEST_F(LimitDrawingTest, WhatIsDrawnFollowsTheSwitchesTheFormatAndTheTable)
{
    struct Case {
        std::string name;
        double beg, end;
        bool showLimit;
        uint8_t format;
        size_t auxLines;
        size_t marks;
    };
    const std::vector<Case> cases = {
        // A square on the pixel of the one just drawn is left out: both ends
        // of a zero-width segment share one.
        {"zero width draws nothing but its failing ends", 200, 200, true, kFormatReal, 0, 1},
        {"line hidden, marks stay", 200, 250, false, kFormatReal, 0, 51 + 2},
        {"outside the sweep", 310, 400, true, kFormatReal, 0, 0},
        // The flat trace is one point of the chart; the ends are marked on the rectangular grid.
        {"Smith: marks on the chart only", 200, 250, true, kFormatSmithLin, 0, 1 + 2},
    };
    for (const Case& c : cases) {
        Limit(Trace(0)).Clear();
        UseRealScale(Trace(0));
        AddLimit(Trace(0), c.beg, c.end, 0.0, 0.0, kLimitMax);
        Trace(0).SetLimitTest(true);
        Trace(0).SetShowLimit(c.showLimit);
        Trace(0).SetTraceFormat(c.format);
        Paint();
        EXPECT_EQ(LinesIn(Aux()).size(), c.auxLines) << c.name;
        EXPECT_EQ(Marks().size(), c.marks) << c.name;
    }
    // A table edit after the test leaves records naming a segment now gone.
    Limit(Trace(0)).Clear();
    UseRealScale(Trace(0));
    AddLimit(Trace(0), 310, 400, 0.0, 0.0, kLimitMax);
    AddLimit(Trace(0), 200, 250, 0.0, 0.0, kLimitMax);
    Limit(Trace(0)).DeleteSegment(0);
    Paint();
    EXPECT_TRUE(Marks().empty());
    Limit(Trace(0)).Clear();
    // With the test off nothing is drawn.
    AddLimit(Trace(0), 200, 250, 0.0, 0.0, kLimitMax);
    Trace(0).SetLimitTest(false);
    Paint();
    EXPECT_TRUE(Marks().empty());
}

TEST_F(LimitDrawingTest, ARippleBandStandsAroundTheTestedMeanWithOutwardTicks)
{
    // A table read from a state: On, but not tested since, so no mean to draw around.
    TFastIni state;
    state.WriteInteger("T", "RippleSegmentCount", 2);
    state.WriteFloat("T", "RippleBegArgument0", 200);
    state.WriteFloat("T", "RippleEndArgument0", 250);
    state.WriteFloat("T", "RippleLimit0", 0.2);
    state.WriteInteger("T", "RippleType0", kRippleOn);
    state.WriteFloat("T", "RippleBegArgument1", 260); // Off
    state.WriteFloat("T", "RippleEndArgument1", 290);
    Trace(0).SetRippleTest(true);
    Trace(0).SetShowRippleLimit(true);
    Ripple(Trace(0)).ReadRippleLine(state, "T");
    Paint();
    EXPECT_TRUE(LinesIn(Aux()).empty());
    Trace(0).SetRippleTest(false);
    Trace(0).SetRippleTest(true); // tests at once
    Paint();
    const std::vector<TCanvasOp> lines = LinesIn(Aux());
    const int32_t x1 = X(200), x2 = X(250), yU = Y(0.2), yL = Y(0.0);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].Points, (std::vector<TPoint>{{x1, yU}, {x2, yU}}));
    EXPECT_EQ(lines[1].Points, (std::vector<TPoint>{{x1, yL}, {x2, yL}}));
    const size_t ticks = static_cast<size_t>((x2 - x1) / 6 + 1);
    ASSERT_EQ(lines.size(), 2 + 2 * ticks);
    EXPECT_EQ(lines[2].Points, (std::vector<TPoint>{{x1, yU}, {x1, yU - 6}}));
    EXPECT_EQ(lines[3].Points, (std::vector<TPoint>{{x1, yL}, {x1, yL + 6}}));
    EXPECT_TRUE(Marks().empty());

    // A point off the mean by more than half the band fails.
    Range().Point(70)->SParam[0] = TComplex(0.5, 0.0); // 220 MHz
    Recalculate();
    Trace(0).SetRippleTest(false);
    Trace(0).SetRippleTest(true);
    Paint();
    EXPECT_EQ(Marks().size(), 1u);
}

TEST_F(LimitDrawingTest, TheSignReportsTheWholeChannelInLargeType)
{
    Traces().AddMeasurement(kMeasS11, kFormatReal);
    UseRealScale(Trace(1));
    Recalculate();
    // Trace 0 fails without a sign; trace 1 passes and asks for one.
    AddLimit(Trace(0), 150, 300, 0.0, 0.0, kLimitMax);
    Trace(0).SetLimitTest(true);
    AddLimit(Trace(1), 150, 300, 1.0, 1.0, kLimitMax);
    Trace(1).SetLimitTest(true);
    Trace(1).SetShowFailSign(true);
    Paint();
    const TCanvasOp* fail = canvas.FindText("Fail");
    ASSERT_NE(fail, nullptr);
    EXPECT_EQ(fail->Font.Size, 32);
    EXPECT_EQ(fail->Font.Color, view.GetLimitColor());
    EXPECT_EQ(fail->Brush.Style, TBrushStyle::Clear);
    const TRect& plot = plane.PlotRect;
    EXPECT_EQ(fail->Points[0],
              (TPoint{(plot.Left + plot.Right - 4 * 7 * 4) / 2, (plot.Top + plot.Bottom - 13 * 4) / 2}));
    EXPECT_EQ(canvas.Font.Size, 8);

    Trace(0).SetLimitTest(false);
    Paint();
    ASSERT_NE(canvas.FindText("Pass"), nullptr);
    EXPECT_EQ(canvas.FindText("Pass")->Font.Color, view.GetLimitPassColor());

    // A failing ripple table whose test is off has no say.
    TRippleLine& ripple = Ripple(Trace(1));
    ripple.InsertSegment(0);
    ripple.SetRippleEndArgument(0, 300);
    Range().Point(10)->SParam[0] = TComplex(0.4, 0.0);
    Recalculate();
    ripple.SetRippleType(0, kRippleOn);
    ASSERT_FALSE(ripple.RippleLinePassed());
    Paint();
    EXPECT_NE(canvas.FindText("Pass"), nullptr);
    Trace(1).SetRippleTest(true);
    Paint();
    EXPECT_NE(canvas.FindText("Fail"), nullptr);

    // Nobody asks: no sign.
    Trace(1).SetShowFailSign(false);
    Paint();
    EXPECT_EQ(canvas.FindText("Fail"), nullptr);
}

} // namespace
} // namespace zl
