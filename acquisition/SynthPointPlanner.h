#pragma once

#include "model/PointPlanner.h"

namespace zl {

class TSynthesizerZL2650;

// The point planner of the instrument: limits from the synthesizer
// parameters, and for each point a signal plan and a heterodyne plan one IF
// above what the signal really produces (through the range's
// frequency-offset mapping), retried with other plan positions while the
// pair would put a spur on the IF. Start-up installs it in PointPlanner.
class TSynthPointPlanner final : public IPointPlanner {
public:
    static constexpr int kSignalPlans = 7;
    static constexpr int kHeterodynePlans = 7;

    explicit TSynthPointPlanner(TSynthesizerZL2650& synthesizer) : synth_(synthesizer) {}

    double LowerFrequencyLimit() const override;
    double UpperFrequencyLimit() const override;
    double FrequencyResolution() const override;
    double IFAccuracy() const override;
    double IntermediateFrequency() const override;

    bool PlanPointSettings(const TRange& range, double frequency, double accuracy, TPortReach reach,
                           TPointSettings& settings) override;
    bool PlanSynthesizerPair(double signalFrequency, double heterodyneFrequency, double accuracy,
                             TPointSettings& settings) override;

private:
    TSynthesizerZL2650& synth_;
};

} // namespace zl
