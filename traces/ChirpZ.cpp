/*
 * Evaluates a chirp-z transform as a convolution: the input is multiplied by a chirp, filtered
 * through FFTs and multiplied by a second chirp. The filter spectrum stays in the scratch and is
 * rebuilt only when W or a size changes, so a scratch must not be shared between concurrent calls.
 */
#include "traces/ChirpZ.h"

#include "traces/Fft.h"

#include <algorithm>
#include <complex>

namespace zl {

void ChirpZForTimeDomain(std::span<const TComplex> u, std::span<TComplex> y, double k0, TComplex a,
    TComplex w, TChirpZScratch& scratch)
{
    const size_t n = u.size();
    const size_t m = y.size();
    if (m == 0)
        return;
    if (n == 0) {
        std::fill(y.begin(), y.end(), TComplex());
        return;
    }
    // At least n + m - 1 points keep the cyclic convolution from wrapping into the outputs: n = 3
    // and m = 4 need 6, so size is 8.
    const int r = CeilLog2(static_cast<long long>(n + m - 1));
    const size_t size = size_t{1} << r;

    // a_i = u_i A^i W^(-i^2/2)
    std::vector<TComplex>& data = scratch.data;
    if (data.size() != size)
        data.resize(size);
    const TComplex wInverse = 1.0 / w;
    TComplex c(1.0, 0.0);
    TComplex d = a * std::pow(w, -0.5);
    for (size_t i = 0; i < n; ++i) {
        data[i] = u[i] * c;
        c *= d;
        d *= wInverse;
    }
    std::fill(data.begin() + n, data.end(), TComplex());
    FftToBitReversed(data.data(), r);

    // b_k = W^(k^2/2) for k < M and b_(L-k) = W^(k^2/2) for k < N; its
    // spectrum depends on W and the sizes only.
    std::vector<TComplex>& b = scratch.filter;
    if (b.size() != size || scratch.filterW != w || scratch.filterInputs != n || scratch.filterOutputs != m) {
        b.assign(size, TComplex());
        c = TComplex(1.0, 0.0);
        d = std::pow(w, 0.5);
        for (size_t k = 0; k < m; ++k) {
            b[k] = c;
            c *= d;
            d *= w;
        }
        const double top = static_cast<double>(n - 1);
        // Starts at distance n - 1 and walks down to 1: for n = 3 the exponents are 2, then 0.5.
        c = std::pow(w, top * top / 2.0);
        d = std::pow(w, 1.5 - static_cast<double>(n));
        for (size_t k = size - n + 1; k < size; ++k) {
            b[k] = c;
            c *= d;
            d *= w;
        }
        FftToBitReversed(b.data(), r);
        // Scaling the filter once spares each inverse transform its division by size.
        const double scale = 1.0 / static_cast<double>(size);
        for (TComplex& v : b)
            v *= scale;
        scratch.filterW = w;
        scratch.filterInputs = n;
        scratch.filterOutputs = m;
    }

    for (size_t k = 0; k < size; ++k)
        data[k] *= b[k];
    InverseFftFromBitReversed(data.data(), r);

    c = std::pow(a, k0);
    d = std::pow(w, -k0 - 0.5);
    for (size_t k = 0; k < m; ++k) {
        y[k] = data[k] * c;
        c *= d;
        d *= wInverse;
    }
}

} // namespace zl
