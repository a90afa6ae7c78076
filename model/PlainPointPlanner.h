#pragma once

#include "model/PointPlanner.h"
#include "model/RangeParam.h"

namespace zl {

// Points without synthesizer settings: every point plans, with empty
// synthesizer settings (the preset blocks only). Serves where no synthesizer
// is present and in tests.
class TPlainPointPlanner : public IPointPlanner {
public:
    double lowerLimit = kDefaultLowerFrequency;
    double upperLimit = kDefaultUpperFrequency;
    double resolution = kDefaultFrequencyResolution;
    double ifAccuracy = 2e-7;
    double intermediateFrequency = 5.037;

    double LowerFrequencyLimit() const override { return lowerLimit; }
    double UpperFrequencyLimit() const override { return upperLimit; }
    double FrequencyResolution() const override { return resolution; }
    double IFAccuracy() const override { return ifAccuracy; }
    double IntermediateFrequency() const override { return intermediateFrequency; }
    bool PlanPointSettings(const TRange& range, double frequency, double accuracy, TPortReach reach,
                           TPointSettings& settings) override;
    bool PlanSynthesizerPair(double signalFrequency, double heterodyneFrequency, double accuracy,
                             TPointSettings& settings) override;
};

} // namespace zl
