#pragma once

#include "model/Range.h"
#include "tests/traces/TraceChannel.h"
#include "traces/Marker.h"
#include "traces/MarkerList.h"
#include "traces/Measurement.h"

#include <utility>
#include <vector>

namespace zl::test {

// One Real-format trace showing the given values on a linear sweep of
// start..stop MHz, with the program's own marker list.
class MarkerTrace {
public:
    explicit MarkerTrace(const std::vector<double>& values, double start = 100.0, double stop = 200.0)
        : channel(kSweepLin, start, stop, static_cast<int>(values.size()))
    {
        TraceParts = &realParts;
        trace = &channel.Add(kMeasS11, kFormatReal);
        Show(values);
    }
    // The same over a segment sweep, one value per point.
    MarkerTrace(TSegments segments, const std::vector<double>& values)
        : channel(kSweepSegm, 0.0, 0.0, 0, std::move(segments))
    {
        TraceParts = &realParts;
        trace = &channel.Add(kMeasS11, kFormatReal);
        Show(values);
    }
    ~MarkerTrace() { TraceParts = &channel.parts; }
    MarkerTrace(const MarkerTrace&) = delete;
    MarkerTrace& operator=(const MarkerTrace&) = delete;

    // New values as a finished sweep brings them.
    void Show(const std::vector<double>& values)
    {
        channel.SetS([&](int i, double) { return TComplex(values[static_cast<size_t>(i)], 0.0); });
        trace->Recalculate();
    }
    void Sweep(const std::vector<double>& values)
    {
        channel.SetS([&](int i, double) { return TComplex(values[static_cast<size_t>(i)], 0.0); });
        for (int i = 0; i < channel.Points(); ++i) {
            channel.Range().CurrentPoint = i;
            trace->UpdateCurrentPoint();
        }
        trace->FinishSweep();
    }
    TMarkerList& List() { return *trace->Markers(); }
    TMarker& AddMarker()
    {
        List().AddMarker();
        return *List().GetActiveMarker();
    }

    TraceChannel channel;
    ITracePartsFactory realParts;
    TMeasurement* trace = nullptr;
};

} // namespace zl::test
