/*
 * Keeps the error terms of a calibration at the frequencies of its sweep and answers for
 * frequencies in between. The constructor copies the sweep's settings and lays down points whose
 * terms are still 0, to be filled in afterwards. Both lookups share one path: IntervalAt picks two
 * neighbouring points and a position between them, and Blend mixes each term at that position.
 */
#include "model/CalRange.h"

#include "model/Numeric.h"
#include "model/PointIndex.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace zl {
namespace {

bool IsPort(int index) { return index == 0 || index == 1; }

uint64_t NextSerial()
{
    // Atomic, so sets built on different threads still get different numbers; the first one is 1.
    static std::atomic<uint64_t> next{0};
    return ++next;
}

// A point's own terms are taken as they are: the polar round trip would
// change their last bits.
TComplex Blend(const TComplex& lo, const TComplex& hi, double x)
{
    if (x == 0.0)
        return lo;
    if (x == 1.0)
        return hi;
    return InterpolatePolar(lo, hi, x);
}

} // namespace

TCalRange::TCalRange(TFObject* owner, const TRange& source) : TRange(owner, source), serial_(NextSerial())
{
    for (int i = 0; i < source.PointCount(); ++i)
        if (const TBasePoint* p = source.BasePoint(i))
            TFObject::Create<TCalPoint>(this, p->Frequency);
}

TCalPoint* TCalRange::CalPoint(int i) const
{
    if (i < 0 || i >= PointCount())
        return nullptr;
    return dynamic_cast<TCalPoint*>(Members()[static_cast<size_t>(i)]);
}

TCalRange::Interval TCalRange::IntervalAt(double f) const
{
    const int n = PointCount();
    if (n == 0)
        return {};
    if (n == 1 || Params().SweepMode == kSweepPow)
        return {CalPoint(0), CalPoint(0), 0.0};
    // Another sweep type than those with an estimate: the nearest interval below.
    const int k = std::clamp(FindPointIndex(*this, f), 0, n - 2);
    // The clamp to n - 2 keeps k + 1 inside the list. With points at 100, 200 and 300 MHz, k is at
    // most 1, so 350 MHz gives x = 1.5 and extrapolates.
    Interval in{CalPoint(k), CalPoint(k + 1), 0.0};
    const double step = in.hi->Frequency - in.lo->Frequency;
    // Two points at the same frequency, or an f that is not finite, leave x at 0, which selects
    // the lower point's terms without a division.
    if (step != 0.0 && std::isfinite(f))
        in.x = (f - in.lo->Frequency) / step;
    return in;
}

TCalTerms TCalRange::CalTermsAt(int r, int t, double f) const
{
    TCalTerms terms;
    const Interval in = IntervalAt(f);
    if (!in.lo)
        return terms;
    // r and t are checked separately, so a bad index on one side does not cost the other its
    // terms.
    if (IsPort(r)) {
        const size_t i = static_cast<size_t>(r);
        terms.ReflectionTracking = Blend(in.lo->ReflectionTracking[i], in.hi->ReflectionTracking[i], in.x);
        terms.Directivity = Blend(in.lo->Directivity[i], in.hi->Directivity[i], in.x);
        terms.SourceMatch = Blend(in.lo->SourceMatch[i], in.hi->SourceMatch[i], in.x);
    }
    if (IsPort(t)) {
        const size_t i = static_cast<size_t>(t);
        terms.TransmissionTracking =
            Blend(in.lo->TransmissionTracking[i], in.hi->TransmissionTracking[i], in.x);
    }
    return terms;
}

TNormTerms TCalRange::NormTermsAt(int a, int b, int c, double f) const
{
    TNormTerms terms;
    const Interval in = IntervalAt(f);
    if (!in.lo)
        return terms;
    if (IsPort(a))
        terms.A = Blend(in.lo->AbsNormA[static_cast<size_t>(a)], in.hi->AbsNormA[static_cast<size_t>(a)], in.x);
    if (IsPort(b))
        terms.B = Blend(in.lo->AbsNormB[static_cast<size_t>(b)], in.hi->AbsNormB[static_cast<size_t>(b)], in.x);
    if (c >= 0)
        terms.R = Blend(in.lo->AbsNormR, in.hi->AbsNormR, in.x);
    return terms;
}

} // namespace zl
