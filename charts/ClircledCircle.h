#pragma once

#include "platform/Color.h"

#include <cstdint>

namespace zl {

// Draws one-pixel circles, arcs and segments straight into the rows of a
// 24-bit picture (blue, green, red per pixel), confined to a clip circle.
// Large, mostly invisible circles cost only their visible arc. Every pixel
// written lies in the clip disc, or for DrawBoxedLine in the clip box, for
// any int input; the caller keeps the clip box inside the picture.
class TrvClircledCircle {
public:
    TrvClircledCircle(uint8_t* const* rows, int cx, int cy, int r);

    void SetColor(TColor color);

    // The circle drawn next; RecalcCircleRect after changing it.
    int CircleX = 0;
    int CircleY = 0;
    int CircleRadius = 0;
    void RecalcCircleRect();

    bool IsInside(int64_t x, int64_t y) const;
    void DrawCircle();
    void DrawOuterCircle();
    void DrawLine(int x1, int y1, int x2, int y2);
    void DrawBoxedLine(int x1, int y1, int x2, int y2);
    // Unchecked: the caller keeps (x, y) inside the picture.
    void PlotPixel(int64_t x, int64_t y)
    {
        uint8_t* p = rows_[y] + 3 * x;
        p[0] = blue_;
        p[1] = green_;
        p[2] = red_;
    }

    int ClipLeft() const { return static_cast<int>(clipLeft_); }
    int ClipTop() const { return static_cast<int>(clipTop_); }
    int ClipRight() const { return static_cast<int>(clipRight_); }
    int ClipBottom() const { return static_cast<int>(clipBottom_); }

private:
    struct Pt {
        int64_t x, y;
        bool operator==(const Pt&) const = default;
    };
    struct Seg {
        int64_t x1, y1, x2, y2;
    };
    struct Region; // a clip box or one of its side bands

    void PlotOctants(int64_t x, int64_t y, bool clipped);
    void DrawWholeCircle(bool clipped);
    void DrawArc(Pt p1, Pt p2, int64_t maxSteps);
    void ArcLengths(Pt p1, Pt p2, int64_t& horizontal, int64_t& vertical) const;
    void Bresenham(Pt a, Pt b, bool boxed);
    bool Clip(const Region& region, const Seg& line, Seg& s) const;

    uint8_t* const* rows_;
    int64_t cx_, cy_, r_;
    int64_t clipLeft_, clipTop_, clipRight_, clipBottom_;
    int64_t innerLeft_, innerTop_, innerRight_, innerBottom_;
    int64_t x0_ = 0, y0_ = 0, r0_ = 0;
    int64_t boxLeft_ = 0, boxTop_ = 0, boxRight_ = 0, boxBottom_ = 0;
    uint8_t blue_ = 0, green_ = 0, red_ = 0;
};

} // namespace zl
