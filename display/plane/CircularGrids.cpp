/*
 * Draws the Smith and polar charts from circles and straight lines that are cut to the chart
 * circle before they reach the painter. Both charts select the grid pen, take centre and radius
 * from the painter's PlotRect, put down the inner lines and finish with the outer circle, so
 * PlotRect and GridPenWidth must be set beforehand. The clipping decides with exact integer
 * squares whether two circles cross and turns to floating point for the crossing points
 * themselves. Coordinates are widened or saturated on the way, because a small full scale yields
 * very large radii.
 */
#include "display/plane/CircularGrids.h"

#include "display/ViewProperties.h"
#include "display/plane/PixelMapping.h"
#include "display/plane/PlotPainter.h"
#include "platform/Saturate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zl {

namespace {

// Beyond this radius an arc is drawn as its chord: such a circle is a
// straight line on any screen.
constexpr int64_t kMaxArcRadius = 32766;

using Wide = __int128;

// The difference of two 32-bit coordinates can have a square beyond 64 bits, so the cast widens
// before the multiplication.
Wide Square(int64_t v) { return static_cast<Wide>(v) * v; }

int32_t RoundPixel(double v) { return SaturateRound(v); }

} // namespace

void DrawCircle(TPlotPainter& painter, int32_t x, int32_t y, int32_t r)
{
    // Start and end are the same leftmost point, which makes the arc a full turn. The box reaches
    // one pixel further right and down: x = 100 and r = 10 give 90 to 111.
    const int32_t left = ShiftPixel(x, -r);
    painter.DrawThickArc(painter.GridPenWidth, left, ShiftPixel(y, -r), ShiftPixel(ShiftPixel(x, r), 1),
                         ShiftPixel(ShiftPixel(y, r), 1), left, y, left, y);
}

void DrawClippedCircle(TPlotPainter& painter, int32_t x, int32_t y, int32_t r, int32_t cx, int32_t cy, int32_t rc)
{
    // The chart's own outline is left to the callers, which draw it last.
    if (x == cx && y == cy && r == rc)
        return;
    const int64_t X = x, Y = y, R = r, CX = cx, CY = cy, RC = rc;
    // Disjoint bounding boxes cannot share a point. The 64-bit copies keep these sums from
    // overflowing.
    if (X - R > CX + RC || X + R < CX - RC || Y - R > CY + RC || Y + R < CY - RC)
        return;
    // Half the side of the square inscribed in the chart circle. A circle whose box fits this
    // square needs no clipping: with rc = 100, g is 70, so r = 30 at an offset of 40 just fits.
    const int64_t g = static_cast<int64_t>(rc / std::numbers::sqrt2);
    if (X - R >= CX - g && X + R <= CX + g && Y - R >= CY - g && Y + R <= CY + g) {
        DrawCircle(painter, x, y, r);
        return;
    }
    // Two circles cross when the distance of their centres lies strictly between |RC - R| and RC +
    // R. Comparing squares avoids a root and its rounding: R = 50, RC = 100 at distance 120 gives
    // 2500 < 14400 < 22500, a crossing.
    const Wide dd = Square(X - CX) + Square(Y - CY);
    const Wide inner = Square(RC - R);
    const Wide outer = Square(RC + R);
    const bool centreInside = dd < Square(RC);
    if (dd > outer || dd < inner) {
        // No crossing: inside the chart whole, or outside it or around it.
        if (centreInside && R < RC)
            DrawCircle(painter, x, y, r);
        return;
    }
    if (dd == outer || dd == inner) {
        // Touching: whole when it touches the chart from inside.
        if (R < RC && dd == inner)
            DrawCircle(painter, x, y, r);
        return;
    }

    // Two crossings: along the line of centres from P at distance a, and
    // h to either side.
    const double d = std::sqrt(static_cast<double>(dd));
    const double ux = (cx - static_cast<double>(x)) / d;
    const double uy = (cy - static_cast<double>(y)) / d;
    // With R = 50, RC = 100 and d = 120, a is (2500 - 10000 + 14400) / 240 = 28.75 and h about
    // 40.9.
    const double a = (static_cast<double>(R) * R - static_cast<double>(RC) * RC + static_cast<double>(dd)) / (2 * d);
    // Near a touch, rounding can push the difference slightly below zero, which would make the
    // root NaN.
    const double h = std::sqrt(std::max(0.0, static_cast<double>(R) * R - a * a));
    const double mx = x + a * ux;
    const double my = y + a * uy;
    const double p1x = mx - h * uy, p1y = my + h * ux;
    const double p2x = mx + h * uy, p2y = my - h * ux;

    if (R > kMaxArcRadius) {
        painter.DrawThickLine(painter.GridPenWidth, RoundPixel(p1x), RoundPixel(p1y), RoundPixel(p2x), RoundPixel(p2y));
        return;
    }
    // The arc runs counter-clockwise on the screen (Y down) from start to
    // end; pick the order whose middle lies inside the chart.
    const double a1 = std::atan2(-(p1y - y), p1x - x);
    // The Y difference is negated because screen Y grows downward while atan2 expects it to grow
    // upward.
    const double a2 = std::atan2(-(p2y - y), p2x - x);
    double sweep = a2 - a1;
    // Brings the sweep into one counter-clockwise turn, so that half of it leads to the middle of
    // the arc from the first crossing to the second.
    while (sweep < 0)
        sweep += 2 * std::numbers::pi;
    const double mid = a1 + sweep / 2;
    const double midX = x + R * std::cos(mid) - cx;
    const double midY = y - R * std::sin(mid) - cy;
    const bool firstToSecond = midX * midX + midY * midY < static_cast<double>(RC) * RC;
    TPoint start{RoundPixel(p1x), RoundPixel(p1y)};
    TPoint end{RoundPixel(p2x), RoundPixel(p2y)};
    // The two crossings split the circle into an inner and an outer arc; exchanging the ends
    // selects the other one.
    if (!firstToSecond)
        std::swap(start, end);
    painter.DrawThickArc(painter.GridPenWidth, ShiftPixel(x, -r), ShiftPixel(y, -r), ShiftPixel(ShiftPixel(x, r), 1),
                         ShiftPixel(ShiftPixel(y, r), 1), start.X, start.Y, end.X, end.Y);
}

