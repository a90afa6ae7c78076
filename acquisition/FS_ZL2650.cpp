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
    const double h = std::fmod(frequency, fcomp) / fcomp;
    const double lo = multipliers_->LowerRatio();
    const double hi = multipliers_->UpperRatio();
    const bool pass1 = hi - lo >= h;
    const bool pass2 = h >= lo + (1 - hi);
    const double highInt1 = std::floor((frequency + lowFrequency_) / fcomp);
    const double highInt2 = std::floor((frequency + lowFrequency_ + fcomp) / fcomp);

    if (retry != 0)
        (lastPass_ == 1 ? mask1_ : mask2_).set(static_cast<size_t>(lastPosition_));
    else {
        mask1_.reset();
        mask2_.reset();
    }

    // The first fraction of every position before the second of any spreads
    // the first candidates over the whole table.
    const int stride = multipliers_->Count() / Positions + 1;
    smallestDeviation_ = fcomp;
    haveClosest_ = false;
    for (int k = 0; k <= stride; ++k) {
        if (pass1) {
            highInt_ = highInt1;
            for (int p = Positions - 1; p >= 0; --p) {
                if (mask1_.test(static_cast<size_t>(p)))
                    continue;
                if (TryFraction(k + stride * p)) {
                    lastPosition_ = p;
                    lastPass_ = 1;
                    return true;
                }
            }
        }
        if (pass2) {
            highInt_ = highInt2;
            for (int p = 0; p < Positions - 1; ++p) {
                if (mask2_.test(static_cast<size_t>(p)))
                    continue;
                if (TryFraction(k + stride * p)) {
                    lastPosition_ = p;
                    lastPass_ = 2;
                    return true;
                }
            }
        }
    }
    if (haveClosest_)
        result_ = closest_;
    return false;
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
    const double wb = (highInt_ + multipliers_->Ratio(index)) * fcomp;
    if (wb > windowHigh_ || wb < windowLow_)
        return false;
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
