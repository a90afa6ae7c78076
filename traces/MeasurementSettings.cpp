#include "traces/Measurement.h"

#include "model/Range.h"
#include "traces/RangeView.h"
#include "traces/TimeLimits.h"

#include <algorithm>
#include <cmath>

namespace zl {

bool TMeasurement::StoreClamped(double& field, double value, double lo, double hi)
{
    if (!std::isfinite(value))
        return false;
    value = std::min(std::max(value, lo), hi);
    if (NearlyEqual(value, field))
        return false;
    field = value;
    return true;
}

void TMeasurement::SetTraceFormat(int format)
{
    if (format == settings_.TraceFormat || !IsFormatAllowed(format))
        return;
    settings_.TraceFormat = static_cast<uint8_t>(format);
    Recalculate();
    Changed();
}

void TMeasurement::SetConversionOn(bool on)
{
    if (on == settings_.ConversionOn)
        return;
    settings_.ConversionOn = on;
    if (on && !IsFormatAllowed(settings_.TraceFormat))
        settings_.TraceFormat = kFormatLinMag;
    Recalculate();
    Changed();
}

void TMeasurement::SetConversionType(int type)
{
    if (!IsConversionCode(type) || type == settings_.ConversionType)
        return;
    settings_.ConversionType = static_cast<uint8_t>(type);
    Recalculate();
    Changed();
}

void TMeasurement::SetPhaseOffset(double degrees)
{
    if (!StoreClamped(settings_.PhaseOffset, degrees, -360.0, 360.0))
        return;
    Recalculate();
    Changed();
}

void TMeasurement::SetElectricalDelay(double seconds)
{
    if (!StoreClamped(settings_.ElectricalDelay, seconds, -10.0, 10.0))
        return;
    Recalculate();
    Changed();
}

void TMeasurement::SetResponseType(int type)
{
    if (type < 0 || type > 2 || type == settings_.ResponseType)
        return;
    settings_.ResponseType = type;
    RecalculateTimeDomain();
    ReprocessMemories();
    Changed();
}

bool TMeasurement::IsTimeDomainAllowed() const
{
    const RangeParam& p = range_.Params();
    const bool sParameter = settings_.MeasMode == kMeasS11 || settings_.MeasMode == kMeasS21;
    return p.SweepMode == kSweepLin && sParameter && !p.FOMState && range_.GetSpanFrequency() != 0.0;
}

double TMeasurement::GetTimeMin() const { return zl::GetTimeMin(range_); }

double TMeasurement::GetTimeMax() const { return zl::GetTimeMax(range_); }

double TMeasurement::GetTransformStartDisplay() const
{
    const TTimeDisplayUnit unit = view_.TimeDisplayUnit();
    return TimeToDisplay(settings_.TransformStart, unit.MetricSystem, unit.VelocityFactor);
}

double TMeasurement::GetTransformStopDisplay() const
{
    const TTimeDisplayUnit unit = view_.TimeDisplayUnit();
    return TimeToDisplay(settings_.TransformStop, unit.MetricSystem, unit.VelocityFactor);
}

} // namespace zl
