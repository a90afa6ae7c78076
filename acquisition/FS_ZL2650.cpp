#include "acquisition/FS_ZL2650.h"

#include "platform/Saturate.h"

#include <algorithm>
#include <cmath>

namespace zl {

namespace {

const TNeedleParams kDefaultNeedles{};

constexpr double kMHz = 1e6;

} // namespace

TFS_ZL2650::TFS_ZL2650(const TNeedleParams* needles) : needles_(needles ? needles : &kDefaultNeedles) {}

void TFS_ZL2650::Prepare(const TMultiplierBase* multipliers, const TAddressBase* addresses,
                         double comparisonFrequency, double referenceDivider, double intermediateFrequency)
{
    if (prepared_ && multipliers == multipliers_ && addresses == addresses_ &&
        comparisonFrequency == comparisonFrequency_ && referenceDivider == referenceDivider_ &&
        intermediateFrequency == intermediateFrequency_)
        return;
    prepared_ = false;
    multipliers_ = multipliers;
    addresses_ = addresses;
    if (!multipliers || !multipliers->Built())
        return;
    if (!std::isfinite(comparisonFrequency) || comparisonFrequency <= 0 || !std::isfinite(intermediateFrequency))
        return;
    const int32_t div = std::clamp(SaturateToInt(std::floor(referenceDivider)), 1, 15);
    referenceDivider_ = div;
    result_.Div = div;
    comparisonFrequency_ = comparisonFrequency;
    intermediateFrequency_ = intermediateFrequency;
    lastPass_ = 1;
    mask1_.reset();
    mask2_.reset();
    prepared_ = true;
}

int TFS_ZL2650::LowBandInt(double frequency, double shift, double comparisonFrequency)
{
    double target;
    if (frequency >= 1097.5 * kMHz)
        target = 1600 * kMHz + shift;
    else if (frequency < 600 * kMHz)
        target = 2300 * kMHz + shift;
    else
        target = 2900 * kMHz + shift - frequency; // falls from 2.3 GHz at 600 MHz
    return SaturateToInt(std::floor(target / comparisonFrequency + 0.5));
}

bool TFS_ZL2650::PlanChannel(int retry, double frequency, double shift, double tolerance)
{
    if (!prepared_ || multipliers_->Count() == 0)
        return false;
    if (!std::isfinite(frequency) || !std::isfinite(shift) || !std::isfinite(tolerance))
        return false;
    if (OutOfReach(frequency, tolerance))
        return false;
    const double fcomp = comparisonFrequency_;
    tolerance_ = tolerance;
    frequency_ = frequency;

    lowInt_ = LowBandInt(frequency, shift, fcomp);
    lowFrequency_ = lowInt_ * fcomp;
    const double r0 = multipliers_->Ratio(0);
    const double rN = multipliers_->Ratio(multipliers_->Count() - 1);
    windowLow_ = frequency + fcomp * (lowInt_ + r0);
    windowHigh_ = frequency + fcomp * (lowInt_ + rN);

    // Whether WB - NB can reach f with WB's INT one above, or not above, the
    // INT that f + NB falls into depends on the fractional part of f / Fcomp.
    // The INTs of WB come from the same split of f as h: f + NB just below a
    // multiple of Fcomp may round up to it, and an INT one too high leaves no
    // fraction in the window.
    const double remainder = std::fmod(frequency, fcomp);
    const double h = remainder / fcomp;
    const double lo = multipliers_->LowerRatio();
    const double hi = multipliers_->UpperRatio();
    const bool pass1 = hi - lo >= h;
    const bool pass2 = h >= lo + (1 - hi);
    const double whole = std::round((frequency - remainder) / fcomp) - (remainder < 0 ? 1 : 0);
    const double highInt1 = lowInt_ + whole;
    const double highInt2 = highInt1 + 1;

    if (retry != 0)
        (lastPass_ == 1 ? mask1_ : mask2_).set(static_cast<size_t>(lastPosition_));
    else {
        mask1_.reset();
        mask2_.reset();
    }

    // The first fraction of every position before the second of any spreads
    // the first candidates over the whole table.
    const int stride = multipliers_->Count() / Positions + 1;
    // Most plans succeed in the first round over the positions. Later rounds
    // visit only the fractions whose WB lies in the window, in the same order.
    TSpan span1{0, multipliers_->Count() - 1};
    TSpan span2 = span1;
    smallestDeviation_ = fcomp;
    haveClosest_ = false;
    candidatesLeft_ = kMaxCandidates;
    spursLeft_ = kMaxSpurRejections;
    for (int k = 0; k <= stride && !Exhausted(); ++k) {
        if (k == 1) {
            span1 = pass1 ? WindowSpan(highInt1) : TSpan{};
            span2 = pass2 ? WindowSpan(highInt2) : TSpan{};
        }
        if (pass1 && SearchPass(1, highInt1, span1, k, stride))
            return true;
        if (pass2 && SearchPass(2, highInt2, span2, k, stride))
            return true;
    }
    if (haveClosest_)
        result_ = closest_;
    return false;
}

bool TFS_ZL2650::OutOfReach(double frequency, double tolerance) const
{
    if (tolerance < 0)
        return true;
    // WB - NB is a whole number of Fcomp plus the difference of two fractions,
    // and two fractions of the table that differ do so by at least 1 / D^2
    // (D the largest denominator). So f a little off a multiple of Fcomp (0 Hz
    // among them) is reached only by equal fractions, that is by the multiple.
    const double fcomp = comparisonFrequency_;
    const double largest = std::clamp(multipliers_->MaxDenominator(), 1.0, 65535.0);
    const double gap = fcomp / (largest * largest);
    const double remainder = std::fmod(std::fabs(frequency), fcomp);
    const double off = std::min(remainder, fcomp - remainder);
    // Far above the rounding of a deviation computed at GHz.
    constexpr double kMargin = 1e-3;
    return off < gap && off > tolerance + kMargin && gap - off > tolerance + kMargin;
}

double TFS_ZL2650::HighBandFrequency(double highInt, int index) const
{
    return (highInt + multipliers_->Ratio(index)) * comparisonFrequency_;
}

TFS_ZL2650::TSpan TFS_ZL2650::WindowSpan(double highInt) const
{
    // The ratios ascend, so the fractions in the window are one run of indices.
    int lo = 0, hi = multipliers_->Count();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (HighBandFrequency(highInt, mid) < windowLow_)
            lo = mid + 1;
        else
            hi = mid;
    }
    const int first = lo;
    hi = multipliers_->Count();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (HighBandFrequency(highInt, mid) <= windowHigh_)
            lo = mid + 1;
        else
            hi = mid;
    }
    return {first, lo - 1};
}

