/*
 * Builds the gate as a tapered sinc in one domain and transforms it into factors for the other.
 * The kernel is cached by size, shape and width after these are clamped, so equal effective
 * settings cost nothing.
 */
#include "traces/TimeGate.h"

#include "traces/Fft.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zl {
namespace {

struct ShapeParams {
    double lengthFactor;
    double beta;
};

constexpr ShapeParams kShapes[] = {{1.0, 4.3}, {0.75, 6.53}, {0.375, 5.32}, {0.1875, 6.75}};

int ClampShape(int shape) { return std::clamp(shape, 0, 3); }

double Sinc(double t) { return t == 0.0 ? 1.0 : std::sin(t) / t; }

} // namespace

double TTimeGate::LengthFactor(int shape) { return kShapes[ClampShape(shape)].lengthFactor; }

double TTimeGate::ShapeBeta(int shape) { return kShapes[ClampShape(shape)].beta; }

void TTimeGate::BuildGate(int n, int shape, double width)
{
    n = std::max(n, 0);
    shape = ClampShape(shape);
    width = std::isfinite(width) ? std::clamp(width, 0.0, 1.0) : 0.0;
    // Any other width is a gate of its own: a trace is what its settings
    // give, whatever gate was built before.
    if (static_cast<int>(kernel_.size()) == n && shape == shape_ && width == width_)
        return;
    kernel_.assign(n, TComplex());
    shape_ = shape;
    width_ = width;

    int m = static_cast<int>(n * kShapes[shape].lengthFactor);
    // An even m centres the sinc at m / 2: n = 400 with shape 1 gives m = 300 and e from -150 to
    // 149.
    m -= m % 2;
    window_.BuildWindow(m, kShapes[shape].beta);
    for (int i = 0; i < m; ++i) {
        const int e = i - m / 2;
        const double v = width * Sinc(std::numbers::pi * width * e) * window_.GetCoefficient(i);
        // Negative offsets wrap to the end, so -1 lands at n - 1.
        kernel_[e >= 0 ? e : e + n] = TComplex(v, 0.0);
    }
    ChirpZTransform(kernel_, true);
    if (n == 0)
        return;
    const double g = std::abs(kernel_[0]);
    // Width 0 makes every entry zero; the kernel then stays zero instead of being divided by zero.
    if (g == 0.0)
        return;
    for (TComplex& k : kernel_)
        k /= g;
}

} // namespace zl
