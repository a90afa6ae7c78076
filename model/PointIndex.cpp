/*
 * Finds the index of the sweep interval that holds a stimulus value. FindPointIndex settles values
 * outside the sweep, estimates an index from the sweep's spacing, and lets PointWalk step from
 * there to the interval by comparing real point values. The estimate therefore only has to be
 * near: an error costs steps, not correctness, as long as the points ascend.
 */
#include "model/PointIndex.h"

#include "model/Complex.h"
#include "model/Range.h"
#include "platform/Saturate.h"

#include <algorithm>
#include <cmath>

namespace zl {
namespace {

class PointWalk {
public:
    // The last interval starts at the last point but one: 201 points give 199.
    PointWalk(const TRange& range) : range_(range), last_(range.PointCount() - 2) {}

    int Last() const { return last_; }

    // From the estimate e to the interval that holds x.
    int From(int e, double x) const
    {
        if (e > last_)
            return last_;
        if (e < 0)
            return 0;
        if (x <= Value(e)) {
            while (e > 0 && x < Value(e))
                --e;
        } else {
            // A value exactly on a point belongs to the interval starting there, except at the
            // last point, which stays in the last interval.
            while (e < last_ && Value(e + 1) <= x)
                ++e;
        }
        return e;
    }

private:
    double Value(int i) const
    {
        const TBasePoint* p = range_.BasePoint(i);
        if (!p)
            return 0.0;
        return range_.Params().SweepMode == kSweepPow ? p->Power : p->Frequency;
    }

    const TRange& range_;
    int last_;
};

// Halfway through 201 points gives 0.5 * 200 = 100; saturating keeps a huge fraction within int.
int Estimate(double fraction, int points) { return SaturateToInt(fraction * (points - 1)); }

int InSegments(const TRange& range, const PointWalk& walk, double x)
{
    const int segments = range.GetSegmentCount();
    if (x < range.GetSegmentStart(0))
        return 0;
    const double end = range.GetSegmentStop(segments - 1);
    if (x > end || NearlyEqual(x, end))
        return walk.Last();
    // Counts the points of the segments before the one being tested, which makes it the index of
    // that segment's first point.
    int first = 0;
    int holder = -1;
    for (int k = 0; k < segments; ++k) {
        const double start = range.GetSegmentStart(k);
        const double stop = range.GetSegmentStop(k);
        if (NearlyEqual(x, start) || NearlyEqual(x, stop) || (start < x && x < stop)) {
            holder = k;
            break;
        }
        first += range.GetSegmentPoints(k);
        // In a gap between segments the answer is the next segment's first point: index 11 after a
        // first segment of 11 points.
        if (k + 1 < segments && range.GetSegmentStop(k) < x && x < range.GetSegmentStart(k + 1))
            return std::min(first, walk.Last());
    }
    if (holder < 0)
        holder = 0;
    const double start = range.GetSegmentStart(holder);
    const double stop = range.GetSegmentStop(holder);
    // A segment without width would make the fraction below divide by zero.
    if (NearlyEqual(start, stop))
        return std::min(first, walk.Last());
    return walk.From(first + Estimate((x - start) / (stop - start), range.GetSegmentPoints(holder)), x);
}

} // namespace

int FindPointIndex(const TRange& range, double x)
{
    const PointWalk walk(range);
    // With fewer than three points there is at most one interval, and NaN would fail every
    // comparison below.
    if (walk.Last() <= 0 || std::isnan(x))
        return 0;
    const RangeParam& p = range.Params();
    const int n = range.PointCount();
    if (p.SweepMode == kSweepPow) {
        if (x < p.MinPower)
            return 0;
        if (x > p.MaxPower)
            return walk.Last();
        if (NearlyEqual(p.MinPower, p.MaxPower))
            return 0;
        return walk.From(Estimate((x - p.MinPower) / (p.MaxPower - p.MinPower), n), x);
    }
    if (p.SweepMode == kSweepSegm)
        return InSegments(range, walk, x);

    const double lo = p.MinFrequency;
    const double hi = p.MaxFrequency;
    if (x < lo)
        return 0;
    if (x > hi)
        return walk.Last();
    if (NearlyEqual(lo, hi))
        return 0;
    switch (p.SweepMode) {
    case kSweepLin:
        return walk.From(Estimate((x - lo) / (hi - lo), n), x);
    case kSweepLog:
        // Equal ratios are equal steps: from 1 to 100 MHz, 10 MHz lies at fraction 0.5.
        return walk.From(Estimate(std::log(x / lo) / std::log(hi / lo), n), x);
    case kSweepCalGrid: {
        // The grid's steps: 0.05 MHz up to 1 MHz, 0.1 to 3, 1 to 100, 2 to 300, 5 above.
        double e;
        if (x > 298)
            e = FindPointIndex(range, 298) + (x - 300) * 0.2;
        else if (x > 99)
            e = FindPointIndex(range, 99) + (x - 100) * 0.5;
        else if (x > 2.9)
            e = FindPointIndex(range, 2.9) + (x - 3);
        else if (x > 0.9)
            e = FindPointIndex(range, 0.9) + (x - 1) * 10;
        else
            e = (x - 0.3) * 20;
        return walk.From(SaturateToInt(e), x);
    }
    default:
        // Any other sweep mode gives -1, which is no valid index.
        return -1;
    }
}

} // namespace zl
