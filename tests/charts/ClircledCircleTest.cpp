#include "charts/ClircledCircle.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <vector>

namespace zl {
namespace {

constexpr TColor kInk = 0x00ABCDEF; // blue AB, green CD, red EF

// A 24-bit picture filled with a sentinel byte, with its row table.
struct Picture {
    int w, h;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t*> rows;
    Picture(int width, int height) : w(width), h(height), bytes(static_cast<size_t>(3 * width * height), 0x5A)
    {
        for (int y = 0; y < h; ++y)
            rows.push_back(bytes.data() + 3 * w * y);
    }
    bool Set(int x, int y) const
    {
        const uint8_t* p = rows[y] + 3 * x;
        return p[0] == 0xAB && p[1] == 0xCD && p[2] == 0xEF;
    }
    bool Touched(int x, int y) const
    {
        const uint8_t* p = rows[y] + 3 * x;
        return p[0] != 0x5A || p[1] != 0x5A || p[2] != 0x5A;
    }
    std::vector<std::pair<int, int>> Pixels() const
    {
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (Touched(x, y))
                    out.emplace_back(x, y);
        return out;
    }
    bool Near(double x, double y) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int px = static_cast<int>(std::lround(x)) + dx, py = static_cast<int>(std::lround(y)) + dy;
                if (px >= 0 && py >= 0 && px < w && py < h && Set(px, py))
                    return true;
            }
        return false;
    }
};

struct Clip {
    int cx = 100, cy = 100, r = 60;
    bool InDisc(int x, int y) const { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r || InSquare(x, y); }
    // The rounded inner square lets a few corner pixels of small discs in.
    bool InSquare(int x, int y) const
    {
        const int d = static_cast<int>(std::lround(r / std::sqrt(2.0)));
        return std::abs(x - cx) <= d && std::abs(y - cy) <= d;
    }
    bool InBox(int x, int y) const { return std::abs(x - cx) <= r && std::abs(y - cy) <= r; }
};

TrvClircledCircle Make(Picture& p, const Clip& c)
{
    TrvClircledCircle circle(p.rows.data(), c.cx, c.cy, c.r);
    circle.SetColor(kInk);
    return circle;
}

void SetCircle(TrvClircledCircle& c, int x, int y, int r)
{
    c.CircleX = x;
    c.RecalcCircleRect();
    c.CircleY = y;
    c.RecalcCircleRect();
    c.CircleRadius = r;
    c.RecalcCircleRect();
}

TEST(ClircledCircle, EdgeCases)
{
    const Clip clip;
    struct Case {
        const char* name;
        int x, y, r;
        bool outer; // DrawOuterCircle instead of DrawCircle
        size_t minPixels, maxPixels;
    };
    const Case cases[] = {
        {"circle equal to the clip circle", 100, 100, 60, false, 0, 0},
        {"the clip circle itself as outer circle", 100, 100, 60, true, 300, 400},
        {"tangent from outside", 200, 100, 40, false, 0, 1},
        {"tangent from inside, centre inside", 80, 100, 40, false, 200, 260},
        {"circle containing the disc", 100, 100, 200, false, 0, 0},
        {"far away", 5000, -4000, 30, false, 0, 0},
    };
    for (const Case& k : cases) {
        Picture p(220, 220);
        TrvClircledCircle c = Make(p, clip);
        SetCircle(c, k.x, k.y, k.r);
        if (k.outer)
            c.DrawOuterCircle();
        else
            c.DrawCircle();
        const size_t n = p.Pixels().size();
        EXPECT_GE(n, k.minPixels) << k.name;
        EXPECT_LE(n, k.maxPixels) << k.name;
    }

    Picture p(30, 30);
    TrvClircledCircle small(p.rows.data(), 10, 10, 5);
    EXPECT_TRUE(small.IsInside(14, 14)); // the rounded inner square reaches past the circle
    EXPECT_FALSE(small.IsInside(16, 10));
    EXPECT_TRUE(small.IsInside(15, 10));
}

