/*
 * Checks the plain arithmetic that lays out a plot and turns data into pixels. One test derives
 * the grid and the stimulus band from a client size and text metrics. The others take a fixed
 * rectangle and map a stimulus to X, a value to Y and a complex number onto the round chart. They
 * are built on worked numbers, so they need no canvas, channel or trace.
 */
#include "display/plane/PixelMapping.h"
#include "display/plane/PlotLayout.h"
#include "model/RangeParam.h"

#include <gtest/gtest.h>

#include <limits>

namespace zl {
namespace {

TEST(PlotLayoutTest, TitleLinesAboveAndTextLinesBelowTheGrid)
{
    struct Case {
        const char* name;
        int traces;
        bool caption, transform, fom;
        TRect plot;
    };
    // Client 1000 x 700, line height 14, character width 7.
    const Case cases[] = {
        {"caption and eight traces", 8, true, false, false, {16, 9 * 14 + 1, 984, 700 - 14 - 15}},
        {"one trace", 1, false, false, false, {16, 15, 984, 671}},
        {"time-domain line", 1, false, true, false, {16, 15, 984, 671 - 14}},
        {"time domain and port lines", 1, false, true, true, {16, 15, 984, 671 - 14 - 28}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TPlotLayout layout = ComputePlotLayout({{0, 0, 1000, 700}, 14, 7, c.traces, c.caption, c.transform, c.fom});
        EXPECT_EQ(layout.PlotRect, c.plot);
        // The band starts one pixel under the grid and shares its left and right edges: a grid
        // bottom of 671 gives a band from 672 to 685.
        EXPECT_EQ(layout.StimulusBandRect, (TRect{c.plot.Left, c.plot.Bottom + 1, c.plot.Right, c.plot.Bottom + 14}));
    }
}

TEST(StimulusToXTest, MapsEachSweepTypeBetweenTheGridEdges)
{
    const TRect plot{100, 0, 600, 400};
    struct Case {
        const char* name;
        TStimulusAxis axis;
        double x;
        int32_t pixel;
    };
    // The grid is 500 pixels wide from X 100. Stimulus 10 on a log axis of 1..1000 is a third of
    // the way: 100 + 166.67 rounds to 267. A span of zero has no slope, so its own stimulus goes
    // to the left edge and a larger one to the right.
    const Case cases[] = {
        {"linear middle", {kSweepLin, 100, 200}, 150, 350},
        {"linear rounds half up", {kSweepLin, 100, 200}, 100.101, 101},
        {"linear first", {kSweepLin, 100, 200}, 100, 100},
        {"linear below", {kSweepLin, 100, 200}, 50, 100},
        {"linear last", {kSweepLin, 100, 200}, 200, 600},
        {"linear above", {kSweepLin, 100, 200}, 200.0001, 600},
        {"segment sweep is linear", {kSweepSegm, 100, 200}, 125, 225},
        {"power sweep in dBm", {kSweepPow, -20, 0}, -5, 475},
        {"log decade", {kSweepLog, 1, 1000}, 10, 267},
        {"log middle decade", {kSweepLog, 1, 1000}, 100, 433},
        {"zero span own stimulus", {kSweepLin, 150, 150}, 150, 100},
        {"zero span above", {kSweepLin, 150, 150}, 150.5, 600},
        {"log zero span", {kSweepLog, 150, 150}, 150, 100},
        {"service grid", {kSweepCalGrid, 0.3, 1300}, 650, 100},
        {"not a number", {kSweepLin, 100, 200}, std::numeric_limits<double>::quiet_NaN(), 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.axis.ToX(plot, c.x), c.pixel);
    }
}

TEST(ValueToYTest, ShrinksByThePenAndHoldsOnePixelOutside)
{
    const TRect plot{0, 50, 500, 450};
    const TValueAxis axis{0.0, 100.0}; // top line 0 dB, 10 dB per division
    struct Case {
        const char* name;
        int penKind;
        double value;
        int32_t clamped;
        int32_t unclamped;
    };
    // The 400-pixel grid loses 1 pixel to pen kind 1 and 4 to kind 4, which gives 3.99 and 3.96
    // pixels per dB. Value 10 lies above the top line: trunc(-39.4) = -39, so 50 - 39 = 11
    // unclamped, while the clamped result stops at 49, one pixel outside.
    const Case cases[] = {
        {"middle, thin pen", 1, -50, 250, 250},  // trunc(50 * 3.99 + 0.5) = 200
        {"middle, thick pen", 4, -50, 249, 249}, // trunc(50 * 3.96 + 0.5) + 1 = 199
        {"top line", 1, 0, 50, 50},
        {"above the grid", 1, 10, 49, 11},
        {"below the grid", 1, -200, 451, 848},
        {"huge", 1, 1e300, 49, std::numeric_limits<int32_t>::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(axis.ToY(plot, c.penKind, c.value), c.clamped);
        EXPECT_EQ(axis.ToYUnclamped(plot, c.penKind, c.value), c.unclamped);
    }
}

TEST(ChartCircleTest, TruncatesAndHoldsEachCoordinateToTheSquare)
{
    // The smaller side sets the radius: 401 / 2 gives 200, and the centre (400.5, 250.5) drops its
    // halves.
    const TChartCircle chart = TChartCircle::Of({100, 50, 701, 451});
    EXPECT_EQ(chart.Radius, 200);
    EXPECT_EQ(chart.Cx, 400);
    EXPECT_EQ(chart.Cy, 250);
    EXPECT_EQ(chart.ToPixel({0.5, -0.25}, 1.0), (TPoint{500, 300}));
    EXPECT_EQ(chart.ToPixel({-0.0049, 0.0049}, 1.0), (TPoint{400, 250}));   // truncated, not rounded
    EXPECT_EQ(chart.ToPixel({3.0, 0.5}, 2.0), (TPoint{600, 200}));          // only X held
    // Dividing by this scale overflows a double, and the result must still land on the square's
    // corner.
    EXPECT_EQ(chart.ToPixel({-1e308, 1e308}, 1e-3), (TPoint{200, 50}));
}

} // namespace
} // namespace zl