bool TFS_ZL2650::SearchPass(int pass, double highInt, const TSpan& span, int k, int stride)
{
    // Pass 1 walks the positions down from the top, pass 2 up without the last.
    const std::bitset<Positions>& mask = pass == 1 ? mask1_ : mask2_;
    const int first = std::max(0, FirstPositionIn(span, k, stride));
    const int last = std::min(pass == 1 ? Positions - 1 : Positions - 2, LastPositionIn(span, k, stride));
    highInt_ = highInt;
    for (int i = 0; i <= last - first && !Exhausted(); ++i) {
        const int p = pass == 1 ? last - i : first + i;
        if (mask.test(static_cast<size_t>(p)))
            continue;
        if (TryFraction(k + stride * p)) {
            lastPosition_ = p;
            lastPass_ = pass;
            return true;
        }
    }
    return false;
}

int TFS_ZL2650::FirstPositionIn(const TSpan& span, int k, int stride)
{
    // The smallest p with k + stride x p >= span.First.
    const int from = span.First - k;
    return from <= 0 ? 0 : (from + stride - 1) / stride;
}

int TFS_ZL2650::LastPositionIn(const TSpan& span, int k, int stride)
{
    // The largest p with k + stride x p <= span.Last; -1 when none.
    const int to = span.Last - k;
    return to < 0 ? -1 : to / stride;
}

