#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zl {

class ByteReader;
class ByteWriter;

// One segment of a segment sweep. Its 40-byte stored form (WriteSegment) is
// part of calibration streams.
struct Segment {
    double Start = 0.0; // MHz
    double Stop = 0.0;  // MHz
    int32_t Points = 2;
    int32_t IFBW = 10000; // Hz, used while the range's SegmentListIFBW is on
    double Delay = 0.0;   // ms per point, used while SegmentListDelay is on
    double Power = -10.0; // dBm, used while SegmentListPower is on

    bool operator==(const Segment&) const = default;
};

// The segment table in sweep order.
using TSegments = std::vector<Segment>;

constexpr size_t kSegmentSize = 40;

// The segment a new table holds: zero span at the lower frequency limit.
Segment DefaultSegment(double lowerLimit);

void WriteSegment(ByteWriter& out, const Segment& segment);
// Throws std::out_of_range when fewer than 40 bytes remain.
Segment ReadSegment(ByteReader& in);

// The IF bandwidths a segment can have, Hz.
constexpr int kSegmentIFBandwidths[] = {10, 30, 100, 300, 1000, 3000, 10000, 30000};
// The nearest of them; a tie goes to the smaller one.
int NearestSegmentIFBW(int bandwidth);

// The fewest points segment `i` may have: 1 for a zero-span segment of a
// table with more than one segment, else 2.
int SegmentMinPoints(const TSegments& table, size_t i);

// Brings a table that came from outside (a file, a stored set) into the
// table's invariants: one segment at least; each segment inside
// [stop of the one before (the lower limit for the first), upper limit] with
// start <= stop; points from the minimum up to 10001 in all (trailing
// segments that no longer fit are dropped); IF bandwidth at least 10 Hz;
// delay 0..320 ms and power -55..+3 dBm; no NaN or infinity. A table that
// already keeps them is left exactly as it is.
void NormalizeSegments(TSegments& table, double lowerLimit, double upperLimit);

} // namespace zl
