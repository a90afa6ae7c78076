/*
 * Checks that samples become the right pixel points on a rectangular grid and on a chart. Each
 * test hands sample functions to a mapper, which fills the painter's point buffer and returns the
 * number of points to read; Mapped copies out that many. Successive calls share the buffer, so
 * each result must be read before the next mapping.
 */
#include "display/plane/CurveMapping.h"
#include "model/RangeParam.h"
#include "tests/display/plane/PainterFixture.h"

namespace zl {
namespace {

struct CurveMappingTest : test::PainterFixture {
    // The grid at (100, 50) to (700, 650); 0 dB at the top, 10 dB/div.
    const TValueAxis values{0.0, 100.0};

    std::vector<TPoint> Mapped(int n) const { return {painter.Points.begin(), painter.Points.begin() + n}; }
};

TEST_F(CurveMappingTest, RectangularCurveFollowsStimulusAndValue)
{
    const double stimulus[] = {100, 150, 200};
    const double value[] = {0, -50, -200};
    const int n = MapRectangularCurve(painter, 3, {kSweepLin, 100, 200}, values, true,
                                      [&](int i) { return stimulus[i]; }, [&](int i) { return value[i]; });
    // -50 dB lies halfway down, at 50 + 600 / 2 = 350; -200 dB is held one pixel below the grid,
    // at 651.
    EXPECT_EQ(Mapped(n), (std::vector<TPoint>{{100, 50}, {400, 350}, {700, 651}}));
}

TEST_F(CurveMappingTest, ZeroSpanSpreadsEvenlyAndOnePointCrossesTheGrid)
{
    const int n = MapRectangularCurve(painter, 4, {kSweepLin, 433.92, 433.92}, values, true,
                                      [](int) { return 433.92; }, [](int) { return -50.0; });
    EXPECT_EQ(Mapped(n), (std::vector<TPoint>{{100, 350}, {300, 350}, {500, 350}, {700, 350}}));

    const int memory = MapRectangularCurve(painter, 4, {kSweepLin, 433.92, 433.92}, values, false,
                                           [](int) { return 433.92; }, [](int) { return -50.0; });
    // Without spreading, equal stimuli all land on the left edge.
    EXPECT_EQ(Mapped(memory), (std::vector<TPoint>(4, {100, 350})));

    const int single = MapRectangularCurve(painter, 1, {kSweepLin, 100, 100}, values, true,
                                           [](int) { return 100.0; }, [](int) { return -10.0; });
    // One sample yields two points, both at y = 50 + 600 / 10 = 110.
    EXPECT_EQ(Mapped(single), (std::vector<TPoint>{{100, 110}, {700, 110}}));

    EXPECT_EQ(MapRectangularCurve(painter, 0, {}, values, true, [](int) { return 0.0; }, [](int) { return 0.0; }), 0);
}

TEST_F(CurveMappingTest, ChartCurveTruncatesAndHoldsToTheSquare)
{
    const TComplex samples[] = {{0, 0}, {1, 0}, {0.5, 0.5}, {-3, 0.25}};
    const int n = MapChartCurve(painter, 4, 1.0, [&](int i) { return samples[i]; });
    // Each coordinate is held separately: -3 stops at x = 100, while 0.25 still gives y = 350 - 75
    // = 275.
    EXPECT_EQ(Mapped(n), (std::vector<TPoint>{{400, 350}, {700, 350}, {550, 200}, {100, 275}}));
}

} // namespace
} // namespace zl
