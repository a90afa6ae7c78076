#pragma once

#include "model/Complex.h"
#include "model/FPoint.h"

#include <string>
#include <vector>

namespace zl {
class TMarker;
class TMeasurement;
class TRangeView;
}

// What the order and averaging searches read of the channels, and how two
// readings are compared.
namespace zl::test {

// What a trace shows: SDATa and FDATa of the trace and of each memory, and
// every marker that is on.
struct TMarkerReading {
    int tag = 0;
    int tracking = -1; // the search kind it tracks, -1 when not tracking
    double x = 0.0;
    double value = 0.0;
    TComplex complex;
};
struct TTraceReading {
    int format = 0;
    bool timeDomain = false;
    std::vector<TComplex> corrected;
    std::vector<TComplex> formatted;
    std::vector<std::vector<TComplex>> memoryCorrected;
    std::vector<std::vector<TComplex>> memoryFormatted;
    // An incompatible memory is neither drawn nor reprocessed: it keeps what it held.
    std::vector<bool> memoryCompatible;
    std::vector<TMarkerReading> markers;
    // The limit test's failing runs (segment, first, last) and the ripple
    // test's failing points, each led by its verdict.
    std::vector<int> limitVerdict;
    std::vector<int> rippleVerdict;
};
using TChannelReading = std::vector<TTraceReading>;

// Every trace's markers deleted and one new where the readings take it, so
// that nothing inherits where a time window pushed a marker before.
void PlaceMarkers(TRangeView& view);
// The trace's first marker, made where the readings take it when it has none.
TMarker& FirstMarker(TMeasurement& trace);
// Gives every trace that marker where it has none.
void EnsureMarkers(TRangeView& view);
TChannelReading ReadChannel(const TRangeView& view);
// Both channels, every trace given a marker.
TChannelReading ReadBoth();
// Without the verdicts of traces in the time domain (see the order search).
TChannelReading WithoutTimeDomainVerdicts(TChannelReading reading);
// The first place where `b` differs from `a` by more than `relative`
// (against the larger magnitude of the two, or of the vector, or of a unit
// where the whole vector is near 0), as text; empty when they agree.
// Memories are compared only where both are compatible, markers that do not
// track only where they stand at one stimulus, tracking markers by the value
// found (and, compared exactly, its stimulus); phases a whole turn apart
// agree (a value on the negative real axis reads 180 or -180 as rounding
// has it).
std::string ReadingDifference(const TChannelReading& a, const TChannelReading& b, double relative);

// Every trace of both channels recomputed from the points as after a new
// point list; `tested`: with both lines tested whatever their switches, as
// after a recall.
void RecomputeAll(bool tested = false);

// What a range's points measured: what the receivers read, before the
// corrections in force.
struct TPointValues {
    double frequency = 0.0;
    bool hasReading = false;
    TPointReading reading;
};
std::vector<TPointValues> ReadPoints(const TRangeView& view);
// A point whose reading changed or was lost, or that reads the unmeasured
// value, as text; empty when every point kept what was measured.
std::string LostPoint(const TRangeView& view, const std::vector<TPointValues>& held);

} // namespace zl::test
