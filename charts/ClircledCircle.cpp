/*
 * Draws lines, arcs and circles pixel by pixel inside a fixed clip circle, in 64-bit integers with
 * long double or 128-bit steps where products grow large. DrawCircle works on the copies made by
 * RecalcCircleRect, sorts out circles that miss the disc or lie within it, and otherwise finds the
 * two rim crossings. A short arc between them goes to DrawArc; a longer one is drawn as a whole
 * circle with a test per pixel. DrawLine cuts a segment to the disc, DrawBoxedLine to the
 * surrounding square, and both pass the result to Bresenham.
 */
#include "charts/ClircledCircle.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace zl {

namespace {

using Wide = long double;

// Rounds half away from zero; huge and NaN values saturate (NaN to 0) so
// that no conversion is undefined.
int64_t Nearest(Wide v)
{
    if (std::isnan(v))
        return 0;
    constexpr Wide limit = 4e18L;
    if (v >= limit)
        return static_cast<int64_t>(limit);
    if (v <= -limit)
        return -static_cast<int64_t>(limit);
    return static_cast<int64_t>(v >= 0 ? v + 0.5L : v - 0.5L);
}

// Saturates at 2^62 rather than at the type's limit, which leaves headroom for the increments that
// the arc walk adds to this decision value.
int64_t ClampToInt64(__int128 v)
{
    constexpr __int128 limit = static_cast<__int128>(1) << 62;
    return static_cast<int64_t>(std::clamp(v, -limit, limit));
}

// Sorts a point relative to the circle's centre into its octant and
// rewrites it into first-octant form (x <= y).
int OctantOf(int64_t dx, int64_t dy, int64_t& x, int64_t& y)
{
    // Screen y grows downward, so dy < 0 is above the centre. Odd octants lie nearer the vertical
    // axis, even ones nearer the horizontal axis or on the diagonal; DrawArc depends on that
    // parity. (3, -4) gives octant 1 and (4, -3) octant 2, both as (3, 4).
    if (dx >= 0 && dy < 0) {
        if (dx < -dy) { x = dx; y = -dy; return 1; }
        x = -dy; y = dx; return 2;
    }
    if (dx > 0 && dy >= 0) {
        if (dx < dy) { x = dx; y = dy; return 3; }
        x = dy; y = dx; return 4;
    }
    if (dx <= 0 && dy > 0) {
        if (-dx < dy) { x = -dx; y = dy; return 5; }
        x = dy; y = -dx; return 6;
    }
    if (dx < 0 && dy <= 0) {
        if (-dx < -dy) { x = -dx; y = -dy; return 7; }
        x = -dy; y = -dx; return 8;
    }
    x = dx;
    y = dy;
    return 0;
}

} // namespace

struct TrvClircledCircle::Region {
    Wide xmin, xmax, ymin, ymax; // infinite where the region is open
};

TrvClircledCircle::TrvClircledCircle(uint8_t* const* rows, int cx, int cy, int r)
    : rows_(rows), cx_(cx), cy_(cy), r_(r)
{
    clipLeft_ = cx_ - r_;
    clipTop_ = cy_ - r_;
    clipRight_ = cx_ + r_;
    clipBottom_ = cy_ + r_;
    // Half the side of the square inscribed in the clip circle, r divided by the square root of 2:
    // 7 for r = 10. IsInside accepts that square without squaring anything, and DrawCircle uses it
    // to recognise circles that need no crossings.
    const int64_t d = Nearest(static_cast<Wide>(r) / std::sqrt(2.0L));
    innerLeft_ = cx_ - d;
    innerTop_ = cy_ - d;
    innerRight_ = cx_ + d;
    innerBottom_ = cy_ + d;
}

void TrvClircledCircle::SetColor(TColor color)
{
    blue_ = static_cast<uint8_t>(color >> 16);
    green_ = static_cast<uint8_t>(color >> 8);
    red_ = static_cast<uint8_t>(color);
}

void TrvClircledCircle::RecalcCircleRect()
{
    // Drawing reads these copies, so a changed CircleX, CircleY or CircleRadius has no effect
    // until this runs. They are 64-bit, which keeps centre plus radius from overflowing for large
    // int inputs.
    x0_ = CircleX;
    y0_ = CircleY;
    r0_ = CircleRadius;
    boxLeft_ = x0_ - r0_;
    boxTop_ = y0_ - r0_;
    boxRight_ = x0_ + r0_;
    boxBottom_ = y0_ + r0_;
}

