/*
 * Creates the lists and lines that belong to a trace through TFObject::Create, handing each the
 * trace it works for.
 */
#include "traces/TracePartsFactory.h"

#include "traces/LimitLine.h"
#include "traces/MarkerList.h"
#include "traces/Measurement.h"
#include "traces/MemoryList.h"
#include "traces/RippleLine.h"

namespace zl {

// Null until it is set, so a factory must be assigned before parts are created through this
// pointer.
ITracePartsFactory* TraceParts = nullptr;

TMemoryList* ITracePartsFactory::CreateMemoryList(TMeasurement& trace)
{
    return TFObject::Create<TMemoryList>(trace);
}

TLimitLine* ITracePartsFactory::CreateLimitLine(TMeasurement& trace) { return TFObject::Create<TLimitLine>(&trace); }

TRippleLine* ITracePartsFactory::CreateRippleLine(TMeasurement& trace)
{
    return TFObject::Create<TRippleLine>(&trace);
}

TMarkerList* ITracePartsFactory::CreateMarkerList(TMeasurement& trace)
{
    return TFObject::Create<TMarkerList>(&trace);
}

} // namespace zl
