/*
 * Checks the geometry of the Smith and polar grids and of the two clipping routines tested with
 * them. The drawing calls are recorded by the fixture's canvas; the helpers turn each recorded arc
 * back into a circle and find the point halfway along it. The tests compare these with known
 * circles, or require clipped arcs to end on the chart edge and run inside it. Pixel coordinates
 * are whole numbers, so computed positions are compared with a small tolerance.
 */
#include "display/plane/CircularGrids.h"
#include "tests/display/plane/PainterFixture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zl {
namespace {

// The chart of the fixture's 600 x 600 grid.
constexpr int32_t kCx = 400, kCy = 350, kRc = 300;

// Equality lets whole lists be compared, and the ordering lets them be sorted first, so the order
// of drawing does not matter.
struct Circle {
    int32_t X, Y, R;
    bool Whole;
    friend bool operator==(const Circle&, const Circle&) = default;
    friend bool operator<(const Circle& a, const Circle& b)
    {
        return std::tie(a.X, a.Y, a.R, a.Whole) < std::tie(b.X, b.Y, b.R, b.Whole);
    }
};

Circle CircleOf(const TCanvasOp& arc)
{
    // The first two points are the corners of the bounding box, whose right and bottom edges lie
    // one pixel beyond the circle. A box from (100, 50) to (701, 651) gives centre (400, 350) and
    // radius 300. Equal start and end points mean a full circle.
    const TPoint a = arc.Points[0], b = arc.Points[1];
    return {(a.X + b.X - 1) / 2, (a.Y + b.Y - 1) / 2, (b.X - a.X - 1) / 2, arc.Points[2] == arc.Points[3]};
}

double DistanceFromCentre(TPoint p) { return std::hypot(p.X - kCx, p.Y - kCy); }

// The middle of an arc as the canvas runs it: counter-clockwise on the
// screen from the radial through the start to that through the end.
TPoint ArcMiddle(const TCanvasOp& arc)
{
    const Circle c = CircleOf(arc);
    // Screen Y grows downward, so it is negated to get angles that grow counter-clockwise.
    const double a1 = std::atan2(-(arc.Points[2].Y - c.Y), arc.Points[2].X - c.X);
    const double a2 = std::atan2(-(arc.Points[3].Y - c.Y), arc.Points[3].X - c.X);
    double sweep = a2 - a1;
    // An arc may run across the 180 degree direction: from 150 to -150 degrees the difference is
    // -300, which becomes a sweep of 60 with its middle at 180.
    if (sweep < 0)
        sweep += 2 * std::numbers::pi;
    const double mid = a1 + sweep / 2;
    return {static_cast<int32_t>(std::lround(c.X + c.R * std::cos(mid))),
            static_cast<int32_t>(std::lround(c.Y - c.R * std::sin(mid)))};
}

struct CircularGridsTest : test::PainterFixture {
    std::vector<Circle> Circles() const
    {
        std::vector<Circle> result;
        for (const TCanvasOp& op : Arcs())
            result.push_back(CircleOf(op));
        std::sort(result.begin(), result.end());
        return result;
    }

    // Every clipped arc starts and ends on the chart edge and runs inside.
    void ExpectClippedArcsInside() const
    {
        for (const TCanvasOp& op : Arcs()) {
            if (op.Points[2] == op.Points[3])
                continue;
            EXPECT_NEAR(DistanceFromCentre(op.Points[2]), kRc, 1.5);
            EXPECT_NEAR(DistanceFromCentre(op.Points[3]), kRc, 1.5);
            // The end points alone cannot tell the two halves of a cut circle apart. If start and
            // end were swapped, both would still lie on the edge, but the middle would fall
            // outside.
            EXPECT_LT(DistanceFromCentre(ArcMiddle(op)), kRc);
        }
    }
};

TEST_F(CircularGridsTest, UnitSmithChartShowsFiveResistanceCirclesAndTenReactanceArcs)
{
    DrawSmithChart(painter, 1.0, false);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u); // the axis; the line through +1 only touches the chart
    EXPECT_EQ(lines[0].Points, (std::vector<TPoint>{{100, 350}, {700, 350}}));

