#pragma once

#include "model/Complex.h"

#include <span>
#include <vector>

namespace zl {

// The smoothing of a trace: every formatted value averaged with its
// neighbours up to h points away, weighted by the raised cosine
// (cos(k pi / (h + 1)) + 1) / 2. Zero values (no data yet, or a result
// forced to 0) take no part; the ends average only the neighbours that
// exist. The weights are built once per point count and aperture.
class TSmoother {
public:
    // h for n points at `aperture` percent of the points: n * aperture / 200
    // rounded, halves up; never above n.
    static int HalfWidth(size_t n, double aperture);

    // Builds the weights unless they are built for n and aperture already.
    void Prepare(size_t n, double aperture);
    int HalfWidth() const { return halfWidth_; }

    // Entry i averaged over its neighbours; entry i itself when none count.
    TComplex Smooth(std::span<const TComplex> formatted, size_t i) const;

private:
    std::vector<double> weights_{1.0}; // by distance 0..h
    int halfWidth_ = 0;
    size_t points_ = 0;
    double aperture_ = 0.0;
};

} // namespace zl
