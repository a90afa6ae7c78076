/*
 * Turns stimulus, response and complex values into pixel positions inside a grid rectangle, and
 * places its division lines. Value mappings scale in double and saturate when they narrow to
 * integers, so huge results stop at the integer limits instead of overflowing. No state is kept
 * between calls; a circle is first derived from the rectangle with Of and then maps points with
 * ToPixel.
 */
#include "display/plane/PixelMapping.h"

#include "model/RangeParam.h"
#include "platform/Saturate.h"

#include <algorithm>
#include <cmath>

namespace zl {

int32_t PixelOffset(int32_t origin, double offset)
{
    if (std::isnan(offset))
        return origin;
    return SaturateCast<int32_t>(static_cast<double>(origin) + std::trunc(offset));
}

int32_t DivisionLineY(const TRect& plot, int index, int divisions)
{
    if (divisions == 0)
        return plot.Top;
    // Multiplying in 64 bits before dividing keeps rounding errors from adding up: a height of 100
    // in 3 divisions gives offsets 0, 33, 66 and 100.
    return static_cast<int32_t>(static_cast<int64_t>(index) * (plot.Bottom - plot.Top) / divisions + plot.Top);
}

bool TStimulusAxis::IsMapped() const
{
    return SweepMode == kSweepLin || SweepMode == kSweepLog || SweepMode == kSweepSegm || SweepMode == kSweepPow;
}

int32_t TStimulusAxis::ToX(const TRect& plot, double x) const
{
    const int32_t L = plot.Left;
    const int32_t R = plot.Right;
    if (!IsMapped())
        return L;
    if (x <= First)
        return L;
    // A NaN stimulus fails both comparisons and ends at the left edge, because PixelOffset ignores
    // a NaN offset.
    if (x > Last)
        return R;
    double k = 0.0;
    double position = 0.0;
    if (SweepMode == kSweepLog) {
        if (First == 0.0 || NearlyEqual(First, Last))
            return L;
        k = (R - L) / std::log10(Last / First);
        position = std::log10(x / First) * k;
    } else {
        if (Last - First == 0.0)
            return L;
        k = (R - L) / (Last - First);
        position = (x - First) * k;
    }
    return PixelOffset(L, position + 0.5);
}

int32_t TValueAxis::ToYUnclamped(const TRect& plot, int dataPenWidth, double value) const
{
    // With Top 10, Full 100, height 404 and pen 4, k is 4; the value -15 lands 100 + 1 pixels
    // below plot.Top.
    const double k = Full == 0.0 ? 0.0 : (plot.Bottom - plot.Top - dataPenWidth) / Full;
    const double y = std::trunc((Top - value) * k + 0.5) + dataPenWidth / 4 + static_cast<double>(plot.Top);
    return SaturateCast<int32_t>(y);
}

int32_t TValueAxis::ToY(const TRect& plot, int dataPenWidth, double value) const
{
    return std::clamp(ToYUnclamped(plot, dataPenWidth, value), plot.Top - 1, plot.Bottom + 1);
}

TChartCircle TChartCircle::Of(const TRect& plot)
{
    TChartCircle c;
    c.Radius = std::min(plot.Bottom - plot.Top, plot.Right - plot.Left) / 2;
    c.Cx = plot.Left + (plot.Right - plot.Left) / 2;
    c.Cy = plot.Top + (plot.Bottom - plot.Top) / 2;
    return c;
}

TPoint TChartCircle::ToPixel(const TComplex& value, double full) const
{
    auto axis = [&](double part) { return std::clamp(SaturateToInt(part / full * Radius), -Radius, Radius); };
    return {Cx + axis(value.real()), Cy - axis(value.imag())};
}

} // namespace zl
