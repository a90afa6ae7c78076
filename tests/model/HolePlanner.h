/*
 * Wraps a point planner so that a test can make chosen frequencies fail while the rest is planned
 * as usual. The base class passes each call to the wrapped planner, and the derived one refuses a
 * band in PlanPointSettings before passing on the others. Limits, resolution and synthesizer pairs
 * still come from the wrapped planner, even inside the band.
 */
#pragma once

#include "model/PointPlanner.h"

namespace zl::test {

// Another planner's answers, for a test to refuse some of them.
class ForwardingPlanner : public IPointPlanner {
public:
    explicit ForwardingPlanner(IPointPlanner& inner) : inner_(inner) {}
    double LowerFrequencyLimit() const override { return inner_.LowerFrequencyLimit(); }
    double UpperFrequencyLimit() const override { return inner_.UpperFrequencyLimit(); }
    double FrequencyResolution() const override { return inner_.FrequencyResolution(); }
    double IFAccuracy() const override { return inner_.IFAccuracy(); }
    double IntermediateFrequency() const override { return inner_.IntermediateFrequency(); }
    bool PlanPointSettings(const TRange& range, double f, double accuracy, TPortReach reach,
                           TPointSettings& settings) override
    {
        return inner_.PlanPointSettings(range, f, accuracy, reach, settings);
    }
    bool PlanSynthesizerPair(double s, double h, double accuracy, TPointSettings& settings) override
    {
        return inner_.PlanSynthesizerPair(s, h, accuracy, settings);
    }

private:
    // Not owned: the wrapped planner must outlive this object.
    IPointPlanner& inner_;
};

// Fails the points between two frequencies (MHz): the holes of the plan.
class HolePlanner final : public ForwardingPlanner {
public:
    HolePlanner(IPointPlanner& inner, double from, double to) : ForwardingPlanner(inner), from_(from), to_(to) {}
    bool PlanPointSettings(const TRange& range, double f, double accuracy, TPortReach reach,
                           TPointSettings& settings) override
    {
        // Both ends are excluded: with 100 and 200, 150 fails but 100 and 200 are still planned. A
        // refused point never reaches the inner planner, so settings stays as the caller passed
        // it.
        return !(f > from_ && f < to_) && ForwardingPlanner::PlanPointSettings(range, f, accuracy, reach, settings);
    }

private:
    double from_, to_;
};

} // namespace zl::test
