#pragma once

// The two change paths of the range's setters; included by their sources only.

#include "model/Range.h"

#include <cmath>

namespace zl {

// The nearest multiple of 1 / stepsPerUnit, halves going up.
inline double RoundToSteps(double value, double stepsPerUnit) { return std::floor(value * stepsPerUnit + 0.5) / stepsPerUnit; }
// Levels and slopes go in 0.05 steps, delays in 0.005 ms, offsets in 1 Hz.
inline double RoundPower(double dbm) { return RoundToSteps(dbm, 20); }
inline double RoundDelay(double ms) { return RoundToSteps(ms, 200); }
inline double RoundToHertz(double mhz) { return RoundToSteps(mhz, 1e6); }

// Takes the whole set, lets `edit` change it, and applies it unforced.
template <typename Edit>
void TRange::EditParams(Edit edit, TReplan replan)
{
    RangeParam params;
    TSegments segments;
    GetParams(params, segments);
    edit(params);
    ApplySet(false, replan, std::move(segments), std::move(params));
}

// After a setter stored a value that the points take without a new plan.
template <typename UpdatePoints>
void TRange::ChangeInPlace(UpdatePoints update)
{
    SweepTime = 0.0;
    SweepTimeCount = 0;
    update();
    averageCount_ = 0;
    RaisePlanEvents();
    Raise(OnChange, this);
}

} // namespace zl