bool TrvClircledCircle::IsInside(int64_t x, int64_t y) const
{
    // Rejecting points beyond the box first also bounds dx and dy by the radius, so the squares
    // below fit into 64 bits. With a negative radius the box is inverted and no point passes.
    if (x < clipLeft_ || x > clipRight_ || y < clipTop_ || y > clipBottom_)
        return false;
    if (x >= innerLeft_ && x <= innerRight_ && y >= innerTop_ && y <= innerBottom_)
        return true;
    const int64_t dx = x - cx_, dy = y - cy_;
    return dx * dx + dy * dy - r_ * r_ <= 0;
}

// Mirrors one first-octant offset around the centre. The unclipped form is for the rim, whose
// rounded pixels may lie slightly beyond the radius and would fail IsInside.
void TrvClircledCircle::PlotOctants(int64_t x, int64_t y, bool clipped)
{
    auto put = [&](int64_t px, int64_t py) {
        if (!clipped || IsInside(px, py))
            PlotPixel(px, py);
    };
    // A diagonal step can carry the walk from (y - 1, y) to (y, y - 1), the mirror image of the
    // pixel just plotted.
    if (x > y)
        return;
    if (x == 0) {
        put(x0_, y0_ + y);
        put(x0_, y0_ - y);
        put(x0_ + y, y0_);
        put(x0_ - y, y0_);
        return;
    }
    put(x0_ + x, y0_ + y);
    put(x0_ - x, y0_ + y);
    put(x0_ + x, y0_ - y);
    put(x0_ - x, y0_ - y);
    if (x < y) {
        put(x0_ + y, y0_ + x);
        put(x0_ - y, y0_ + x);
        put(x0_ + y, y0_ - x);
        put(x0_ - y, y0_ - x);
    }
}

void TrvClircledCircle::DrawWholeCircle(bool clipped)
{
    // Midpoint walk from the top of the circle to the diagonal; y steps inward when e is not
    // negative. For radius 5, e starts at -4 and the walk yields (1, 5), (2, 5) and (3, 4), then
    // stops past the diagonal.
    int64_t x = 0, y = r0_, e = 1 - r0_;
    PlotOctants(x, y, clipped);
    while (x < y) {
        ++x;
        if (e >= 0) {
            --y;
            e += 2 * (x - y) + 1;
        } else {
            e += 2 * x + 1;
        }
        PlotOctants(x, y, clipped);
    }
}

void TrvClircledCircle::DrawOuterCircle()
{
    // DrawWholeCircle reads these members, so the rim borrows them and the current circle is put
    // back afterwards. The bounding box can stay, as that walk does not use it.
    const int64_t sx = x0_, sy = y0_, sr = r0_;
    x0_ = cx_;
    y0_ = cy_;
    r0_ = r_;
    DrawWholeCircle(false);
    x0_ = sx;
    y0_ = sy;
    r0_ = sr;
}

// Measures the horizontal and vertical travel of the arc that runs counter-clockwise on screen
// from p1 to p2, including turns at the extremes. With radius 10 around the origin, (6, -8) to
// (-6, -8) gives 12 across and 4 vertically, 2 up and 2 down. Equal ends mean the full circle.
void TrvClircledCircle::ArcLengths(Pt p1, Pt p2, int64_t& horizontal, int64_t& vertical) const
{
    const int64_t r = r0_;
    if (p1 == p2) {
        horizontal = vertical = 4 * r;
        return;
    }
    const int64_t x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
    if (y1 < y0_) {
        if (y2 < y0_)
            horizontal = x1 >= x2 ? x1 - x2 : 4 * r - (x2 - x1);
        else
            horizontal = (x1 - (x0_ - r)) + (x2 - (x0_ - r));
    } else if (y2 > y0_) {
        horizontal = x2 >= x1 ? x2 - x1 : 4 * r - (x1 - x2);
    } else {
        horizontal = (x0_ + r - x1) + (x0_ + r - x2);
    }
    if (x1 < x0_) {
        if (x2 < x0_)
            vertical = y2 >= y1 ? y2 - y1 : 4 * r - (y1 - y2);
        else
            vertical = (y0_ + r - y1) + (y0_ + r - y2);
    } else if (x2 > x0_) {
        vertical = y1 >= y2 ? y1 - y2 : 4 * r - (y2 - y1);
    } else {
        vertical = y1 + y2 - 2 * (y0_ - r);
    }
}

