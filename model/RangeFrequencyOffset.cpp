#include "model/Range.h"
#include "model/RangeEdit.h"

#include "model/CalibratorServices.h"
#include "platform/ProgramClock.h"

#include <algorithm>
#include <cmath>

namespace zl {

namespace {

bool IsPort(int port) { return port == 0 || port == 1; }

double ClampToLimits(double f)
{
    return std::min(TRange::GetUpperFrequencyLimit(), std::max(f, TRange::GetLowerFrequencyLimit()));
}

// Period of the automatic adjustment by its index.
uint32_t AdjustPeriodMs(uint8_t index)
{
    static constexpr uint32_t kPeriods[kMaxFOMAdjPeriod + 1] = {3000, 10000, 30000, 100000, 300000};
    return kPeriods[FOMAdjPeriodInEffect(index)];
}

} // namespace

void TRange::SetFOMState(bool on)
{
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

void TRange::SetFOMMultiplier(int port, int multiplier)
{
    if (!IsPort(port))
        return;
    multiplier = std::clamp(multiplier, -kMaxFomFactor, kMaxFomFactor);
    EditParams([&](RangeParam& p) { p.FOMMultiplier[port] = multiplier; });
}

void TRange::SetFOMDivider(int port, int divider)
{
    if (!IsPort(port))
        return;
    divider = std::clamp(divider, 1, kMaxFomFactor);
    EditParams([&](RangeParam& p) { p.FOMDivider[port] = divider; });
}

void TRange::SetFOMOffset(int port, double mhz)
{
    if (!IsPort(port) || !std::isfinite(mhz))
        return;
    const double upper = GetUpperFrequencyLimit();
    mhz = std::clamp(RoundToHertz(mhz), -upper, upper);
    EditParams([&](RangeParam& p) { p.FOMOffset[port] = mhz; });
}

void TRange::SetFOMAdjust(bool on)
{
    EditParams([&](RangeParam& p) { p.FOMAdjust = on; });
}

void TRange::SetFOMAdjPort(int port)
{
    port = std::clamp(port, 0, 1);
    EditParams([&](RangeParam& p) { p.FOMAdjPort = port; });
}

void TRange::SetFOMAdjValue(int port, double mhz)
{
    if (!IsPort(port) || !std::isfinite(mhz))
        return;
    mhz = std::clamp(RoundToHertz(mhz), -0.5, 0.5);
    EditParams([&](RangeParam& p) { p.FOMAdjValue[port] = mhz; });
}

void TRange::SetFOMAutoAdjust(bool on)
{
    EditParams([&](RangeParam& p) { p.FOMAutoAdjust = on; });
}

void TRange::SetFOMAdjPeriod(uint8_t period)
{
    EditParams([&](RangeParam& p) { p.FOMAdjPeriod = period; });
}

double TRange::FOMPortFrequency(int port, double f) const
{
    if (!params_.FOMState || !IsPort(port))
        return f;
    const double portFrequency =
        f * params_.FOMMultiplier[port] / params_.FOMDivider[port] + params_.FOMOffset[port];
    return ClampToLimits(portFrequency);
}

double TRange::GetFOMAdjValueForPort(int port) const
{
    if (params_.FOMState && params_.FOMAdjust && IsPort(port) && port == params_.FOMAdjPort)
        return params_.FOMAdjValue[port];
    return 0.0;
}

double TRange::AdjustedPortFrequency(int port, double f, TPortReach reach) const
{
    const double adjusted = FOMPortFrequency(port, f) + GetFOMAdjValueForPort(port);
    return reach == TPortReach::HeldToLimits ? ClampToLimits(adjusted) : adjusted;
}

double TRange::FOMBaseFrequency(int port, double x) const
{
    if (!params_.FOMState || !IsPort(port))
        return x;
    double base = x;
    if (params_.FOMMultiplier[port] != 0)
        base = (x - params_.FOMOffset[port]) * params_.FOMDivider[port] / params_.FOMMultiplier[port];
    if (params_.FOMAdjust && port == params_.FOMAdjPort)
        base -= params_.FOMAdjValue[port];
    return ClampToLimits(base);
}

bool TRange::CheckFOMAutoAdjust()
{
    if (CalibratorServices && CalibratorServices->FomAdjustBusy())
        return true;
    if (!params_.FOMState || !params_.FOMAdjust || !params_.FOMAutoAdjust)
        return false;
    const uint32_t elapsed = TimeGetTime() - FOMLastAdjustTime;
    if (elapsed >= AdjustPeriodMs(params_.FOMAdjPeriod)) {
        if (CalibratorServices)
            CalibratorServices->FrequencyOffsetAdjust(*this);
        FOMLastAdjustTime = TimeGetTime();
    }
    return false;
}

} // namespace zl
