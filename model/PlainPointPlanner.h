#pragma once

#include "model/PointPlanner.h"
#include "model/RangeParam.h"

namespace zl {

// Points without synthesizer settings: every planned point exists, at its
// nominal stimulus, with empty synthesizer settings (the preset blocks only).
// Serves where no synthesizer is present and in tests; the calibration grid
// is planned as a linear sweep here.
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
    void BuildPoints(TRange& range) override;
};

} // namespace zl
