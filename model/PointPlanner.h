#pragma once

#include "model/FPoint.h"

namespace zl {

class TRange;

// What a range needs of the instrument's synthesizer: its frequency limits
// and the settings of one sweep point. The range decides which points it
// wants (TRange::Rebuild); the planner finds their synthesizer settings.
// Start-up installs the synthesizer's planner in PointPlanner; while none is
// installed ranges use a TPlainPointPlanner with the default limits.
class IPointPlanner {
public:
    virtual ~IPointPlanner() = default;

    // MHz.
    virtual double LowerFrequencyLimit() const = 0;
    virtual double UpperFrequencyLimit() const = 0;
    virtual double FrequencyResolution() const = 0;
    virtual double IFAccuracy() const = 0;
    virtual double IntermediateFrequency() const = 0;

    // The settings of a point of `range` at stimulus `frequency`, the signal
    // synthesizer within `accuracy` (both MHz), the synthesizers at the port
    // frequencies of `reach` (TRange::AdjustedPortFrequency). False when none
    // can be found: the range then leaves the point out.
    virtual bool PlanPointSettings(const TRange& range, double frequency, double accuracy, TPortReach reach,
                                   TPointSettings& settings) = 0;

    // Fresh plans of both synthesizers at given frequencies (MHz): the
    // signal within `accuracy`, the heterodyne within its own tolerance.
    // False when either cannot be planned.
    virtual bool PlanSynthesizerPair(double signalFrequency, double heterodyneFrequency, double accuracy,
                                     TPointSettings& settings) = 0;
};

// Not owned; null means the plain planner.
extern IPointPlanner* PointPlanner;

// The installed planner, or the plain one.
IPointPlanner& ActivePointPlanner();

// Installs a planner for the lifetime of the object (tests).
class ScopedPointPlanner {
public:
    explicit ScopedPointPlanner(IPointPlanner* planner) : old_(PointPlanner) { PointPlanner = planner; }
    ~ScopedPointPlanner() { PointPlanner = old_; }
    ScopedPointPlanner(const ScopedPointPlanner&) = delete;
    ScopedPointPlanner& operator=(const ScopedPointPlanner&) = delete;

private:
    IPointPlanner* old_;
};

} // namespace zl
