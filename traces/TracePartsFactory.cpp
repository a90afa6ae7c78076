#include "traces/TracePartsFactory.h"

#include "traces/MemoryList.h"

namespace zl {

ITracePartsFactory* TraceParts = nullptr;

TMemoryList* ITracePartsFactory::CreateMemoryList(TMeasurement& trace)
{
    return TFObject::Create<TMemoryList>(trace);
}

} // namespace zl