void DrawClippedLine(TPlotPainter& painter, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cx, int32_t cy,
                     int32_t rc)
{
    // The comparisons below are strict, so an end exactly on the circle counts as outside and is
    // handled by the crossing case.
    const Wide r2 = Square(rc);
    const bool in1 = Square(int64_t{x1} - cx) + Square(int64_t{y1} - cy) < r2;
    const bool in2 = Square(int64_t{x2} - cx) + Square(int64_t{y2} - cy) < r2;
    if (in1 && in2) {
        painter.DrawThickLine(painter.GridPenWidth, x1, y1, x2, y2);
        return;
    }
    // Points P1 + t (P2 - P1) on the circle: A t^2 + B t + C = 0.
    const double dx = static_cast<double>(x2) - x1;
    const double dy = static_cast<double>(y2) - y1;
    const double fx = static_cast<double>(x1) - cx;
    const double fy = static_cast<double>(y1) - cy;
    const double A = dx * dx + dy * dy;
    const double B = 2 * (fx * dx + fy * dy);
    const double C = fx * fx + fy * fy - static_cast<double>(rc) * rc;
    const double disc = B * B - 4 * A * C;
    // A zero-length segment has no direction, and without a positive discriminant the line misses
    // or merely touches the circle.
    if (A == 0.0 || !(disc > 0.0))
        return;
    const double root = std::sqrt(disc);
    // A is positive here, so t1 is the crossing nearer to P1's side and t2 the later one.
    const double t1 = (-B - root) / (2 * A);
    const double t2 = (-B + root) / (2 * A);
    auto at = [&](double t) { return TPoint{RoundPixel(x1 + t * dx), RoundPixel(y1 + t * dy)}; };
    auto onSegment = [](double t) { return t >= 0.0 && t <= 1.0; };
    if (in1 || in2) {
        // From the inside end to the crossing beyond it.
        const TPoint from = in1 ? TPoint{x1, y1} : TPoint{x2, y2};
        // Seen from P1, the line leaves the circle at t2; if P2 is the inside end, it entered at
        // t1. From the centre to a point 200 pixels away with rc = 100, t2 is 0.5.
        const TPoint to = at(in1 ? t2 : t1);
        painter.DrawThickLine(painter.GridPenWidth, from.X, from.Y, to.X, to.Y);
        return;
    }
    // With both ends outside, the segment holds either both crossings or neither. The inclusive
    // range keeps a chord whose ends lie on the circle.
    if (onSegment(t1) && onSegment(t2)) {
        const TPoint a = at(t1);
        const TPoint b = at(t2);
        painter.DrawThickLine(painter.GridPenWidth, a.X, a.Y, b.X, b.Y);
    }
}

