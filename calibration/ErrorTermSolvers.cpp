#include "calibration/ErrorTermSolvers.h"

#include "calibration/StandardResponses.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace zl {

namespace {

constexpr double kHzPerMHz = 1e6;

// ER and ED from the Load and one other standard (measured m, actual a).
ReflectionTerms SolveWithLoad(const TComplex& mL, const TComplex& L, const TComplex& m, const TComplex& a)
{
    ReflectionTerms t;
    t.ER = (m - mL) / (a - L);
    t.ED = mL - t.ER * L;
    return t;
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

bool Finite(const TComplex& z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

// How far apart x and y are against their size: (|x| + |y|) / |x - y|.
double Apart(const TComplex& x, const TComplex& y)
{
    const double size = std::abs(x) + std::abs(y);
    const double gap = std::abs(x - y);
    return gap > 0.0 ? size / gap : kInfinity;
}

double WithLoadCondition(const TComplex& mL, const TComplex& L, const TComplex& m, const TComplex& a)
{
    if (!Finite(mL) || !Finite(m))
        return NAN;
    return std::max(Apart(m, mL), Apart(a, L));
}

} // namespace

ReflectionTerms SolveThreeStandards(const TCalKit& kit, const TComplex& mL, const TComplex& mO, const TComplex& mS,
                                    double mhz)
{
    const double hz = mhz * kHzPerMHz;
    const TComplex S = ShortResponse(kit, hz);
    const TComplex O = OpenResponse(kit, hz);
    const TComplex L = LoadResponse(kit, hz);

    ReflectionTerms t;
    t.ED = (S * O * mL * (mO - mS) + L * S * mO * (mS - mL) + L * O * mS * (mL - mO)) /
           (S * O * (mO - mS) + L * S * (mS - mL) + L * O * (mL - mO));
    t.ER = (mO - t.ED) * (mS - t.ED) * (O - S) / ((mO - mS) * S * O);
    t.ES = 1.0 / O - t.ER / (mO - t.ED);
    return t;
}

double ThreeStandardsCondition(const TCalKit& kit, const TComplex& mL, const TComplex& mO, const TComplex& mS,
                               double mhz)
{
    if (!Finite(mL) || !Finite(mO) || !Finite(mS))
        return NAN;
    const double scale = std::max({std::abs(mL), std::abs(mO), std::abs(mS)});
    if (scale == 0.0)
        return kInfinity;
    const double hz = mhz * kHzPerMHz;
    const std::array<std::pair<TComplex, TComplex>, 3> standards{
        {{LoadResponse(kit, hz), mL}, {OpenResponse(kit, hz), mO}, {ShortResponse(kit, hz), mS}}};
    std::array<std::array<TComplex, 3>, 3> a;
    for (size_t i = 0; i < 3; ++i) {
        const auto& [actual, measured] = standards[i];
        a[i] = {TComplex(1.0), actual * measured / scale, -actual};
    }
    // The inverse is the adjugate over the determinant.
    auto cofactor = [&a](size_t i, size_t j) {
        const size_t r0 = (i + 1) % 3, r1 = (i + 2) % 3, c0 = (j + 1) % 3, c1 = (j + 2) % 3;
        return a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0];
    };
    TComplex det;
    double norm = 0.0, adjugate = 0.0;
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j) {
            const TComplex c = cofactor(i, j);
            if (i == 0)
                det += a[0][j] * c;
            norm += std::norm(a[i][j]);
            adjugate += std::norm(c);
        }
    const double d = std::abs(det);
    return d > 0.0 ? std::sqrt(norm * adjugate) / d : kInfinity;
}

double OpenLoadCondition(const TCalKit& kit, const TComplex& mL, const TComplex& mO, double mhz)
{
    const double hz = mhz * kHzPerMHz;
    return WithLoadCondition(mL, LoadResponse(kit, hz), mO, OpenResponse(kit, hz));
}

double ShortLoadCondition(const TCalKit& kit, const TComplex& mL, const TComplex& mS, double mhz)
{
    const double hz = mhz * kHzPerMHz;
    return WithLoadCondition(mL, LoadResponse(kit, hz), mS, ShortResponse(kit, hz));
}

ReflectionTerms SolveOpenLoad(const TCalKit& kit, const TComplex& mL, const TComplex& mO, double mhz)
{
    const double hz = mhz * kHzPerMHz;
    return SolveWithLoad(mL, LoadResponse(kit, hz), mO, OpenResponse(kit, hz));
}

ReflectionTerms SolveShortLoad(const TCalKit& kit, const TComplex& mL, const TComplex& mS, double mhz)
{
    const double hz = mhz * kHzPerMHz;
    return SolveWithLoad(mL, LoadResponse(kit, hz), mS, ShortResponse(kit, hz));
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

TComplex SolveThruOnePath(const TCalKit& kit, const ReflectionTerms& r, const TComplex& s21, const TComplex& s11,
                          double mhz)
{
    const TComplex T = ThruResponse(kit, mhz * kHzPerMHz);
    return s21 / (T * (1.0 + r.ES * (s11 - r.ED) / r.ER));
}

} // namespace zl
