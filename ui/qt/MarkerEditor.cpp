/*
 * Places a number editor over the active marker's readout in a channel window and ties it to that
 * marker's stimulus value. The readout's rectangle is known only once the marker table has been
 * painted, so an empty one is first given a repaint to fill it. The editor's callbacks hold the
 * channel by reference and the marker by its number, so the channel must outlive the editor.
 */
#include "ui/qt/MarkerEditor.h"

#include "display/ViewProperties.h"
#include "display/qt/DrawingPlaneWidget.h"
#include "display/qt/InplacedEdit.h"
#include "display/qt/RangeViewFrame.h"
#include "traces/Marker.h"
#include "traces/MarkerList.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"

#include <cmath>

namespace zl {

namespace {

// The marker with this number on the channel's active trace, while it exists.
TMarker* MarkerOf(TRangeView& channel, int number)
{
    TMeasurement* trace = channel.Measurements().GetActiveMeasurement();
    TMarkerList* list = trace ? trace->Markers() : nullptr;
    return list && list->MarkerExists(number) ? list->GetMarker(number) : nullptr;
}

} // namespace

TInplacedEdit* OpenMarkerStimulusEditor(QWidget* frame, TRangeView& channel)
{
    auto* view = dynamic_cast<TRangeViewFrame*>(frame);
    TMeasurement* trace = channel.Measurements().GetActiveMeasurement();
    TMarkerList* list = trace ? trace->Markers() : nullptr;
    TMarker* marker = list ? list->GetActiveMarker() : nullptr;
    if (!view || !marker)
        return nullptr;
    TDrawingPlaneWidget& plot = view->Plot();
    // A marker made a moment ago has no readout yet: the table is laid out by a paint.
    if (marker->Readout.Rect.Right == marker->Readout.Rect.Left && plot.isVisible())
        plot.repaint();
    // Read after the repaint. If it is still empty, as on a hidden plot, there is nowhere to put
    // an editor and the result is null.
    const TRect& r = marker->Readout.Rect;
    if (r.Right <= r.Left)
        return nullptr;

    // Copied into the callbacks in place of the pointer, and looked up on the trace that is active
    // at the time of each call.
    const int number = marker->Tag;
    TInplacedEdit::TNumberEditing editing;
    editing.OnGetValue = [&channel, number] {
        const TMarker* m = MarkerOf(channel, number);
        return m ? m->GetStimulusValue() : 0.0;
    };
    editing.OnSetValue = [&channel, number](double value) {
        // NaN and infinity are dropped here, and the marker keeps the value it had.
        if (TMarker* m = MarkerOf(channel, number); m && std::isfinite(value))
            m->SetStimulusValue(value);
    };
    // The marker is const here: it only works out the step on the editor's own value, and
    // OnSetValue is what changes the marker.
    editing.OnIncrement = [&channel, number](double& value, int n) {
        if (const TMarker* m = MarkerOf(channel, number); m && std::isfinite(value))
            m->StepStimulusValue(value, n);
    };
    editing.UseSuffixes = false;
    editing.DelayedIncrement = true;
    const TColor color = ViewProperties ? ViewProperties->GetMainColor(trace->TraceIndex) : TColor{};
    // QRect takes a width and a height, not a second corner: Left 10 and Right 70 give a width of
    // 60.
    return TInplacedEdit::ForPlot(&plot, QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), color, QString(),
                                  TExpDirection::edCenter, std::move(editing));
}

} // namespace zl
