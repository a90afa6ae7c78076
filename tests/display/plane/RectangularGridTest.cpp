/*
 * Checks the grid of a rectangular plot: step choice, stimulus and division lines, scale labels
 * and the stimulus band below the plot. The drawing functions read their geometry from the
 * painter's two rectangles, so a test that narrows the plot must change the band's right edge with
 * it. Linear and logarithmic sweeps follow different rules for the edges and for label spacing,
 * and degenerate sweeps must still finish with a bounded amount of drawing.
 */
#include "display/plane/RectangularGrid.h"
#include "model/RangeParam.h"
#include "tests/display/plane/PainterFixture.h"

#include <cmath>

namespace zl {
namespace {

struct RectangularGridTest : test::PainterFixture {
    // The plot is 500 pixels wide and 400 high, which makes 5 pixels per MHz for a sweep from 100
    // to 200. The band starts one pixel below the plot.
    RectangularGridTest() { painter.PlotRect = {100, 50, 600, 450}; painter.StimulusBandRect = {100, 451, 600, 464}; }

    // Returns the x positions in drawing order and checks on the way that each line is vertical
    // and spans the full plot height. Use it only while the canvas holds nothing but stimulus
    // lines, as a horizontal line would fail these checks.
    std::vector<int32_t> VerticalLineXs() const
    {
        std::vector<int32_t> xs;
        for (const TCanvasOp& op : Lines()) {
            EXPECT_EQ(op.Points[0].X, op.Points[1].X);
            EXPECT_EQ(op.Points[0].Y, 50);
            EXPECT_EQ(op.Points[1].Y, 450);
            xs.push_back(op.Points[0].X);
        }
        return xs;
    }

    std::vector<std::string> TextStrings() const
    {
        std::vector<std::string> result;
        for (const TCanvasOp& op : Texts())
            result.push_back(op.Text);
        return result;
    }
};

TEST(GridStepTest, CutsTheSpanIntoFiveToTenSteps)
{
    struct Case {
        double start, stop, step;
    };
    const Case cases[] = {
        {100, 200, 10}, {100, 250, 20}, {0.3, 1300, 200}, {200, 100, 10},  {-55, 3, 10},
        {10, 15, 0.5},  {0, 1, 0.1},    {100, 100, 0},    {1300, 1300.000001, 0.2e-6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.stop);
        // The stop value is passed first. The tolerance scales with the step, so the zero-span
        // case must return exactly 0.
        EXPECT_NEAR(GridStep(c.stop, c.start), c.step, c.step * 1e-9);
    }
}

TEST_F(RectangularGridTest, LinearSweepsGetLinesAtWholeStepsStrictlyInside)
{
    DrawStimulusLines(painter, {kSweepLin, 100, 200});
    // The step is 10, so 110 lands at 100 + 10 * 5 = 150. The values 100 and 200 lie on the plot's
    // edges and get no line.
    EXPECT_EQ(VerticalLineXs(), (std::vector<int32_t>{150, 200, 250, 300, 350, 400, 450, 500, 550}));

    canvas.Clear();
    DrawStimulusLines(painter, {kSweepLin, 100, 250});
    // Lines at 120, 140, ... 240 MHz, 10/3 pixels per MHz.
    EXPECT_EQ(VerticalLineXs(), (std::vector<int32_t>{167, 233, 300, 367, 433, 500, 567}));
}

TEST_F(RectangularGridTest, LogSweepGetsOneToNineOfEveryDecade)
{
    std::vector<double> values;
    ForEachLogGridValue(0.3, 1300, [&](double v) { values.push_back(v); });
    std::vector<double> expected{0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
    for (double decade : {1.0, 10.0, 100.0})
        for (int m = 1; m <= 9; ++m)
            expected.push_back(m * decade);
    // After 1000 the next candidate is 2000, beyond 1300, so the last decade contributes one value
    // and the total is 35.
    expected.push_back(1000);
    ASSERT_EQ(values.size(), expected.size());
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i], expected[i], expected[i] * 1e-9) << i;

