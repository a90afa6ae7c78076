#pragma once

namespace zl {

class TRange;

// The highest time of the transform and the gate (the lowest is its
// negative): (N - 1) / span over a sweep of N points; 1e5 s for a zero span.
// Seconds, from a span in MHz.
double TimeDomainLimit(int points, double spanMHz);

// Display units of times: 0 ns, 1 metres, 2 feet (distance by the velocity
// factor, taken within 0.001..1 as its setter clamps it).
enum class MetricSystem { Time = 0, Metric = 1, Imperial = 2 };

// The unit a stored code shows: a state may hold any, and a code past feet
// shows times in ns wherever a time is shown.
inline MetricSystem MetricSystemOf(int code)
{
    return code == 1 ? MetricSystem::Metric : code == 2 ? MetricSystem::Imperial : MetricSystem::Time;
}

// The main window's choice of the display unit, which every channel hands
// to its traces.
struct TTimeDisplayUnit {
    int MetricSystem = 0;
    double VelocityFactor = 1.0;
};

double TimeToDisplay(double seconds, int metricSystem, double velocityFactor);
// The unit a prefix letter typed after a display value counts in: seconds
// for ns (1e-9), the metre and the foot themselves (1).
double TimeDisplayUnitFactor(int metricSystem);
double TimeFromDisplay(double value, int metricSystem, double velocityFactor);

// The time limits of the transform and the gate over a channel's sweep, in
// seconds and in the display unit.
double GetTimeMin(const TRange& range);
double GetTimeMax(const TRange& range);
double GetTimeMinDisplay(const TRange& range, int metricSystem, double velocityFactor);
double GetTimeMaxDisplay(const TRange& range, int metricSystem, double velocityFactor);

} // namespace zl
