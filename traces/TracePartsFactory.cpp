#include "traces/TracePartsFactory.h"

#include "traces/LimitLine.h"
#include "traces/MarkerList.h"
#include "traces/Measurement.h"
#include "traces/RippleLine.h"

namespace zl {

ITracePartsFactory* TraceParts = nullptr;

TLimitLine* TTracePartsFactory::CreateLimitLine(TMeasurement& trace) { return TFObject::Create<TLimitLine>(&trace); }

TRippleLine* TTracePartsFactory::CreateRippleLine(TMeasurement& trace)
{
    return TFObject::Create<TRippleLine>(&trace);
}

TMarkerList* TTracePartsFactory::CreateMarkerList(TMeasurement& trace)
{
    return TFObject::Create<TMarkerList>(&trace);
}

} // namespace zl
