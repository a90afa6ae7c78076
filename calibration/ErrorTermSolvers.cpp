#include "calibration/ErrorTermSolvers.h"

#include "calibration/StandardResponses.h"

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