// Walks the first-octant stretch that the arc covers and relies on clipping: a mirrored pixel that
// falls inside the disc belongs to the same circle, so it may be drawn too. DrawCircle passes arcs
// with less than half a radius of travel either way, which cross one octant border at most.
void TrvClircledCircle::DrawArc(Pt p1, Pt p2, int64_t maxSteps)
{
    int64_t ax, ay, bx, by;
    const int o1 = OctantOf(p1.x - x0_, p1.y - y0_, ax, ay);
    const int o2 = OctantOf(p2.x - x0_, p2.y - y0_, bx, by);
    const int64_t r = r0_;
    // The decision value of the next midpoint, (x + 1, y - 1/2), as the
    // whole circle's 1 - r is for (0, r); taken at (x, y - 1/2) instead, the
    // arc would drift outward by up to a pixel near the diagonal.
    auto startAt = [&](int64_t x, int64_t y) {
        const __int128 e = static_cast<__int128>(x + 1) * (x + 1) + static_cast<__int128>(y) * y - y -
                           static_cast<__int128>(r) * r;
        return ClampToInt64(e);
    };
    int64_t x, y, e, endX = 0, endY = 0;
    bool toEnd = true;
    if (o1 == o2) {
        if (bx < ax) {
            std::swap(ax, bx);
            std::swap(ay, by);
        }
        x = ax;
        y = ay;
        e = startAt(x, y);
        endX = bx;
        endY = by;
    } else if (o1 % 2 == o2 % 2) {
        // Equal parity in different octants means that the arc passes over an axis, as between
        // octants 1 and 7, so the walk starts on the axis at (0, r) and runs to the end with the
        // larger x.
        endX = ax > bx ? ax : bx;
        endY = ax > bx ? ay : by;
        x = 0;
        y = r;
        e = 1 - r;
    } else {
        // Different parity means that the arc passes over a diagonal. Starting from the smaller x
        // covers both sides, and x < y stops the walk at the diagonal.
        x = ax < bx ? ax : bx;
        y = ax < bx ? ay : by;
        e = startAt(x, y);
        toEnd = false;
    }
    PlotOctants(x, y, true);
    // The walk is as long as the arc's travel; the bound only guards
    // against end points that rounding put on the wrong side.
    for (int64_t n = 0; n < maxSteps && x < y && (!toEnd || x < endX || y > endY); ++n) {
        ++x;
        if (e >= 0) {
            --y;
            e += 2 * (x - y) + 1;
        } else {
            e += 2 * x + 1;
        }
        PlotOctants(x, y, true);
    }
}

