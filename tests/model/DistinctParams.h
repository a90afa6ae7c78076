#pragma once

#include "model/RangeParam.h"

namespace zl::test {

// A set in which every field differs from its default (file names included)
// and that a range takes as it stands where the network files it names are
// there: a fixture switch is never on without its network.
inline RangeParam DistinctParams()
{
    RangeParam p;
    p.NPoints = 777;
    p.SweepMode = kSweepSegm;
    p.CommonIFBW = 3000;
    p.MinFrequency = 1.5;
    p.MaxFrequency = 2.5;
    p.CommonDelay = 0.125;
    p.OutputPower = -3.5;
    p.PowerSlope = 0.75;
    p.MinPower = -20.0;
    p.MaxPower = -1.0;
    p.FixedFreq = 433.92;
    p.FOMState = true;
    p.FOMOffset = {10.5, -20.25};
    p.FOMMultiplier = {-3, 7};
    p.FOMDivider = {2, 9};
    p.FOMAdjust = true;
    p.FOMAdjPort = 1;
    p.FOMAdjValue = {0.001, -0.002};
    p.FOMAutoAdjust = true;
    p.FOMAdjPeriod = 4;
    p.SegmentCenterPriority = true;
    p.SegmentListIFBW = true;
    p.SegmentListPower = true;
    p.SegmentListDelay = true;
    p.ZConvEnabled = true;
    p.ZConvValue = {75.0, 25.0};
    p.EmbEnabled = {true, false};
    p.EmbFile = {"emb1.s2p", "emb2.s2p"};
    p.DeembEnabled = {false, true};
    p.DeembFile = {"de1.s2p", "de2.s2p"};
    p.AverageEnabled = true;
    p.AverageFactor = 16;
    return p;
}

} // namespace zl::test