    // With radius 300 for full scale 1, a resistance r has radius 300 / (1 + r) and touches x =
    // 700. For r = 0.2 that is radius 250 about x = 450; for r = 5 it is 50 about 650.
    std::vector<Circle> whole, clipped;
    for (const Circle& c : Circles())
        (c.Whole ? whole : clipped).push_back(c);
    // Resistance 5, 2, 1, 0.5, 0.2 touching +1, and the outer circle.
    EXPECT_EQ(whole, (std::vector<Circle>{{400, 350, 300, true},
                                          {450, 350, 250, true},
                                          {500, 350, 200, true},
                                          {550, 350, 150, true},
                                          {600, 350, 100, true},
                                          {650, 350, 50, true}}));
    // Reactance +-tan 15, 30, 45, 60, 75 degrees: centres above and below +1.
    ASSERT_EQ(clipped.size(), 10u);
    std::vector<int32_t> radii;
    for (const Circle& c : clipped) {
        EXPECT_EQ(c.X, 700);
        // A centre as far from the horizontal axis as its radius is long makes the arc touch the
        // axis at +1.
        EXPECT_NEAR(std::abs(c.Y - kCy), c.R, 1);
        radii.push_back(c.R);
    }
    std::sort(radii.begin(), radii.end());
    // The radii are 300 / tan of the angle: 75 degrees gives 80.4 and 15 degrees gives 1119.6.
    // Each occurs twice, above and below the axis, hence the index i / 2.
    const double expected[] = {80.4, 173.2, 300, 519.6, 1119.6};
    for (size_t i = 0; i < radii.size(); ++i)
        EXPECT_NEAR(radii[i], expected[i / 2], 1.0) << i;
    ExpectClippedArcsInside();
    for (const TCanvasOp& op : canvas.Ops())
        EXPECT_EQ(op.Pen.Color, view.GetGridColor());
}

TEST_F(CircularGridsTest, AdmittanceChartIsTheMirrorImage)
{
    DrawSmithChart(painter, 1.0, false);
    std::vector<Circle> mirrored;
    for (Circle c : Circles()) {
        // Reflection about the chart centre takes x = 450 to 350. It also reverses the order along
        // X, so the list must be sorted again.
        c.X = 2 * kCx - c.X;
        mirrored.push_back(c);
    }
    std::sort(mirrored.begin(), mirrored.end());
    canvas.Clear();
    DrawSmithChart(painter, 1.0, true);
    EXPECT_EQ(Circles(), mirrored);
    ExpectClippedArcsInside();
}

TEST_F(CircularGridsTest, FullScaleTwoShowsTheUnitCircleTheNegativeRegionAndAChord)
{
    DrawSmithChart(painter, 2.0, false);
    const auto circles = Circles();
    // At full scale 2 one unit is 150 pixels, so the unit circle has radius 150 and +1 moves to x
    // = 550.
    EXPECT_NE(std::find(circles.begin(), circles.end(), Circle{400, 350, 150, true}), circles.end());
    // The unit circle's mirror beyond +1, cut by the chart edge.
    EXPECT_NE(std::find(circles.begin(), circles.end(), Circle{700, 350, 150, false}), circles.end());
    // The line through +1 (x = 550) crosses the chart: a chord.
    const auto lines = Lines();
    const auto chord = std::find_if(lines.begin(), lines.end(),
                                    [](const TCanvasOp& op) { return op.Points[0].X == 550 && op.Points[1].X == 550; });
    ASSERT_NE(chord, lines.end());
    // The chord lies 150 pixels from the centre, so its length is 2 x sqrt(300² - 150²), about
    // 519.6.
    EXPECT_NEAR(std::abs(chord->Points[0].Y - chord->Points[1].Y), 2 * std::sqrt(300.0 * 300 - 150 * 150), 2);
    ExpectClippedArcsInside();
}

TEST_F(CircularGridsTest, SmallFullScalesZoomIntoTheCentre)
{
    DrawSmithChart(painter, 0.001, false);
    const auto atMinimum = canvas.Ops().size();
    canvas.Clear();
    DrawSmithChart(painter, 0.0, false);
    // Zero is drawn with as many operations as 0.001, so a full scale of zero still gives a finite
    // chart. Only the number of operations is compared.
    EXPECT_EQ(canvas.Ops().size(), atMinimum);
    ExpectClippedArcsInside();

    // At 0.5 the reactance pair of -60 degrees (radius 1.536 Rc about the
    // point +1 at x = 1000) is left out.
    canvas.Clear();
    DrawSmithChart(painter, 0.5, false);
    // The radius is 1.536 x 300 = 460.8, so a tolerance of 1 accepts either rounding. The centre's
    // Y is not tested, which covers both circles of the pair.
    for (const Circle& c : Circles())
        EXPECT_FALSE(c.X == 1000 && std::abs(c.R - 460) <= 1) << c.Y;
    ExpectClippedArcsInside();
}