void TrvClircledCircle::DrawCircle()
{
    if (r0_ < 0)
        return;
    // The rim is DrawOuterCircle's work, and two equal circles have no distinct crossings.
    if (x0_ == cx_ && y0_ == cy_ && r0_ == r_)
        return;
    if (boxLeft_ > clipRight_ || clipLeft_ > boxRight_ || boxTop_ > clipBottom_ || clipTop_ > boxBottom_)
        return;
    if (boxLeft_ >= innerLeft_ && boxRight_ <= innerRight_ && boxTop_ >= innerTop_ && boxBottom_ <= innerBottom_) {
        DrawWholeCircle(true);
        return;
    }

    // The crossings, on the circle whose centre lies further left, by the
    // half-angle parameter t of that circle.
    const bool baseIsClip = cx_ < x0_;
    const Wide bx = static_cast<Wide>(baseIsClip ? cx_ : x0_), by = static_cast<Wide>(baseIsClip ? cy_ : y0_);
    const Wide rho = static_cast<Wide>(baseIsClip ? r_ : r0_), rhoO = static_cast<Wide>(baseIsClip ? r0_ : r_);
    const Wide dx = bx - static_cast<Wide>(baseIsClip ? x0_ : cx_);
    const Wide dy = by - static_cast<Wide>(baseIsClip ? y0_ : cy_);
    // A point of the base circle is its centre plus rho times ((1 - t²) / (1 + t²), 2t / (1 +
    // t²)); putting it on the other circle gives a t² + b t + c = 0. For a disc of radius 100 at
    // the origin and a circle of radius 100 at (100, 0), t is ±0.577 and the crossings are (50,
    // -87) and (50, 87).
    const Wide k = dx * dx + dy * dy + rho * rho - rhoO * rhoO;
    const Wide a = k - 2 * rho * dx, b = 4 * rho * dy, c = k + 2 * rho * dx;
    const Wide d = b * b - 4 * a * c;
    // Without two crossings the circle is drawn if its centre is in the disc and it is the smaller
    // one. Radius 50 at (50, 0) in a disc of radius 100 at the origin touches the rim: d is 0 and
    // the circle is drawn whole.
    if (!(d > 0) || a == 0) {
        if (dx * dx + dy * dy <= static_cast<Wide>(r_) * r_ && r0_ < r_)
            DrawWholeCircle(true);
        return;
    }
    // Crossings lie on the clip circle; the clamp keeps rounding noise of
    // far circles from growing the arithmetic below.
    auto at = [&](Wide t) {
        const Wide q = 1 + t * t;
        Pt p{Nearest(bx + rho * (1 - t * t) / q), Nearest(by + 2 * rho * t / q)};
        p.x = std::clamp(p.x, clipLeft_ - 2, clipRight_ + 2);
        p.y = std::clamp(p.y, clipTop_ - 2, clipBottom_ + 2);
        return p;
    };
    const Wide root = std::sqrt(d);
    Pt p1 = at((-b - root) / (2 * a));
    Pt p2 = at((-b + root) / (2 * a));
    if (p1 == p2 && !IsInside(x0_, y0_))
        return;

    // The larger separation decides, as the smaller one may be zero or rounding noise. ArcLengths
    // measures counter-clockwise from p1 to p2, so the order of the two selects the arc.
    if (std::abs(p1.y - p2.y) < std::abs(p1.x - p2.x)) {
        if ((y0_ < cy_ && p2.x < p1.x) || (cy_ < y0_ && p1.x < p2.x))
            std::swap(p1, p2);
    } else if ((x0_ < cx_ && p1.y < p2.y) || (cx_ < x0_ && p2.y < p1.y)) {
        std::swap(p1, p2);
    }

    // The rule above takes the arc that faces the clip centre, which is
    // the outside one for a circle that pokes out of the disc from within
    // (a resistance circle touching the rim): the arc's middle decides.
    if (!(p1 == p2)) {
        // y is negated to make angles grow counter-clockwise on screen, the direction ArcLengths
        // uses. A negative span wraps by a full turn, so mid is halfway along the arc from p1 to
        // p2.
        const Wide a1 = std::atan2(static_cast<Wide>(y0_ - p1.y), static_cast<Wide>(p1.x - x0_));
        Wide span = std::atan2(static_cast<Wide>(y0_ - p2.y), static_cast<Wide>(p2.x - x0_)) - a1;
        if (span < 0)
            span += 2 * std::numbers::pi_v<Wide>;
        const Wide mid = a1 + span / 2;
        const Wide mx = static_cast<Wide>(x0_ - cx_) + r0_ * std::cos(mid);
        const Wide my = static_cast<Wide>(y0_ - cy_) - r0_ * std::sin(mid);
        if (mx * mx + my * my > static_cast<Wide>(r_) * r_)
            std::swap(p1, p2);
    }

    int64_t h, v;
    ArcLengths(p1, p2, h, v);
    if (std::max(h, v) < r0_ / 2) {
        DrawArc(p1, p2, 2 * std::max(h, v) + 16);
        return;
    }
    // A circle far larger than the view shows only a short arc: a long one
    // means rounding turned the orientation, so the other way round is tried
    // instead of walking a billion pixels.
    if (r0_ > 8 * r_ + 16) {
        ArcLengths(p2, p1, h, v);
        if (std::max(h, v) < r0_ / 2)
            DrawArc(p2, p1, 2 * std::max(h, v) + 16);
        return;
    }
    DrawWholeCircle(true);
}

