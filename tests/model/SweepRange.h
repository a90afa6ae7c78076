#pragma once

#include "model/Range.h"

namespace zl::test {

// A range without owner sweeping `points` points from start to stop (MHz, or
// dBm for a power sweep, then at `fixed` MHz) or over the given segments.
inline FOwned<TRange> SweepRange(uint8_t sweepMode, double start, double stop, int points, TSegments segments = {},
    double fixed = 100.0)
{
    FOwned<TRange> range = CreateOwned<TRange>(nullptr);
    RangeParam p;
    TSegments s;
    range->GetParams(p, s);
    p.SweepMode = sweepMode;
    p.NPoints = points;
    if (sweepMode == kSweepPow) {
        p.MinPower = start;
        p.MaxPower = stop;
        p.FixedFreq = fixed;
    } else {
        p.MinFrequency = start;
        p.MaxFrequency = stop;
    }
    range->ApplyParams(true, segments.empty() ? s : segments, p);
    return range;
}

} // namespace zl::test
