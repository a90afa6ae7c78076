#pragma once

#include "model/Complex.h"
#include "traces/KaiserWindow.h"

#include <span>
#include <vector>

namespace zl {

// Gate shapes, by the trace's gating shape index.
enum class GateShape { Minimum = 0, Normal = 1, Wide = 2, Maximum = 3 };

// The time gate: one complex factor per time bin of an n-point transform
// (bin 0 is time 0, bins from n/2 up are negative times). It keeps about the
// fraction `width` of the time range around bin 0 with smooth edges; it is
// the transform of a Kaiser-tapered sinc, normalised to magnitude 1 at bin 0.
// Rebuilt only when n, shape or width change.
class TTimeGate {
public:
    // A shape outside 0..3 is taken as the nearest one. The width is taken
    // within 0..1 (a non-finite width as 0): a gate wider than the whole time
    // range keeps everything, a notch wider than it keeps nothing.
    void BuildGate(int n, int shape, double width);

    TComplex GetKernel(int i) const { return kernel_[i]; }
    std::span<const TComplex> Kernel() const { return kernel_; }
    int Shape() const { return shape_; }
    double Width() const { return width_; }

    // Length of the tapered sinc as a fraction of n, and the beta of its taper.
    static double LengthFactor(int shape);
    static double ShapeBeta(int shape);

private:
    std::vector<TComplex> kernel_;
    int shape_ = 0;
    double width_ = 0.0;
    TKaiserWindow window_;
};

} // namespace zl