TEST_F(CircularGridsTest, PolarChartHasThreeRingsTwentyEightSpokesAndBothAxes)
{
    DrawPolarChart(painter, 1.0);
    EXPECT_EQ(Circles(), (std::vector<Circle>{{400, 350, 75, true},
                                              {400, 350, 150, true},
                                              {400, 350, 225, true},
                                              {400, 350, 300, true}}));
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 30u);
    // At 45 degrees a radius of 75 gives offsets of 53 and a radius of 300 gives 212, both added
    // to the centre (400, 350).
    EXPECT_EQ(lines[0].Points, (std::vector<TPoint>{{453, 403}, {612, 562}})); // 45 degrees from the quarter ring
    int starts[4] = {};
    for (size_t i = 0; i < 28; ++i) {
        const double inner = DistanceFromCentre(lines[i].Points[0]);
        EXPECT_NEAR(DistanceFromCentre(lines[i].Points[1]), 300, 1.5);
        // Dividing the inner distance by the ring spacing of 75 gives the number of the ring on
        // which the spoke starts.
        ++starts[static_cast<int>(std::lround(inner / 75))];
    }
    // Together with the four directions of the axes, the starts add up to 8, 16 and 32 directions
    // from ring to ring, so the lines get denser toward the edge.
    EXPECT_EQ(starts[1], 4);
    EXPECT_EQ(starts[2], 8);
    EXPECT_EQ(starts[3], 16);
    EXPECT_EQ(lines[28].Points, (std::vector<TPoint>{{400, 50}, {400, 650}}));
    EXPECT_EQ(lines[29].Points, (std::vector<TPoint>{{100, 350}, {700, 350}}));

    canvas.Clear();
    DrawPolarChart(painter, 2.0);
    const auto zoomedOut = Circles();
    // One unit is 150 pixels at this scale, so the unit circle falls on the middle ring and the
    // same circle is recorded twice.
    EXPECT_EQ(std::count(zoomedOut.begin(), zoomedOut.end(), Circle{400, 350, 150, true}), 2); // ring and unit circle
}

TEST_F(CircularGridsTest, ClippedCircleKeepsOnlyWhatLiesInsideTheChart)
{
    struct Case {
        const char* name;
        int32_t x, y, r;
        enum { Nothing, Whole, Arc, Chord } drawn;
    };
    // The inscribed square reaches 212 pixels from the centre. The circle near the edge leaves
    // that square but reaches only 250 + 40 = 290, so it stays whole. Touching from inside is 200
    // + 100 = 300 and still whole; touching from outside, or coinciding with the chart, draws
    // nothing.
    const Case cases[] = {
        {"the chart itself", kCx, kCy, kRc, Case::Nothing},
        {"far outside", 1200, 350, 100, Case::Nothing},
        {"inside the inscribed square", 400, 350, 100, Case::Whole},
        {"inside near the edge", 400, 600, 40, Case::Whole},
        {"touching from inside", 400, 550, 100, Case::Whole},
        {"touching from outside", 400, 750, 100, Case::Nothing},
        {"around the chart", 400, 350, 500, Case::Nothing},
        {"crossing the edge", 700, 350, 100, Case::Arc},
        {"crossing from above", 400, 100, 120, Case::Arc},
        {"nearly straight", 400, 40250, 40000, Case::Chord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.Clear();
        DrawClippedCircle(painter, c.x, c.y, c.r, kCx, kCy, kRc);
        const auto arcs = Arcs();
        const auto lines = Lines();
        switch (c.drawn) {
        case Case::Nothing: EXPECT_TRUE(canvas.Ops().empty()); break;
        case Case::Whole:
            ASSERT_EQ(arcs.size(), 1u);
            EXPECT_EQ(CircleOf(arcs[0]), (Circle{c.x, c.y, c.r, true}));
            break;
        case Case::Arc:
            ASSERT_EQ(arcs.size(), 1u);
            EXPECT_EQ(CircleOf(arcs[0]), (Circle{c.x, c.y, c.r, false}));
            ExpectClippedArcsInside();
            break;
        case Case::Chord:
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NEAR(DistanceFromCentre(lines[0].Points[0]), kRc, 1.0);
            EXPECT_NEAR(DistanceFromCentre(lines[0].Points[1]), kRc, 1.0);
            // The circle's top is at 40250 - 40000 = 250. Across the chart it bends by only about
            // one pixel, so a straight line can stand for the arc.
            EXPECT_NEAR(lines[0].Points[0].Y, 250, 2);
            break;
        }
    }
}

TEST_F(CircularGridsTest, ClippedLineKeepsOnlyWhatLiesInsideTheChart)
{
    struct Case {
        const char* name;
        TPoint from, to;
        std::vector<TPoint> drawn;
    };
    // A segment is cut at the edge but never extended: one from x = 720 to 800 draws nothing
    // although its line crosses the chart. A tangent and a zero-length segment draw nothing
    // either. The points are compared in order, and with only the second end inside, the inner
    // point comes first.
    const Case cases[] = {
        {"inside", {300, 300}, {500, 400}, {{300, 300}, {500, 400}}},
        {"first end inside", {400, 350}, {800, 350}, {{400, 350}, {700, 350}}},
        {"second end inside", {400, 0}, {400, 350}, {{400, 350}, {400, 50}}},
        {"across", {0, 350}, {800, 350}, {{100, 350}, {700, 350}}},
        {"crossings beyond the segment", {720, 350}, {800, 350}, {}},
        {"touching", {700, 0}, {700, 700}, {}},
        {"missing", {800, 0}, {800, 700}, {}},
        {"a point", {900, 900}, {900, 900}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.Clear();
        DrawClippedLine(painter, c.from.X, c.from.Y, c.to.X, c.to.Y, kCx, kCy, kRc);
        const auto lines = Lines();
        if (c.drawn.empty()) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].Points, c.drawn);
    }
}

} // namespace
} // namespace zl
