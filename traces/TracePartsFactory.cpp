#include "traces/TracePartsFactory.h"

namespace zl {

ITracePartsFactory* TraceParts = nullptr;

} // namespace zl
