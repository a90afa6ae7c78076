#include "traces/MeasureList.h"

#include "traces/Measurement.h"

namespace zl {

TMeasurement* TMeasureList::GetMeasurement(int i) const
{
    if (i < 0 || i >= MeasurementCount())
        return nullptr;
    return dynamic_cast<TMeasurement*>(Members()[static_cast<size_t>(i)]);
}

bool TMeasureList::HasPowerTrace() const
{
    for (int i = 0; i < MeasurementCount(); ++i) {
        const TMeasurement* trace = GetMeasurement(i);
        if (trace && trace->Settings().MeasMode == kMeasPower)
            return true;
    }
    return false;
}

} // namespace zl
