/*
 * Passes the requests of the spur search on to the main window, asking it for the scanner, range
 * or trace anew on each call, so that a switch of layout or channel counts at once. Without an
 * active trace the trace setters do nothing.
 */
#include "ui/NeedleSearchHost.h"

#include "model/Range.h"
#include "traces/Measurement.h"
#include "ui/MainFrm.h"

namespace zl {

TScanner* TNeedleSearchHost::Scanner() { return frm_.Scanner(); }

void TNeedleSearchHost::SetChannelLayout(int layout) { frm_.SetChannelLayout(layout); }

TRange* TNeedleSearchHost::ActiveRange() { return frm_.ActiveRange(); }

void TNeedleSearchHost::SetTraceFormat(int format)
{
    if (TMeasurement* trace = frm_.ActiveTrace())
        trace->SetTraceFormat(format);
}

void TNeedleSearchHost::SetupTrace(int measMode, int format, double scaleDiv, double refValue)
{
    if (TMeasurement* trace = frm_.ActiveTrace()) {
        trace->SetMeasMode(measMode);
        trace->SetTraceFormat(format);
        trace->SetScaleDiv(scaleDiv);
        trace->SetRefValue(refValue);
    }
}

void TNeedleSearchHost::ReadTrace(std::vector<double>& values, std::vector<double>& stimuli)
{
    // Emptied first, so that a missing trace or range gives two empty lists and not the readings
    // of an earlier call.
    values.clear();
    stimuli.clear();
    const TMeasurement* trace = frm_.ActiveTrace();
    const TRange* range = frm_.ActiveRange();
    if (!trace || !range)
        return;
    const int n = range->PointCount();
    values.resize(static_cast<size_t>(n));
    stimuli.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        values[static_cast<size_t>(i)] = trace->ValueAt(i);
        stimuli[static_cast<size_t>(i)] = trace->StimulusAt(i);
    }
}

TNotifyEvent TNeedleSearchHost::MainSweepDone()
{
    // The handler holds the window and not this host, so it may outlive the host but not the
    // window.
    TMainFrm* frm = &frm_;
    return [frm](TFObject*) { frm->SweepDone(0); };
}

MainLoop& TNeedleSearchHost::EventLoop() { return *frm_.Loop(); }

} // namespace zl
