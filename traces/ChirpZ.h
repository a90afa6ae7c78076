#pragma once

#include "model/Complex.h"

#include <span>
#include <vector>

namespace zl {

// Scratch of the general chirp-z transform: the padded data and the filter
// spectrum. A trace owns one and lends it to its memory traces; the filter
// spectrum is kept and reused while W and the sizes stay the same.
struct TChirpZScratch {
    std::vector<TComplex> data;
    std::vector<TComplex> filter;
    TComplex filterW{0.0, 0.0};
    size_t filterInputs = 0;
    size_t filterOutputs = 0;
};

// y_k = A^k0 W^(-k k0) sum_(i<N) u_i A^i W^(-ik), k < M (M = y.size()), by
// Bluestein's method; powers are principal values and are built as running
// products. Nothing is allocated once the scratch has grown to size.
void ChirpZForTimeDomain(std::span<const TComplex> u, std::span<TComplex> y, double k0, TComplex a,
    TComplex w, TChirpZScratch& scratch);

} // namespace zl