void TFS_ZL2650::Record(TRegisters& registers, int lowIndex, int highIndex) const
{
    const CMult& low = (*multipliers_)[lowIndex];
    const CMult& high = (*multipliers_)[highIndex];
    registers.Div = result_.Div;
    registers.LowInt = SaturateToInt(lowInt_);
    registers.LowFrac = low.Numerator;
    registers.LowMod = low.Denominator;
    registers.HighInt = SaturateToInt(highInt_);
    registers.HighFrac = high.Numerator;
    registers.HighMod = high.Denominator;
}

bool TFS_ZL2650::TryFraction(int index)
{
    if (index < 0 || index >= multipliers_->Count())
        return false;
    const double fcomp = comparisonFrequency_;
    const double wb = HighBandFrequency(highInt_, index);
    if (wb > windowHigh_ || wb < windowLow_)
        return false;
    --candidatesLeft_;
    // The index must belong to this fraction table; any bucket outside it is empty.
    if (!addresses_ || !addresses_->Built() || addresses_->Multipliers() != multipliers_)
        return false;
    const CAdr bucket = addresses_->Bucket(SaturateCast<int64_t>((wb - lowFrequency_ - frequency_) / addresses_->Step()));
    for (int32_t e = bucket.LastIndex; e > bucket.LastIndex - bucket.Count; --e) {
        const double nb = (lowInt_ + multipliers_->Ratio(e)) * fcomp;
        const double deviation = std::fabs(wb - nb - frequency_);
        if (deviation <= tolerance_) {
            Record(result_, e, index);
            if (!HasNeedle(wb, nb))
                return true;
            --spursLeft_;
        }
        if (deviation < smallestDeviation_) {
            smallestDeviation_ = deviation;
            Record(closest_, e, index);
            haveClosest_ = true;
        }
    }
    return false;
}

bool TFS_ZL2650::HasNeedle(double wb, double nb) const
{
    return NeedleTest1(*needles_, wb, nb) || NeedleTest2(*needles_, wb, nb, intermediateFrequency_) ||
           NeedleTest3(*needles_, wb, nb, intermediateFrequency_);
}

bool NeedleTest1(const TNeedleParams& n, double wb, double nb)
{
    if (n.NeedleOff1)
        return false;
    const double clearance = n.NeedleClr1 * kMHz;
    for (int i = 2; i <= n.NeedleI1; ++i)
        for (int j = i + 1; j <= n.NeedleJ1; ++j)
            if (std::fabs(i * wb - j * nb) < clearance)
                return true;
    return false;
}

bool NeedleTest2(const TNeedleParams& n, double wb, double nb, double intermediateFrequency)
{
    if (n.NeedleOff2)
        return false;
    const double output = wb - nb;
    const double f = intermediateFrequency;
    for (int i = 1; i <= n.NeedleI2; ++i)
        for (int j = 1; j <= n.NeedleJ2; ++j) {
            if (i == j)
                continue;
            const double y = std::fabs(i * wb - j * nb) - output;
            double clearance = n.NeedleClr21;
            if (i > 10 && j > 10)
                clearance = n.NeedleClr23;
            else if (i > 2 && j > 2)
                clearance = n.NeedleClr22;
            clearance *= kMHz;
            if (std::fabs(y + f) < clearance || std::fabs(y - f) < clearance || std::fabs(y + 2 * f) < clearance ||
                std::fabs(y - 2 * f) < clearance || std::fabs(y) < clearance)
                return true;
        }
    return false;
}

bool NeedleTest3(const TNeedleParams& n, double wb, double nb, double intermediateFrequency)
{
    if (n.NeedleOff3)
        return false;
    const double output = wb - nb;
    const double f = intermediateFrequency;
    for (int i = 1; i <= n.NeedleA3; ++i)
        for (int j = 1; j <= n.NeedleN3; ++j)
            for (int k = 1; k <= n.NeedleM3; ++k) {
                const double clearance = i * n.NeedleClr3 * kMHz / j;
                if (std::fabs(output - (i * nb - k * f) / j) < clearance ||
                    std::fabs(output - (i * nb + k * f) / j) < clearance || std::fabs(output - i * nb / j) < clearance)
                    return true;
            }
    return false;
}

} // namespace zl