void DrawSmithChart(TPlotPainter& painter, double fullScale, bool admittance)
{
    painter.UseGridPen();
    const TChartCircle chart = TChartCircle::Of(painter.PlotRect);
    const int32_t cx = chart.Cx, cy = chart.Cy, rc = chart.Radius;
    // The lower bound keeps the divisions by fs finite for a zero or negative full scale.
    const double fs = std::max(fullScale, 0.001);
    const double s = admittance ? -1.0 : 1.0;
    // The unit circle's radius in pixels: 150 for rc = 300 and a full scale of 2. The point xr,
    // where the chart's circles meet, lies this far from the centre, on the left for admittance.
    const double u = rc / fs;
    const double xr = cx + s * u;
    const int32_t o = SaturateToInt(xr);

    // At a full scale of 1 or less this line touches the chart circle or misses it, and nothing is
    // drawn.
    DrawClippedLine(painter, o, cy - rc, o, cy + rc, cx, cy, rc);

    // Each circle passes through xr, and its opposite edge lies 2 * t * rc from the centre, away
    // from xr. At full scale 1 and rc = 300, t = 0 gives radius 150 with the edge on the centre,
    // and t = 1/2 gives the chart circle itself, which is skipped.
    for (double t : {1.0, 1.0 / 2, 1.0 / 3, 1.0 / 6, 0.0, -1.0 / 6, -1.0 / 3}) {
        const double r = rc * t + u / 2;
        // Leaves out circles too small to be useful, and the negative radii that a large full
        // scale produces for negative t.
        if (rc / 6 > r)
            continue;
        DrawClippedCircle(painter, SaturateToInt(s * r + cx - 2 * t * rc * s), cy, SaturateToInt(r), cx, cy, rc);
        // The same radius on the far side of xr fills the region beyond the unit circle.
        if (fs > 1)
            DrawClippedCircle(painter, SaturateToInt(s * r + xr), cy, SaturateToInt(r), cx, cy, rc);
    }

    // These circles touch the horizontal axis at xr and meet the chart circle at angle theta, from
    // 60 down to -60 degrees. For i = 3 at full scale 1, a is 1 and q is 0.5, so r equals rc.
    for (int i = 1; i <= 5; ++i) {
        const double theta = std::numbers::pi / 2 - i * std::numbers::pi / 6;
        const double a = std::sin(theta) + 1 / fs;
        const double q = a * a / (2 * std::cos(theta));
        double r = (q + std::cos(theta) / 2) * rc;
        if (i == 4) {
            if (fs < 0.3)
                continue;
            if (fs > 2) {
                const double g = fs - 2.92;
                r = (7 / (g * g + 7) + 3) * (rc * 0.1111111);
            }
        } else if (i == 5) {
            if (fs < 0.6)
                continue;
            // From here a fitted curve replaces the radius formula. Both give about 0.281 * rc at
            // 1.45, so the arc does not jump.
            if (fs > 1.45) {
                const double g = fs - 1.45;
                r = (0.228866 / (g * g + 2) + 0.1666666) * rc;
            }
        }
        DrawClippedCircle(painter, o, SaturateToInt(cy - r), SaturateToInt(r), cx, cy, rc);
        DrawClippedCircle(painter, o, SaturateToInt(cy + r), SaturateToInt(r), cx, cy, rc);
    }

    // Shows the unit circle inside the chart and a second circle of the same radius that touches
    // it at xr.
    if (fs > 1) {
        painter.Canvas().Pen.Color = painter.View().GetGridColor();
        const double k = admittance ? -2.0 : 2.0;
        DrawClippedCircle(painter, SaturateToInt(cx + k * u), cy, SaturateToInt(u), cx, cy, rc);
        DrawCircle(painter, cx, cy, SaturateToInt(u));
    }

    painter.Canvas().Pen.Color = painter.View().GetGridColor();
    painter.DrawThickLine(painter.GridPenWidth, cx - rc, cy, cx + rc, cy);
    DrawCircle(painter, cx, cy, rc);
}

void DrawPolarChart(TPlotPainter& painter, double fullScale)
{
    painter.UseGridPen();
    const TChartCircle chart = TChartCircle::Of(painter.PlotRect);
    const int32_t cx = chart.Cx, cy = chart.Cy, rc = chart.Radius;
    const int kind = painter.GridPenWidth;
    int spokes = 4;
    for (int k = 1; k <= 3; ++k, spokes *= 2) {
        // The product is formed in 64 bits. For rc = 200 the rings have radii 50, 100 and 150.
        const int32_t rk = static_cast<int32_t>(static_cast<int64_t>(rc) * k / 4);
        DrawCircle(painter, cx, cy, rk);
        for (int j = 0; j < spokes; ++j) {
            // The half-step offset places new spokes midway between the lines already there: 45
            // degrees first, then 22.5, then 11.25. They start at the current ring, so the centre
            // stays uncluttered.
            const double angle = std::numbers::pi / spokes + j * 2 * std::numbers::pi / spokes;
            const double c = std::cos(angle), sn = std::sin(angle);
            painter.DrawThickLine(kind, SaturateToInt(cx + rk * c), SaturateToInt(cy + rk * sn),
                                  SaturateToInt(cx + rc * c), SaturateToInt(cy + rc * sn));
        }
    }
    painter.DrawThickLine(kind, cx, cy - rc, cx, cy + rc);
    painter.DrawThickLine(kind, cx - rc, cy, cx + rc, cy);
    const int32_t m = SaturateToInt(rc / fullScale);
    // At a full scale of 1 or less the unit circle coincides with the outer circle or lies outside
    // it.
    if (m < rc)
        DrawCircle(painter, cx, cy, m);
    DrawCircle(painter, cx, cy, rc);
}

} // namespace zl
