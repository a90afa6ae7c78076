#include "acquisition/MultiplierBase.h"

#include <algorithm>
#include <cmath>

namespace zl {

namespace {

constexpr int64_t kMaxDenominator = 65535;

int64_t WholeDenominator(double value)
{
    return std::clamp<int64_t>(static_cast<int64_t>(std::clamp(value, 1.0, double(kMaxDenominator))), 1,
                               kMaxDenominator);
}

double Value(int64_t p, int64_t q) { return static_cast<double>(p) / static_cast<double>(q); }

// p1/q1 < p2/q2, exactly.
bool Less(int64_t p1, int64_t q1, int64_t p2, int64_t q2) { return p1 * q2 < p2 * q1; }

} // namespace

// The values are walked as the Farey sequence of order maxDenominator: every
// reduced fraction p/q comes once, in ascending order, so nothing is sorted
// and no duplicate is ever made. A value is kept when some multiple of q lies
// in the denominator range, and is stored with the smallest such multiple.
void TMultiplierBase::BuildMultiplierTable(double minDenominator, double maxDenominator, double upperRatio,
                                           double lowerRatio)
{
    if (built_ && std::floor(minDenominator) == minDenominator_ && std::floor(maxDenominator) == maxDenominator_ &&
        upperRatio == upperRatio_ && lowerRatio == lowerRatio_)
        return;

    built_ = false;
    cmults_ = TCMult();
    if (!std::isfinite(minDenominator) || !std::isfinite(maxDenominator) || !std::isfinite(upperRatio) ||
        !std::isfinite(lowerRatio))
        return;
    minDenominator_ = std::floor(minDenominator);
    maxDenominator_ = std::floor(maxDenominator);
    upperRatio_ = upperRatio;
    lowerRatio_ = lowerRatio;

    const int64_t minDen = WholeDenominator(minDenominator_);
    const int64_t n = WholeDenominator(maxDenominator_);
    const double lo = std::max(lowerRatio, 0.0);
    const double hi = std::min(upperRatio, 1.0);
    if (minDenominator_ > maxDenominator_ || minDen > n || lo > hi) {
        built_ = true;
        return;
    }

    // The stored denominator of a reduced q: its smallest multiple from minDen, or 0.
    std::vector<uint16_t> stored(static_cast<size_t>(n) + 1, 0);
    for (int64_t q = 1; q <= n; ++q) {
        const int64_t m = (minDen + q - 1) / q * q;
        if (m <= n)
            stored[static_cast<size_t>(q)] = static_cast<uint16_t>(m);
    }

    // First term: the smallest p/q with q <= n whose value is not below lo.
    int64_t a = 1, b = 0;
    for (int64_t q = 1; q <= n; ++q) {
        auto p = static_cast<int64_t>(std::ceil(static_cast<double>(q) * lo));
        while (p > 0 && Value(p - 1, q) >= lo)
            --p;
        while (Value(p, q) < lo)
            ++p;
        if (b == 0 || Less(p, q, a, b))
            a = p, b = q;
    }
    // Second term: the smallest fraction above a/b.
    int64_t c = 0, d = 0;
    for (int64_t q = 1; q <= n; ++q) {
        const int64_t p = a * q / b + 1;
        if (d == 0 || Less(p, q, c, d))
            c = p, d = q;
    }

    const double span = std::max(0.0, (hi - lo) * static_cast<double>(n)) + 1.0;
    const double bound = static_cast<double>(n - minDen + 1) * span;
    cmults_.reserve(static_cast<size_t>(std::min(bound, 4.0e6)));
    while (Value(a, b) <= hi) {
        if (const uint16_t den = stored[static_cast<size_t>(b)]) {
            const int64_t m = den / b;
            cmults_.push_back(CMult{static_cast<uint16_t>(a * m), den});
        }
        const int64_t k = (n + b) / d;
        const int64_t e = k * c - a;
        const int64_t f = k * d - b;
        a = c, b = d, c = e, d = f;
    }
    cmults_.shrink_to_fit();
    built_ = true;
}

} // namespace zl
