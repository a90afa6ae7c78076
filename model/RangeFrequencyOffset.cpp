/*
 * Gives the two ports of a range their own working frequencies for one stimulus f, and repeats an
 * adjustment of one port by the clock. The setters limit a value and hand EditParams a small
 * change of the settings. The queries go through free functions that take the settings as an
 * argument, so one formula serves both the range's present settings and a set given from outside.
 * The port formula comes first, and the adjustment in MHz is added to its result.
 */
#include "model/Range.h"
#include "model/RangeEdit.h"

#include "model/CalibratorServices.h"
#include "platform/ProgramClock.h"

#include <algorithm>
#include <cmath>

namespace zl {

namespace {

bool IsPort(int port) { return port == 0 || port == 1; }

// The argument order decides the odd cases: a NaN comes out as the upper limit, because both
// comparisons with it are false.
double ClampToLimits(double f)
{
    return std::min(TRange::GetUpperFrequencyLimit(), std::max(f, TRange::GetLowerFrequencyLimit()));
}

// The mapping of the settings `p`; the range's queries apply it to its own.
double PortFrequencyUnder(const RangeParam& p, int port, double f)
{
    if (!p.FOMState || !IsPort(port))
        return f;
    // The double f stands first, so the integer factors do not divide as integers: f = 100 with 3
    // / 2 and an offset of 10 gives 160.
    return ClampToLimits(f * p.FOMMultiplier[port] / p.FOMDivider[port] + p.FOMOffset[port]);
}

double AdjustmentUnder(const RangeParam& p, int port)
{
    // One port at most is adjusted; the other gets 0, as both do while the mode or the adjustment
    // is off.
    if (p.FOMState && p.FOMAdjust && IsPort(port) && port == p.FOMAdjPort)
        return p.FOMAdjValue[port];
    return 0.0;
}

// Period of the automatic adjustment by its index.
uint32_t AdjustPeriodMs(uint8_t index)
{
    static constexpr uint32_t kPeriods[kMaxFOMAdjPeriod + 1] = {3000, 10000, 30000, 100000, 300000};
    // The index is brought to 0..4 before the lookup, so a stored 7 reads entry 1 (10000 ms) and
    // not past the table.
    return kPeriods[FOMAdjPeriodInEffect(index)];
}

} // namespace

void TRange::SetFOMState(bool on)
{
    // Turning the mode off restores none of the fixture settings that turning it on has cleared.
    EditParams([&](RangeParam& p) { p.FOMState = on; });
    // The ports work at different frequencies: no fixture network fits both.
    if (on) {
        SetDeembedding(0, false);
        SetDeembedding(1, false);
        SetEmbedding(0, false);
        SetEmbedding(1, false);
        SetZConversion(false);
    }
}

// The mode's other settings: where the new plan leaves every point and
// port where it was, the points keep what they measured.
void TRange::SetFOMMultiplier(int port, int multiplier)
{
    if (!IsPort(port))
        return;
    // Zero and negative multipliers are allowed: zero puts the port at its offset whatever the
    // stimulus, so FOMBaseFrequency has to test for it.
    multiplier = std::clamp(multiplier, -kMaxFomFactor, kMaxFomFactor);
    EditParams([&](RangeParam& p) { p.FOMMultiplier[port] = multiplier; }, TReplan::SameSweep);
}

void TRange::SetFOMDivider(int port, int divider)
{
    if (!IsPort(port))
        return;
    // The divider starts at 1 because the port formula divides by it; a sign belongs in the
    // multiplier.
    divider = std::clamp(divider, 1, kMaxFomFactor);
    EditParams([&](RangeParam& p) { p.FOMDivider[port] = divider; }, TReplan::SameSweep);
}

void TRange::SetFOMOffset(int port, double mhz)
{
    // std::clamp lets a NaN through, so it is refused here, before it can reach the settings.
    if (!IsPort(port) || !std::isfinite(mhz))
        return;
    const double upper = GetUpperFrequencyLimit();
    mhz = std::clamp(RoundToHertz(mhz), -upper, upper);
    EditParams([&](RangeParam& p) { p.FOMOffset[port] = mhz; }, TReplan::SameSweep);
}

void TRange::SetFOMAdjust(bool on)
{
    EditParams([&](RangeParam& p) { p.FOMAdjust = on; }, TReplan::SameSweep);
}

void TRange::SetFOMAdjPort(int port)
{
    port = std::clamp(port, 0, 1);
    EditParams([&](RangeParam& p) { p.FOMAdjPort = port; }, TReplan::SameSweep);
}

void TRange::SetFOMAdjValue(int port, double mhz)
{
    if (!IsPort(port) || !std::isfinite(mhz))
        return;
    mhz = std::clamp(RoundToHertz(mhz), -kMaxFomAdjust, kMaxFomAdjust);
    EditParams([&](RangeParam& p) { p.FOMAdjValue[port] = mhz; }, TReplan::SameSweep);
}

void TRange::SetFOMAutoAdjust(bool on)
{
    EditParams([&](RangeParam& p) { p.FOMAutoAdjust = on; }, TReplan::SameSweep);
}

void TRange::SetFOMAdjPeriod(uint8_t period)
{
    EditParams([&](RangeParam& p) { p.FOMAdjPeriod = period; }, TReplan::SameSweep);
}

double TRange::FOMPortFrequency(int port, double f) const { return PortFrequencyUnder(params_, port, f); }

double TRange::GetFOMAdjValueForPort(int port) const { return AdjustmentUnder(params_, port); }

double TRange::AdjustedPortFrequency(int port, double f, TPortReach reach) const
{
    return AdjustedPortFrequency(params_, port, f, reach);
}

double TRange::AdjustedPortFrequency(const RangeParam& p, int port, double f, TPortReach reach)
{
    // The sum can leave the limits although the port formula has clamped its part: a port at an
    // upper limit of 1300 adjusted by 0.2 works at 1300.2, or at 1300 with HeldToLimits.
    const double adjusted = PortFrequencyUnder(p, port, f) + AdjustmentUnder(p, port);
    return reach == TPortReach::HeldToLimits ? ClampToLimits(adjusted) : adjusted;
}

double TRange::FOMBaseFrequency(int port, double x) const
{
    if (!params_.FOMState || !IsPort(port))
        return x;
    double base = x;
    // Solves the port formula for the stimulus: with multiplier 2, divider 1 and offset 10, a port
    // at 210 gives 100. A zero multiplier has no inverse, and x then stands as it is.
    if (params_.FOMMultiplier[port] != 0)
        base = (x - params_.FOMOffset[port]) * params_.FOMDivider[port] / params_.FOMMultiplier[port];
    if (params_.FOMAdjust && port == params_.FOMAdjPort)
        base -= params_.FOMAdjValue[port];
    return ClampToLimits(base);
}

bool TRange::CheckFOMAutoAdjust()
{
    // True means an adjustment is under way, whatever the settings say; starting one below still
    // returns false.
    if (CalibratorServices && CalibratorServices->FomAdjustBusy())
        return true;
    if (!params_.FOMState || !params_.FOMAdjust || !params_.FOMAutoAdjust)
        return false;
    const uint32_t elapsed = TimeGetTime() - FOMLastAdjustTime;
    if (elapsed >= AdjustPeriodMs(params_.FOMAdjPeriod)) {
        if (CalibratorServices)
            CalibratorServices->FrequencyOffsetAdjust(*this);
        // The clock is read again, so the next period runs from the end of the call and not from
        // its start.
        FOMLastAdjustTime = TimeGetTime();
    }
    return false;
}

} // namespace zl
