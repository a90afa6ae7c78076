/*
 * Batches a table's edits with a nesting counter: while it is above zero, requests to test or
 * notify only set flags, and the outermost end acts on them once. The test runs before the
 * notification, so listeners find the new result.
 */
#include "traces/TraceTestTable.h"

#include "traces/Measurement.h"
#include "traces/RangeView.h"

#include <utility>

namespace zl {

TMeasurement* TTraceTestTable::Trace() const { return OwnerAs<TMeasurement>(); }

void TTraceTestTable::Changed()
{
    if (updating_ > 0) {
        pendingTest_ = true;
        pendingNotify_ = true;
        return;
    }
    RunTest();
    NotifyChanged();
}

void TTraceTestTable::EndUpdate()
{
    if (updating_ == 0 || --updating_ > 0)
        return;
    // Both flags are cleared before the test and the notification run, so a batch opened from
    // within either starts with none pending.
    const bool test = std::exchange(pendingTest_, false);
    if (std::exchange(pendingNotify_, false)) {
        if (test)
            RunTest();
        NotifyChanged();
    }
}

void TTraceTestTable::NotifyChanged()
{
    if (updating_ > 0) {
        pendingNotify_ = true;
        return;
    }
    if (TMeasurement* trace = Trace()) {
        trace->View().RequestRepaint();
        trace->View().RaiseChannelChange(this);
    }
}

} // namespace zl
