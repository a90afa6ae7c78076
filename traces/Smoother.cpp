/*
 * Smooths a trace with a symmetric window whose weights depend only on the distance from the
 * centre. Prepare sets the half width and the weights that Smooth then reads.
 */
#include "traces/Smoother.h"

#include "platform/Saturate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zl {

int TSmoother::HalfWidth(size_t n, double aperture)
{
    // 201 points at 5 percent give 5.025 + 0.5, so h is 5.
    const double h = std::floor(static_cast<double>(n) * aperture / 200.0 + 0.5);
    return std::clamp(SaturateToInt(h), 0, SaturateToInt(static_cast<double>(n)));
}

void TSmoother::Prepare(size_t n, double aperture)
{
    if (n == points_ && aperture == aperture_)
        return;
    points_ = n;
    aperture_ = aperture;
    halfWidth_ = HalfWidth(n, aperture);
    weights_.resize(static_cast<size_t>(halfWidth_) + 1);
    // Dividing by h + 1 keeps the outermost weight above zero: h = 1 gives 1 and 0.5.
    for (int k = 0; k <= halfWidth_; ++k)
        weights_[static_cast<size_t>(k)] = (std::cos(k * std::numbers::pi / (halfWidth_ + 1)) + 1.0) / 2.0;
}

TComplex TSmoother::Smooth(std::span<const TComplex> formatted, size_t i) const
{
    const size_t h = static_cast<size_t>(halfWidth_);
    // The indexes are unsigned, so i - h would wrap near the start.
    const size_t first = i > h ? i - h : 0;
    const size_t last = std::min(i + h, formatted.size() - 1);
    double re = 0.0;
    double im = 0.0;
    double sum = 0.0;
    for (size_t j = first; j <= last; ++j) {
        const TComplex& v = formatted[j];
        if (IsZero(v))
            continue;
        const double w = weights_[j > i ? j - i : i - j];
        re += w * v.real();
        im += w * v.imag();
        sum += w;
    }
    if (IsZero(sum))
        return formatted[i];
    return {re / sum, im / sum};
}

} // namespace zl