    DrawStimulusLines(painter, {kSweepLog, 0.3, 1300});
    const auto xs = VerticalLineXs();
    ASSERT_EQ(xs.size(), expected.size());
    // Unlike a linear sweep, a logarithmic one also draws a line for a value that equals its
    // start.
    EXPECT_EQ(xs.front(), 100); // 0.3 itself, on the left edge
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
}

TEST_F(RectangularGridTest, DegenerateSweepsEndAtOnce)
{
    struct Case {
        const char* name;
        TStimulusAxis axis;
        int plotWidth;
    };
    const Case cases[] = {
        {"1e-6 MHz at 1300 MHz", {kSweepLin, 1300, 1300.000001}, 500},
        {"one ulp at 1300 MHz", {kSweepLin, 1300, std::nextafter(1300.0, 2000.0)}, 500},
        {"zero span", {kSweepLin, 650, 650}, 500},
        {"label step below a pixel", {kSweepLin, 100, 200}, 4},
        {"reversed", {kSweepLin, 200, 100}, 500},
        {"huge values", {kSweepLin, -1e300, 1e300}, 500},
        {"log from zero", {kSweepLog, 0, 1300}, 500},
        {"log across the whole double range", {kSweepLog, 1e-300, 1e300}, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.Clear();
        // Set anew from the left edge in each case, so the 4-pixel plot does not carry over to the
        // next one.
        painter.PlotRect.Right = painter.PlotRect.Left + c.plotWidth;
        painter.StimulusBandRect.Right = painter.PlotRect.Right;
        DrawStimulusLines(painter, c.axis);
        DrawStimulusBand(painter, {c.axis, {}, std::nullopt});
        // Upper bounds rather than exact counts: the test is about termination. The widest log
        // case spans 600 decades with nine lines each, about 5400, which fits below 6000.
        EXPECT_LE(Lines().size(), 6000u);
        EXPECT_LE(Texts().size(), 100u);
    }
}

TEST_F(RectangularGridTest, TenDivisionsGiveNineLinesAndElevenLabels)
{
    DrawDivisionLines(painter, 10);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 9u);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Ten divisions of 400 pixels are 40 pixels each. The lines run from 90 to 410, leaving
        // out the top and bottom edges.
        const int32_t y = static_cast<int32_t>(50 + 40 * (i + 1));
        EXPECT_EQ(lines[i].Points, (std::vector<TPoint>{{100, y}, {600, y}}));
    }

    const int width = DrawScaleLabels(painter, 0.0, 10.0, 10);
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 11u);
    EXPECT_EQ(texts[0].Text, "0.0");
    // The end labels are moved inside the plot: the first starts one pixel below the top, the last
    // sits one line height of 14 above the bottom. Those between are centred on their line, half a
    // line height up.
    EXPECT_EQ(texts[0].Points[0], (TPoint{101, 51}));
    EXPECT_EQ(texts[1].Text, "-10.0");
    EXPECT_EQ(texts[1].Points[0], (TPoint{101, 90 - 7}));
    EXPECT_EQ(texts[10].Text, "-100.0");
    EXPECT_EQ(texts[10].Points[0], (TPoint{101, 450 - 14}));
    // The result is the width of the widest label, "-100.0" with six characters, plus the
    // one-pixel left margin.
    EXPECT_EQ(width, 6 * 7 + 1);
    for (const TCanvasOp& op : texts) {
        // Labels are filled with the background colour, so they cover the grid lines beneath them.
        EXPECT_EQ(op.Brush.Style, TBrushStyle::Solid);
        EXPECT_EQ(op.Brush.Color, view.GetBackgroundColor());
    }
}

TEST_F(RectangularGridTest, ScaleLabelsShowUpToThreeDecimals)
{
    DrawScaleLabels(painter, 1.0, 0.125, 4);
    // Values fall by one division per label. Trailing zeros are dropped, but one decimal remains,
    // hence "1.0" and "0.5".
    EXPECT_EQ(TextStrings(), (std::vector<std::string>{"1.0", "0.875", "0.75", "0.625", "0.5"}));
    canvas.Clear();
    DrawScaleLabels(painter, 0.12345, 0.1, 1);
    EXPECT_EQ(TextStrings(), (std::vector<std::string>{"0.123", "0.023"}));
}