// Plots both ends and steps along the longer axis. From (0, 0) to (5, 2), err starts at -5 and y
// steps at x = 2 and x = 4. In boxed mode the ends are clamped to the box, while other pixels
// beyond it are dropped.
void TrvClircledCircle::Bresenham(Pt a, Pt b, bool boxed)
{
    auto plot = [&](int64_t x, int64_t y, bool end) {
        if (boxed) {
            if (end) {
                x = std::clamp(x, clipLeft_, clipRight_);
                y = std::clamp(y, clipTop_, clipBottom_);
            } else if (x < clipLeft_ || x > clipRight_ || y < clipTop_ || y > clipBottom_) {
                return;
            }
            PlotPixel(x, y);
        } else if (IsInside(x, y)) {
            PlotPixel(x, y);
        }
    };
    const int64_t dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    const int64_t sx = b.x >= a.x ? 1 : -1, sy = b.y >= a.y ? 1 : -1;
    int64_t x = a.x, y = a.y;
    plot(x, y, true);
    if (dy < dx) {
        int64_t err = -dx;
        while (x != b.x) {
            err += 2 * dy;
            if (err >= 0) {
                y += sy;
                err -= 2 * dx;
            }
            x += sx;
            plot(x, y, x == b.x);
        }
    } else {
        int64_t err = -dy;
        while (y != b.y) {
            err += 2 * dx;
            if (err >= 0) {
                x += sx;
                err -= 2 * dy;
            }
            y += sy;
            plot(x, y, y == b.y);
        }
    }
}

void TrvClircledCircle::DrawLine(int x1, int y1, int x2, int y2)
{
    Pt p1{x1, y1}, p2{x2, y2};
    if (p1 == p2) {
        if (IsInside(p1.x, p1.y))
            PlotPixel(p1.x, p1.y);
        return;
    }
    const bool in1 = IsInside(p1.x, p1.y), in2 = IsInside(p2.x, p2.y);
    // The disc is convex, so a segment with both ends inside needs no cutting.
    if (!(in1 && in2)) {
        const Wide cx = static_cast<Wide>(cx_), cy = static_cast<Wide>(cy_), r = static_cast<Wide>(r_);
        Pt q1, q2;
        const bool vertical = x1 == x2;
        if (vertical) {
            const Wide ex = static_cast<Wide>(x1) - cx;
            const Wide d = 4 * (r * r - ex * ex);
            if (!(d > 0))
                return;
            const Wide root = std::sqrt(d);
            q1 = {x1, Nearest((2 * cy - root) / 2)};
            q2 = {x1, Nearest((2 * cy + root) / 2)};
        } else {
            const Wide wx1 = x1, wy1 = y1, wx2 = x2, wy2 = y2;
            const Wide k = (wy2 - wy1) / (wx2 - wx1), b = (wx2 * wy1 - wx1 * wy2) / (wx2 - wx1);
            const Wide a = 1 + k * k, bb = 2 * (k * (b - cy) - cx), c = cx * cx + (b - cy) * (b - cy) - r * r;
            const Wide d = bb * bb - 4 * a * c;
            if (!(d > 0))
                return;
            const Wide root = std::sqrt(d);
            const Wide xm = (-bb - root) / (2 * a), xp = (root - bb) / (2 * a);
            q1 = {Nearest(xm), Nearest(b + k * xm)};
            q2 = {Nearest(xp), Nearest(b + k * xp)};
        }
        for (Pt* q : {&q1, &q2}) {
            q->x = std::clamp(q->x, clipLeft_ - 2, clipRight_ + 2);
            q->y = std::clamp(q->y, clipTop_ - 2, clipBottom_ + 2);
        }
        // Judges by x, unless the crossing was rounded onto the column of an end, where x cannot
        // decide and y takes over.
        auto between = [&](Pt q) {
            if (vertical || q.x == p1.x || q.x == p2.x)
                return p1.y <= p2.y ? p1.y <= q.y && q.y <= p2.y : p2.y <= q.y && q.y <= p1.y;
            return (p1.x < q.x && q.x < p2.x) || (p2.x < q.x && q.x < p1.x);
        };
        if (in1) {
            // From (0, 0) to (20, 0) in a disc of radius 10 around the origin, the crossings are
            // at x = -10 and x = 10; the second lies on the segment and replaces p2.
            p2 = between(q1) ? q1 : q2;
        } else if (in2) {
            p1 = between(q1) ? q1 : q2;
        } else {
            if (!(between(q1) && between(q2)))
                return;
            p1 = q1;
            p2 = q2;
        }
    }
    Bresenham(p1, p2, false);
}

