/*
 * Stores segments as fixed-size records and forces tables of unknown origin into the sweep's
 * limits. ReadSegment checks only the length, so what it returns may still break those limits
 * until NormalizeSegments has run. That function settles frequencies before points, because
 * SegmentMinPoints decides by comparing start with stop.
 */
#include "model/Segment.h"

#include "model/Complex.h"
#include "model/RangeParam.h"
#include "platform/ByteCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zl {

Segment DefaultSegment(double lowerLimit)
{
    Segment s;
    s.Start = lowerLimit;
    s.Stop = lowerLimit;
    return s;
}

void WriteSegment(ByteWriter& out, const Segment& s)
{
    out.F64(s.Start);  // 0
    out.F64(s.Stop);   // 8
    out.I32(s.Points); // 16
    out.I32(s.IFBW);   // 20
    out.F64(s.Delay);  // 24
    out.F64(s.Power);  // 32
}

Segment ReadSegment(ByteReader& in)
{
    if (in.Remaining() < kSegmentSize)
        throw std::out_of_range("segment record shorter than 40 bytes");
    Segment s;
    s.Start = in.F64();
    s.Stop = in.F64();
    s.Points = in.I32();
    s.IFBW = in.I32();
    s.Delay = in.F64();
    s.Power = in.F64();
    return s;
}

int NearestSegmentIFBW(int bandwidth)
{
    int best = kSegmentIFBandwidths[0];
    // Widened first, as the difference of two ints can overflow an int.
    long long bestDiff = std::llabs(static_cast<long long>(bandwidth) - best);
    for (int candidate : kSegmentIFBandwidths) {
        long long diff = std::llabs(static_cast<long long>(bandwidth) - candidate);
        // Strictly less, so the earlier candidate wins a tie: 20 is 10 away from both 10 and 30
        // and gives 10.
        if (diff < bestDiff) {
            best = candidate;
            bestDiff = diff;
        }
    }
    return best;
}

int SegmentMinPoints(const TSegments& table, size_t i)
{
    if (table.size() > 1 && i < table.size() && NearlyEqual(table[i].Start, table[i].Stop))
        return 1;
    return 2;
}

namespace {

double FiniteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

} // namespace

void NormalizeSegments(TSegments& table, double lowerLimit, double upperLimit)
{
    if (table.empty())
        table.push_back(DefaultSegment(lowerLimit));

    double lower = lowerLimit;
    for (Segment& s : table) {
        s.Start = std::min(upperLimit, std::max(FiniteOr(s.Start, lower), lower));
        s.Stop = std::min(upperLimit, std::max(FiniteOr(s.Stop, s.Start), s.Start));
        s.IFBW = std::max(s.IFBW, kMinIFBandwidth);
        s.Delay = std::clamp(FiniteOr(s.Delay, 0.0), 0.0, kMaxMeasDelay);
        s.Power = std::clamp(FiniteOr(s.Power, -10.0), kMinSourcePower, kMaxSourcePower);
        // The next segment may not start below this stop: after a stop of 500, a start of 300
        // becomes 500.
        lower = s.Stop;
    }

    // Drop trailing segments until the minimum points fit.
    long long minimumTotal = 0;
    for (size_t i = 0; i < table.size(); ++i)
        minimumTotal += SegmentMinPoints(table, i);
    while (table.size() > 1 && minimumTotal > kMaxPoints) {
        minimumTotal -= SegmentMinPoints(table, table.size() - 1);
        table.pop_back();
    }

    // Taken afresh after the dropping: a zero-span segment left alone now needs 2 points, not 1.
    std::vector<int> minimum(table.size());
    long long minimumRest = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        minimum[i] = SegmentMinPoints(table, i);
        minimumRest += minimum[i];
    }
    long long used = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        Segment& s = table[i];
        minimumRest -= minimum[i];
        // Later segments keep their minimum. Two spans asking 10000 points each get 10001 - 0 - 2
        // = 9999 and 10001 - 9999 - 0 = 2.
        const long long room = kMaxPoints - used - minimumRest;
        s.Points = static_cast<int32_t>(std::clamp<long long>(s.Points, minimum[i], room));
        // Start and stop were only nearly equal here; one point needs one exact frequency.
        if (s.Points == 1)
            s.Stop = s.Start;
        used += s.Points;
    }
}

} // namespace zl
