#include "model/PlainPointPlanner.h"

#include "model/FPoint.h"
#include "model/Range.h"

#include <algorithm>
#include <cmath>

namespace zl {

IPointPlanner* PointPlanner = nullptr;

IPointPlanner& ActivePointPlanner()
{
    static TPlainPointPlanner plain;
    return PointPlanner ? *PointPlanner : plain;
}

void TPlainPointPlanner::BuildPoints(TRange& range)
{
    const RangeParam& p = range.Params();
    const TPointSettings settings = PresetPointSettings();
    const int n = std::clamp(p.NPoints, kMinPoints, kMaxPoints);

    if (p.SweepMode == kSweepPow) {
        for (int i = 0; i < n; ++i) {
            double power = p.MinPower + (p.MaxPower - p.MinPower) / (n - 1) * i;
            power = std::clamp(power, kMinSourcePower, kMaxSourcePower);
            range.AddPoint(p.FixedFreq, power, p.CommonIFBW, settings);
        }
        return;
    }

    if (p.SweepMode == kSweepSegm) {
        for (const Segment& s : range.Segments()) {
            const int ifbw = p.SegmentListIFBW ? s.IFBW : p.CommonIFBW;
            const double power = p.SegmentListPower ? s.Power : p.OutputPower;
            for (int k = 0; k < s.Points; ++k) {
                double f = s.Points == 1 ? s.Start : s.Start + k * (s.Stop - s.Start) / (s.Points - 1);
                if (k == s.Points - 1)
                    f = s.Stop;
                range.AddPoint(f, power, ifbw, settings);
            }
        }
        return;
    }

    const double lo = p.MinFrequency;
    const double hi = p.MaxFrequency;
    const bool logarithmic = p.SweepMode == kSweepLog && lo > 0 && hi > 0;
    for (int i = 0; i < n; ++i) {
        double f;
        if (i == n - 1)
            f = hi;
        else if (logarithmic)
            f = lo * std::pow(hi / lo, static_cast<double>(i) / (n - 1));
        else
            f = lo + i * (hi - lo) / (n - 1);
        range.AddPoint(f, range.SlopedPower(f), p.CommonIFBW, settings);
    }
}

} // namespace zl
