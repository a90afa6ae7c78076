/*
 * Finds the objects that node handlers work on and throws a ScpiError where there is none, so
 * callers get a reference and need no null check.
 */
#include "automation/TraceAccess.h"

#include "automation/AutoCall.h"
#include "automation/AutoErrors.h"
#include "calibration/CalibratorModule.h"
#include "traces/MeasureList.h"
#include "traces/RangeView.h"

namespace zl {

TMeasurement& ActiveTrace(TCall& c)
{
    TMeasurement* trace = c.View().Measurements().GetActiveMeasurement();
    if (!trace)
        throw ScpiError(kErrTraceIndex);
    return *trace;
}

TCalibratorModule& RequireCalibrator()
{
    if (!CalibratorModule)
        throw ScpiError(0);
    return *CalibratorModule;
}

} // namespace zl