TEST(ClircledCircle, LinesMissingHittingAndOfLengthZero)
{
    const Clip clip;
    {
        Picture p(220, 220);
        TrvClircledCircle c = Make(p, clip);
        c.DrawLine(0, 0, 200, 10); // both ends outside, missing the disc
        c.DrawLine(30, 30, 30, 30); // a point outside
        c.DrawLine(35, 35, 50, 20); // a corner of the box, outside the disc
        EXPECT_TRUE(p.Pixels().empty());
    }
    {
        Picture p(220, 220);
        TrvClircledCircle c = Make(p, clip);
        c.DrawLine(100, 100, 100, 100);
        EXPECT_EQ(p.Pixels().size(), 1u);
    }
    {
        // Both ends outside, crossing: the chord only, end to end.
        Picture p(220, 220);
        TrvClircledCircle c = Make(p, clip);
        c.DrawLine(0, 100, 219, 100);
        const auto px = p.Pixels();
        ASSERT_FALSE(px.empty());
        EXPECT_EQ(px.front(), std::make_pair(40, 100));
        EXPECT_EQ(px.back(), std::make_pair(160, 100));
        EXPECT_EQ(px.size(), 121u);
    }
}

TEST(ClircledCircle, BoxedLinesRunAlongTheBox)
{
    const Clip clip; // box 40..160
    {
        // Wholly left of the box, within its height: a run on the left edge.
        Picture p(220, 220);
        TrvClircledCircle c = Make(p, clip);
        c.DrawBoxedLine(5, 70, 20, 120);
        const auto px = p.Pixels();
        ASSERT_EQ(px.size(), 51u);
        for (auto [x, y] : px) {
            EXPECT_EQ(x, 40);
            EXPECT_TRUE(y >= 70 && y <= 120);
        }
    }
    {
        // A point outside becomes the nearest box pixel.
        Picture p(220, 220);
        TrvClircledCircle c = Make(p, clip);
        c.DrawBoxedLine(200, 10, 200, 10);
        ASSERT_EQ(p.Pixels().size(), 1u);
        EXPECT_TRUE(p.Set(160, 40));
    }
    {
        // From inside to far right: the inside part, then a run down the right edge.
        Picture p(220, 220);
        TrvClircledCircle c = Make(p, clip);
        c.DrawBoxedLine(100, 100, 1000, 150);
        EXPECT_TRUE(p.Set(100, 100));
        EXPECT_TRUE(p.Set(160, 103));
        for (auto [x, y] : p.Pixels())
            EXPECT_TRUE(clip.InBox(x, y));
    }
}

// Seeded circles of every size and place: each pixel drawn lies in the disc
// and within a pixel of the true circle, and every point of the true circle
// well inside the disc has a pixel next to it.
TEST(ClircledCircle, SeededCirclesFollowTheTrueCurveInsideTheDisc)
{
    std::mt19937 rng(2650);
    std::uniform_int_distribution<int> centre(-600, 800), radius(1, 900);
    const Clip clip;
    for (int i = 0; i < 400; ++i) {
        const int x0 = centre(rng), y0 = centre(rng), r = i % 5 == 0 ? radius(rng) / 20 + 1 : radius(rng);
        Picture p(220, 220);
        TrvClircledCircle c = Make(p, clip);
        SetCircle(c, x0, y0, r);
        c.DrawCircle();
        for (auto [x, y] : p.Pixels()) {
            ASSERT_TRUE(clip.InDisc(x, y)) << x0 << "," << y0 << " r " << r << " at " << x << "," << y;
            ASSERT_NEAR(std::hypot(x - x0, y - y0), r, 1.0) << x0 << "," << y0 << " r " << r;
        }
        for (int k = 0; k < 2000; ++k) {
            const double a = k * 2 * M_PI / 2000, x = x0 + r * std::cos(a), y = y0 + r * std::sin(a);
            if (std::hypot(x - clip.cx, y - clip.cy) < clip.r - 1.5) {
                ASSERT_TRUE(p.Near(x, y)) << x0 << "," << y0 << " r " << r << " angle " << a;
            }
        }
    }
}

