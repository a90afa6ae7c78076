/*
 * Looks up the active measurement of a channel and passes a null channel through as null.
 */
#include "ui/keys/ActiveTrace.h"

#include "traces/MeasureList.h"
#include "traces/RangeView.h"

namespace zl {

TMeasurement* ActiveTraceOf(TRangeView* channel)
{
    return channel ? channel->Measurements().GetActiveMeasurement() : nullptr;
}

} // namespace zl
