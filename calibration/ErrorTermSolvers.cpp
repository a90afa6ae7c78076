#include "calibration/ErrorTermSolvers.h"

#include "calibration/StandardResponses.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace zl {

namespace {

constexpr double kHzPerMHz = 1e6;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

bool Finite(const TComplex& z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

// How far apart x and y are against their size: (|x| + |y|) / |x - y|.
double Apart(const TComplex& x, const TComplex& y)
{
    const double size = std::abs(x) + std::abs(y);
    const double gap = std::abs(x - y);
    return gap > 0.0 ? size / gap : kInfinity;
}

// The Frobenius condition number of the 3x3 system whose row i is
// 1, x[i], g[i]: the norm of the matrix times that of its inverse, the
// adjugate over the determinant. Each row's cofactors come from the other
// two rows. A finite value times 1 is that value, so the products by the
// ones are left out unless `MultiplyOnes`; the sums come out the same to
// the bit while every entry and cofactor is finite. Where one is not, the
// products make NaNs of infinities, and those decide between an infinite
// and a NaN condition.
using Rows = std::array<TComplex, 3>;

template <bool MultiplyOnes>
double AdjugateCondition(const Rows& x, const Rows& g)
{
    const TComplex one(1.0);
    double norm = 0.0, adjugate = 0.0;
    // Row i and its cofactors from the rows r0 and r1.
    auto row = [&](size_t i, size_t r0, size_t r1) {
        const Rows c = MultiplyOnes
                           ? Rows{x[r0] * g[r1] - g[r0] * x[r1], g[r0] * one - one * g[r1], one * x[r1] - x[r0] * one}
                           : Rows{x[r0] * g[r1] - g[r0] * x[r1], g[r0] - g[r1], x[r1] - x[r0]};
        norm += 1.0;
        norm += std::norm(x[i]);
        norm += std::norm(g[i]);
        for (const TComplex& z : c)
            adjugate += std::norm(z);
        return c;
    };
    const Rows c = row(0, 1, 2);
    row(1, 2, 0);
    row(2, 0, 1);
    const TComplex det = (MultiplyOnes ? TComplex() + one * c[0] : c[0]) + x[0] * c[1] + g[0] * c[2];
    const double d = std::abs(det);
    return d > 0.0 ? std::sqrt(norm * adjugate) / d : kInfinity;
}

// The largest of |a|, |b| and |c| as std::abs gives them, with std::abs
// worked out only where the squared size comes near the largest one's: a
// size whose square falls short by a part in 2^40 has an std::abs below the
// largest's, the roundings of both being parts in 2^52. Squares beyond
// 2^+-900 may have lost that precision; then all three are worked out.
double LargestAbs(const TComplex& a, const TComplex& b, const TComplex& c)
{
    const std::array<const TComplex*, 3> z{&a, &b, &c};
    const std::array<double, 3> squares{std::norm(a), std::norm(b), std::norm(c)};
    const double top = std::max({squares[0], squares[1], squares[2]});
    const bool precise = top > 0x1p-900 && top < 0x1p900;
    double largest = 0.0;
    for (size_t i = 0; i < 3; ++i)
        if (!precise || squares[i] >= top * (1.0 - 0x1p-40))
            largest = std::max(largest, std::abs(*z[i]));
    return largest;
}

ActualReflections ActualAt(const TCalKit& kit, double mhz)
{
    const TKitResponses actual(kit);
    const double hz = mhz * kHzPerMHz;
    return {actual.Short(hz), actual.Open(hz), actual.Load(hz)};
}

} // namespace

ReflectionTerms SolveThreeStandards(const ActualReflections& actual, const TComplex& mL, const TComplex& mO,
                                    const TComplex& mS)
{
    const auto& [S, O, L] = actual;
    ReflectionTerms t;
    t.ED = (S * O * mL * (mO - mS) + L * S * mO * (mS - mL) + L * O * mS * (mL - mO)) /
           (S * O * (mO - mS) + L * S * (mS - mL) + L * O * (mL - mO));
    t.ER = (mO - t.ED) * (mS - t.ED) * (O - S) / ((mO - mS) * S * O);
    t.ES = 1.0 / O - t.ER / (mO - t.ED);
    return t;
}

ReflectionTerms SolveThreeStandards(const TCalKit& kit, const TComplex& mL, const TComplex& mO, const TComplex& mS,
                                    double mhz)
{
    return SolveThreeStandards(ActualAt(kit, mhz), mL, mO, mS);
}

double ThreeStandardsCondition(const ActualReflections& actual, const TComplex& mL, const TComplex& mO,
                               const TComplex& mS)
{
    if (!Finite(mL) || !Finite(mO) || !Finite(mS))
        return NAN;
    const double scale = LargestAbs(mL, mO, mS);
    if (scale == 0.0)
        return kInfinity;
    const Rows x{actual.L * mL / scale, actual.O * mO / scale, actual.S * mS / scale};
    const Rows g{-actual.L, -actual.O, -actual.S};
    // A finite condition comes only from finite entries and cofactors; an
    // infinite or NaN one is settled with the products by 1 made.
    const double condition = AdjugateCondition<false>(x, g);
    return std::isfinite(condition) ? condition : AdjugateCondition<true>(x, g);
}

double WithLoadCondition(const TComplex& mL, const TComplex& L, const TComplex& m, const TComplex& a)
{
    if (!Finite(mL) || !Finite(m))
        return NAN;
    return std::max(Apart(m, mL), Apart(a, L));
}

ReflectionTerms SolveWithLoad(const TComplex& mL, const TComplex& L, const TComplex& m, const TComplex& a)
{
    ReflectionTerms t;
    t.ER = (m - mL) / (a - L);
    t.ED = mL - t.ER * L;
    return t;
}

ReflectionTerms SolveOpenLoad(const TCalKit& kit, const TComplex& mL, const TComplex& mO, double mhz)
{
    const ActualReflections a = ActualAt(kit, mhz);
    return SolveWithLoad(mL, a.L, mO, a.O);
}

ReflectionTerms SolveShortLoad(const TCalKit& kit, const TComplex& mL, const TComplex& mS, double mhz)
{
    const ActualReflections a = ActualAt(kit, mhz);
    return SolveWithLoad(mL, a.L, mS, a.S);
}

TComplex SolveOpen(const TCalKit& kit, const TComplex& mO, double mhz)
{
    return mO / OpenResponse(kit, mhz * kHzPerMHz);
}

TComplex SolveShort(const TCalKit& kit, const TComplex& mS, double mhz)
{
    return mS / ShortResponse(kit, mhz * kHzPerMHz);
}

TComplex SolveThru(const TCalKit& kit, const TComplex& mT, double mhz)
{
    return mT / ThruResponse(kit, mhz * kHzPerMHz);
}

TComplex SolveThruOnePath(const TComplex& T, const ReflectionTerms& r, const TComplex& s21, const TComplex& s11)
{
    return s21 / (T * (1.0 + r.ES * (s11 - r.ED) / r.ER));
}

TComplex SolveThruOnePath(const TCalKit& kit, const ReflectionTerms& r, const TComplex& s21, const TComplex& s11,
                          double mhz)
{
    return SolveThruOnePath(ThruResponse(kit, mhz * kHzPerMHz), r, s21, s11);
}

} // namespace zl