TEST(ClircledCircle, SeededLinesFollowTheTrueSegmentInsideTheDisc)
{
    std::mt19937 rng(38);
    std::uniform_int_distribution<int> end(-200, 420);
    const Clip clip;
    for (int i = 0; i < 400; ++i) {
        const int x1 = end(rng), y1 = end(rng), x2 = end(rng), y2 = end(rng);
        for (bool boxed : {false, true}) {
            Picture p(220, 220);
            TrvClircledCircle c = Make(p, clip);
            if (boxed)
                c.DrawBoxedLine(x1, y1, x2, y2);
            else
                c.DrawLine(x1, y1, x2, y2);
            const double len = std::hypot(x2 - x1, y2 - y1);
            auto distance = [&](double x, double y) {
                const double t = std::clamp(((x - x1) * (x2 - x1) + (y - y1) * (y2 - y1)) / (len * len), 0.0, 1.0);
                return std::hypot(x - (x1 + t * (x2 - x1)), y - (y1 + t * (y2 - y1)));
            };
            for (auto [x, y] : p.Pixels()) {
                if (boxed) {
                    ASSERT_TRUE(clip.InBox(x, y));
                    continue; // parts outside the box are laid along its edges
                }
                ASSERT_TRUE(clip.InDisc(x, y));
                ASSERT_LE(distance(x, y), 1.0) << x1 << "," << y1 << " " << x2 << "," << y2;
            }
            for (int k = 0; k <= 500; ++k) {
                const double t = k / 500.0, x = x1 + t * (x2 - x1), y = y1 + t * (y2 - y1);
                const bool inside = boxed ? std::abs(x - clip.cx) < clip.r - 1 && std::abs(y - clip.cy) < clip.r - 1
                                          : std::hypot(x - clip.cx, y - clip.cy) < clip.r - 1.5;
                if (inside) {
                    ASSERT_TRUE(p.Near(x, y)) << boxed << " " << x1 << "," << y1 << " " << x2 << "," << y2;
                }
            }
        }
    }
}

// Hostile numbers never write outside the clip box, whatever they draw.
TEST(ClircledCircle, HostileInputWritesNothingOutsideTheClip)
{
    const Clip clip;
    const int big[] = {INT_MIN, INT_MIN + 1, -2000000000, -1000000000, -70000, -1, 0, 1, 100, 70000,
                       1000000000, 2000000000, INT_MAX - 1, INT_MAX};
    Picture p(220, 220);
    TrvClircledCircle c = Make(p, clip);
    std::mt19937 rng(7);
    std::uniform_int_distribution<size_t> pick(0, std::size(big) - 1);
    std::uniform_int_distribution<int> near(-300, 500);
    auto any = [&] { return rng() % 3 == 0 ? near(rng) : big[pick(rng)]; };
    for (int i = 0; i < 3000; ++i) {
        SetCircle(c, any(), any(), i % 4 == 0 ? static_cast<int>(1000000000 + near(rng)) : any());
        c.DrawCircle();
        c.DrawLine(any(), any(), any(), any());
        c.DrawBoxedLine(any(), any(), any(), any());
    }
    // Circles of a billion pixels crossing the view, from all sides.
    for (int k = 0; k < 64; ++k) {
        const double a = k * 2 * M_PI / 64;
        const int r = 1000000000;
        SetCircle(c, static_cast<int>(std::lround(100 + (r + 20) * std::cos(a))),
                  static_cast<int>(std::lround(100 + (r + 20) * std::sin(a))), r);
        c.DrawCircle();
    }
    for (auto [x, y] : p.Pixels())
        ASSERT_TRUE(clip.InBox(x, y)) << x << "," << y;
}

TEST(ClircledCircle, HugeCircleCrossingTheViewDrawsItsChord)
{
    // Centre far above: the visible arc is nearly the horizontal line 20 px below the centre.
    const Clip clip;
    Picture p(220, 220);
    TrvClircledCircle c = Make(p, clip);
    const int r = 1000000000;
    SetCircle(c, 100, 120 - r, r);
    c.DrawCircle();
    for (int x = clip.cx - 50; x <= clip.cx + 50; ++x)
        EXPECT_TRUE(p.Near(x, 120)) << x;
    for (auto [x, y] : p.Pixels())
        EXPECT_TRUE(clip.InDisc(x, y) && std::abs(y - 120) <= 1);
}

} // namespace
} // namespace zl
