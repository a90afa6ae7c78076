/*
 * Handlers for the nodes that count, define and select traces, and for those that read and set the
 * active trace. Two ways lead to a trace: Addressed takes the item index the call carries, while
 * ActiveTrace takes the channel's active one, and both throw when there is no such trace. Select
 * ties them together by making an addressed trace the active one. Point data leaves as a flat
 * array of real and imaginary parts, built by Pairs for live traces and memories alike.
 */
#include "automation/TraceNodes.h"

#include "automation/AutoCall.h"
#include "automation/AutoErrors.h"
#include "automation/MainWindowChannels.h"
#include "automation/TraceAccess.h"
#include "traces/MeasMode.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/MemoryList.h"
#include "traces/MemoryTrace.h"
#include "traces/RangeView.h"
#include "traces/TraceFormat.h"

#include <algorithm>
#include <vector>

namespace zl::trace_nodes {

namespace {

TMeasureList& Traces(TCall& c) { return c.View().Measurements(); }

// The trace a PARameter node names; 202 once it is gone.
TMeasurement& Addressed(TCall& c)
{
    // Looked up again on each call, with no pointer kept, because traces can be deleted between
    // calls.
    TMeasurement* trace = Traces(c).GetMeasurement(c.ItemIndex());
    if (!trace)
        throw ScpiError(kErrTraceIndex);
    return *trace;
}

TAutoValue Int(int value) { return int64_t{value}; }

// Real and imaginary part of every point.
template <typename Source>
std::vector<double> Pairs(const Source& source, int n, TComplex (Source::*at)(int) const)
{
    std::vector<double> values;
    // Without the clamp a negative n would turn into a huge size_t. With it such an n gives an
    // empty array, as the loop does not run either. Three points give six values, each real part
    // followed by its imaginary part.
    values.reserve(static_cast<size_t>(std::max(n, 0)) * 2);
    for (int i = 0; i < n; ++i) {
        const TComplex v = (source.*at)(i);
        values.push_back(v.real());
        values.push_back(v.imag());
    }
    return values;
}

// The active memory of the active trace; two zeros stand for none.
TAutoValue MemoryPairs(TCall& c, TComplex (TMemoryTrace::*at)(int) const)
{
    // Either step can come up empty: the trace may have no memory list, or the list no active
    // memory.
    const TMemoryList* memories = ActiveTrace(c).Memories();
    const TMemoryTrace* memory = memories ? memories->GetActiveMemoryTrace() : nullptr;
    if (!memory)
        return std::vector<double>{0.0, 0.0};
    // The length is the memory's own point count, not that of the live trace.
    return Pairs(*memory, memory->PointCount(), at);
}

// The size of the display data sets the length for both the formatted and the corrected read.
int PointCount(const TMeasurement& trace) { return static_cast<int>(trace.DisplayData().size()); }

} // namespace

// ---- CALCulate:PARameter -------------------------------------------------------------

TAutoValue GetCount(TCall& c) { return Int(Traces(c).MeasurementCount()); }

// Brings the number of traces to the value, clamped to 1..kMaxMeasurements, so 0 is taken as 1 and
// not refused. At most one of the two loops does any work. Going from 3 to 1 deletes whichever
// trace is active, twice; going from 1 to 3 adds two S11 log-magnitude traces.
TAutoValue PutCount(TCall& c)
{
    TMeasureList& list = Traces(c);
    const int target = std::clamp(ReadInt32(c.Value()), 1, TMeasureList::kMaxMeasurements);
    // Each step must change the count; a refusal ends the loop.
    while (list.MeasurementCount() > target) {
        // Deletion is judged by the count before and after it; without this test a refused
        // deletion would loop forever.
        const int before = list.MeasurementCount();
        list.DeleteActiveMeasurement();
        if (list.MeasurementCount() == before)
            break;
    }
    while (list.MeasurementCount() < target)
        if (!list.AddMeasurement(kMeasS11, kFormatLogMag))
            break;
    return {};
}

TAutoValue GetDefine(TCall& c) { return Addressed(c).GetMeasModeText(); }

TAutoValue PutDefine(TCall& c)
{
    Addressed(c).SetMeasModeText(ReadText(c.Value()));
    return {};
}

TAutoValue Select(TCall& c)
{
    // Called for its check alone: a missing trace throws here, before the active channel has been
    // changed.
    Addressed(c);
    c.Channels().SetActiveChannel(c.ChannelIndex());
    Traces(c).SetActiveMeasurement(c.ItemIndex());
    return {};
}

// A state may give any port to a trace of parameter 5.
TAutoValue GetSourcePort(TCall& c) { return int64_t{Addressed(c).Port()} + 1; }

// Choosing a port sets the whole measurement mode: 1 gives kMeasAbsA and 2 gives kMeasAbsB,
// whatever the trace measured before. Other numbers change nothing and raise no error, though a
// missing trace still does.
TAutoValue PutSourcePort(TCall& c)
{
    TMeasurement& trace = Addressed(c);
    switch (ReadInt32(c.Value())) {
    case 1: trace.SetMeasMode(kMeasAbsA); break;
    case 2: trace.SetMeasMode(kMeasAbsB); break;
    default: break;
    }
    return {};
}

// ---- CALCulate:SELected ----------------------------------------------------------------

TAutoValue GetFormat(TCall& c) { return ActiveTrace(c).GetTraceFormatText(); }

TAutoValue PutFormat(TCall& c)
{
    ActiveTrace(c).SetTraceFormatText(ReadText(c.Value()));
    return {};
}

// The trace keeps Group Delay in seconds already for these two.
TAutoValue GetFormattedData(TCall& c)
{
    const TMeasurement& trace = ActiveTrace(c);
    return Pairs(trace, PointCount(trace), &TMeasurement::FormattedDataAt);
}

TAutoValue GetFormattedMemory(TCall& c) { return MemoryPairs(c, &TMemoryTrace::FormattedDataAt); }

TAutoValue GetCorrectedData(TCall& c)
{
    const TMeasurement& trace = ActiveTrace(c);
    return Pairs(trace, PointCount(trace), &TMeasurement::CorrectedDataAt);
}

TAutoValue GetCorrectedMemory(TCall& c) { return MemoryPairs(c, &TMemoryTrace::CorrectedDataAt); }

TAutoValue GetMathFunction(TCall& c) { return ActiveTrace(c).GetDataMathText(); }

TAutoValue PutMathFunction(TCall& c)
{
    ActiveTrace(c).SetDataMathText(ReadText(c.Value()));
    return {};
}

TAutoValue Memorize(TCall& c)
{
    // A trace without a memory list is passed over, and the client gets the same empty answer as
    // after a stored memory.
    if (TMemoryList* memories = ActiveTrace(c).Memories())
        memories->ReplaceAllMemories();
    return {};
}

TAutoValue GetSmoothingAperture(TCall& c) { return ActiveTrace(c).Settings().SmoAperture; }

TAutoValue PutSmoothingAperture(TCall& c)
{
    ActiveTrace(c).SetSmoAperture(ReadDouble(c.Value()));
    return {};
}

TAutoValue GetSmoothingState(TCall& c) { return ActiveTrace(c).Settings().Smoothing; }

TAutoValue PutSmoothingState(TCall& c)
{
    ActiveTrace(c).SetSmoothing(ReadBool(c.Value()));
    return {};
}

TAutoValue GetElectricalDelay(TCall& c) { return ActiveTrace(c).Settings().ElectricalDelay; }

TAutoValue PutElectricalDelay(TCall& c)
{
    ActiveTrace(c).SetElectricalDelay(ReadDouble(c.Value()));
    return {};
}

TAutoValue GetPhaseOffset(TCall& c) { return ActiveTrace(c).Settings().PhaseOffset; }

TAutoValue PutPhaseOffset(TCall& c)
{
    ActiveTrace(c).SetPhaseOffset(ReadDouble(c.Value()));
    return {};
}

TAutoValue GetConversionFunction(TCall& c) { return ActiveTrace(c).GetConversionTypeText(); }

TAutoValue PutConversionFunction(TCall& c)
{
    ActiveTrace(c).SetConversionTypeText(ReadText(c.Value()));
    return {};
}

TAutoValue GetConversionState(TCall& c) { return ActiveTrace(c).Settings().ConversionOn; }

TAutoValue PutConversionState(TCall& c)
{
    ActiveTrace(c).SetConversionOn(ReadBool(c.Value()));
    return {};
}

} // namespace zl::trace_nodes
