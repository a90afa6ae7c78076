/*
 * Computes the time limits of a sweep and converts times between seconds and the display unit.
 * Distances use the speed of light times the velocity factor, and the two conversions are inverses
 * as long as both get the same unit and factor. Unit codes other than 1 and 2 fall to the default
 * branch, nanoseconds.
 */
#include "traces/TimeLimits.h"

#include "model/PhysicalConstants.h"
#include "model/Range.h"

#include <algorithm>
#include <cmath>

namespace zl {
namespace {

constexpr double kFoot = 0.3048;

double MetresPerSecond(double velocityFactor)
{
    // NaN would pass through the clamp, so a non-finite factor is replaced first. The lower bound
    // of 0.001 keeps the speed above zero, as TimeFromDisplay divides by it.
    if (!std::isfinite(velocityFactor))
        velocityFactor = 1.0;
    return kSpeedOfLight * std::clamp(velocityFactor, 0.001, 1.0);
}

} // namespace

double TimeDomainLimit(int points, double spanMHz)
{
    if (spanMHz == 0.0 || !std::isfinite(spanMHz))
        return 1e5;
    // 201 points over 1000 MHz give 200 / 1e9 = 2e-7 s; with fewer than two points the limit is 0.
    return std::max(points - 1, 0) / (spanMHz * 1e6);
}

double TimeToDisplay(double seconds, int metricSystem, double velocityFactor)
{
    switch (static_cast<MetricSystem>(metricSystem)) {
    case MetricSystem::Metric:
        return seconds * MetresPerSecond(velocityFactor);
    case MetricSystem::Imperial:
        return seconds * MetresPerSecond(velocityFactor) / kFoot;
    default:
        return seconds * 1e9;
    }
}

double TimeDisplayUnitFactor(int metricSystem)
{
    switch (static_cast<MetricSystem>(metricSystem)) {
    case MetricSystem::Metric:
    case MetricSystem::Imperial:
        // A letter prefixes the unit shown: 5000m in feet is 5 ft, not 5 m.
        return 1.0;
    default:
        return 1e-9;
    }
}

double TimeFromDisplay(double value, int metricSystem, double velocityFactor)
{
    switch (static_cast<MetricSystem>(metricSystem)) {
    case MetricSystem::Metric:
        return value / MetresPerSecond(velocityFactor);
    case MetricSystem::Imperial:
        // The division gives metres of travel per foot count, so the foot factor is applied to
        // turn feet into metres.
        return value / MetresPerSecond(velocityFactor) * kFoot;
    default:
        return value * 1e-9;
    }
}

double GetTimeMax(const TRange& range) { return TimeDomainLimit(range.PointCount(), range.GetSpanFrequency()); }

double GetTimeMin(const TRange& range) { return -GetTimeMax(range); }

double GetTimeMinDisplay(const TRange& range, int metricSystem, double velocityFactor)
{
    return TimeToDisplay(GetTimeMin(range), metricSystem, velocityFactor);
}

double GetTimeMaxDisplay(const TRange& range, int metricSystem, double velocityFactor)
{
    return TimeToDisplay(GetTimeMax(range), metricSystem, velocityFactor);
}

} // namespace zl