// Expects ends sorted by x, and by y on a vertical line, as DrawBoxedLine leaves them. The x
// bounds are cut first, and the y bounds then work on the shortened segment. s may be altered even
// when the result is false.
bool TrvClircledCircle::Clip(const Region& g, const Seg& line, Seg& s) const
{
    constexpr Wide eps = 1e-6L;
    s = line;
    auto upperIsFirst = [&] { return s.y1 < s.y2; }; // the second end on a tie
    {
        const Wide top = std::min(s.y1, s.y2), bottom = std::max(s.y1, s.y2);
        if (s.x2 < g.xmin || g.xmax < s.x1 || bottom < g.ymin || g.ymax < top)
            return false;
    }
    if (s.x1 == s.x2) {
        if (std::isfinite(g.ymin) && s.y1 <= g.ymin && g.ymin <= s.y2)
            s.y1 = static_cast<int64_t>(g.ymin);
        if (std::isfinite(g.ymax) && s.y1 <= g.ymax && g.ymax <= s.y2)
            s.y2 = static_cast<int64_t>(g.ymax);
    } else {
        const Wide lx1 = line.x1, ly1 = line.y1, lx2 = line.x2, ly2 = line.y2;
        const Wide k = (ly2 - ly1) / (lx2 - lx1), b = (lx2 * ly1 - lx1 * ly2) / (lx2 - lx1);
        auto crossX = [&](Wide bound, bool first) {
            if (!std::isfinite(bound) || !(s.x1 <= bound && bound <= s.x2))
                return;
            const Wide y = k * bound + b;
            if (y > g.ymin - eps && y < g.ymax + eps) {
                (first ? s.x1 : s.x2) = static_cast<int64_t>(bound);
                (first ? s.y1 : s.y2) = Nearest(y);
            }
        };
        crossX(g.xmin, true);
        crossX(g.xmax, false);
        // A horizontal line has k = 0, by which crossY would divide.
        if (line.y1 != line.y2) {
            auto crossY = [&](Wide bound, bool upper) {
                const Wide top = std::min(s.y1, s.y2), bottom = std::max(s.y1, s.y2);
                if (!std::isfinite(bound) || !(top <= bound && bound <= bottom))
                    return;
                const Wide x = (bound - b) / k;
                if (x > g.xmin - eps && x < g.xmax + eps) {
                    const bool first = upper == upperIsFirst();
                    (first ? s.x1 : s.x2) = Nearest(x);
                    (first ? s.y1 : s.y2) = static_cast<int64_t>(bound);
                }
            };
            crossY(g.ymin, true);
            crossY(g.ymax, false);
        }
    }
    auto outside = [&](int64_t x, int64_t y) { return x < g.xmin || x > g.xmax || y < g.ymin || y > g.ymax; };
    return !outside(s.x1, s.y1) && !outside(s.x2, s.y2);
}

// Pieces that leave the box across one side are flattened onto that edge. In a box from 0 to 100,
// the line (-50, 20) to (50, 60) gives a slanted piece from (0, 40) to (50, 60) and a run along
// the left edge from y = 20 to 40. Pieces beyond a corner are not drawn.
void TrvClircledCircle::DrawBoxedLine(int x1, int y1, int x2, int y2)
{
    const int64_t l = clipLeft_, t = clipTop_, rt = clipRight_, bt = clipBottom_;
    if (x1 == x2 && y1 == y2) {
        PlotPixel(std::clamp<int64_t>(x1, l, rt), std::clamp<int64_t>(y1, t, bt));
        return;
    }
    Seg line{x1, y1, x2, y2};
    if (line.x1 > line.x2 || (line.x1 == line.x2 && line.y1 > line.y2)) {
        std::swap(line.x1, line.x2);
        std::swap(line.y1, line.y2);
    }
    constexpr Wide inf = std::numeric_limits<Wide>::infinity();
    const Wide L = static_cast<Wide>(l), T = static_cast<Wide>(t), R = static_cast<Wide>(rt), B = static_cast<Wide>(bt);
    Seg s;
    if (Clip({L, R, T, B}, line, s))
        Bresenham({s.x1, s.y1}, {s.x2, s.y2}, true);
    auto runY = [&](int64_t x) {
        for (int64_t y = std::max(std::min(s.y1, s.y2), t), e = std::min(std::max(s.y1, s.y2), bt); y <= e; ++y)
            PlotPixel(x, y);
    };
    auto runX = [&](int64_t y) {
        for (int64_t x = std::max(s.x1, l), e = std::min(s.x2, rt); x <= e; ++x)
            PlotPixel(x, y);
    };
    if (Clip({-inf, L, T, B}, line, s))
        runY(l);
    if (Clip({L, R, -inf, T}, line, s))
        runX(t);
    if (Clip({R, inf, T, B}, line, s))
        runY(rt);
    if (Clip({L, R, B, inf}, line, s))
        runX(bt);
}

} // namespace zl