TEST_F(RectangularGridTest, StimulusLabelsFallOnGridLinesThatLeaveRoomForThem)
{
    DrawStimulusBand(painter, {{kSweepLin, 100, 200}, {}, std::nullopt});
    // 50 pixels per line fit the 21-pixel labels; the end labels stick out.
    EXPECT_EQ(TextStrings(), (std::vector<std::string>{"110", "120", "130", "140", "150", "160", "170", "180", "190"}));
    EXPECT_EQ(Texts()[0].Points[0], (TPoint{150 - 10, 451}));

    canvas.Clear();
    painter.PlotRect.Right = painter.StimulusBandRect.Right = 300;
    DrawStimulusBand(painter, {{kSweepLin, 100, 200}, {}, std::nullopt});
    // 20 pixels per line: every third line.
    EXPECT_EQ(TextStrings(), (std::vector<std::string>{"120", "150", "180"}));
}

TEST_F(RectangularGridTest, ZeroSpanLabelsOnlyItsEnds)
{
    DrawStimulusBand(painter, {{kSweepLin, 433.92, 433.92}, {}, std::nullopt});
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].Text, "433.92");
    EXPECT_EQ(texts[0].Points[0], (TPoint{100, 451}));
    // With no span there are no grid lines to label, so the ends are labelled instead:
    // left-aligned at 100, and right-aligned one pixel inside 600, at 557.
    EXPECT_EQ(texts[1].Points[0], (TPoint{600 - 6 * 7 - 1, 451}));
}

TEST_F(RectangularGridTest, LogLabelsKeepATenthOfTheGridApart)
{
    DrawStimulusBand(painter, {{kSweepLog, 1, 1000}, {}, std::nullopt});
    const auto texts = Texts();
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[0].Text, "1");
    // Both end labels are drawn before the inner ones, which then have to fit between them.
    EXPECT_EQ(texts[1].Text, "1000");
    EXPECT_EQ(texts[1].Points[0].X, 600 - 28 - 1);
    int32_t previousEnd = 100 + 7;
    for (size_t i = 2; i < texts.size(); ++i) {
        const int32_t left = texts[i].Points[0].X;
        const int32_t half = 7 * static_cast<int32_t>(texts[i].Text.size()) / 2;
        // A tenth of the 500-pixel plot is 50, measured from the end of one label to the start of
        // the next. This relies on the inner labels being drawn from left to right.
        EXPECT_GT(left, previousEnd + 50) << texts[i].Text;
        previousEnd = left + 2 * half;
    }
    // The last inner label keeps the same distance from "1000", whose left edge is at 571, so it
    // must end before 521.
    EXPECT_LT(previousEnd, 600 - 29 - 50);
}

TEST_F(RectangularGridTest, BandShowsFailedPointsAndTheSweepPosition)
{
    const std::pair<int32_t, int32_t> failed[] = {{200, 210}};
    // Failed ranges and the sweep position are canvas x coordinates, not stimulus values: 200 is
    // drawn at x = 200, although 200 MHz lies at x = 600.
    DrawStimulusBand(painter, {{kSweepLin, 100, 200}, failed, 300});
    const auto rects = canvas.OpsOf(TCanvasOpKind::Rectangle);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].Points, (std::vector<TPoint>{{100, 451}, {600, 464}}));
    EXPECT_EQ(rects[0].Brush.Color, view.GetXAxisColor());
    // Recorded after the band itself, so the failed range is painted over it and stays visible.
    EXPECT_EQ(rects[1].Points, (std::vector<TPoint>{{200, 451}, {210, 464}}));
    EXPECT_EQ(rects[1].Brush.Color, 0x0000FFu);
    const auto triangle = canvas.OpsOf(TCanvasOpKind::Polyline);
    ASSERT_EQ(triangle.size(), 1u);
    // The tip points down, two pixels above the band. The first point is repeated because a
    // polyline does not close itself.
    EXPECT_EQ(triangle[0].Points, (std::vector<TPoint>{{300, 449}, {306, 443}, {294, 443}, {300, 449}}));
    EXPECT_EQ(triangle[0].Pen.Color, view.GetFontColor());
}

} // namespace
} // namespace zl
