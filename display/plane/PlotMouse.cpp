// The plot's mouse: hover highlights and kinds, presses, drags, the drag
// readout and the release that commits a drag or opens a menu.
#include "display/MouseInput.h"
#include "display/ViewProperties.h"
#include "display/plane/DrawingPlane.h"
#include "model/MeasureUnits.h"
#include "model/ModelEnvironment.h"
#include "model/Range.h"
#include "traces/Marker.h"
#include "traces/MarkerList.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeViewHost.h"
#include "traces/RangeView.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <initializer_list>
#include <vector>

namespace zl {

namespace {

// Compares the flags one by one with the pointer and toggles the first that
// differs; the rest of the group waits for the next event.
bool UpdateGroup(std::initializer_list<THotText*> group, TPoint p)
{
    // A move from one text of a group to another therefore takes two events. Going from the first
    // text to the second, one event clears the old flag and the next sets the new one.
    for (THotText* hot : group) {
        const bool over = hot->Rect.Contains(p);
        if (over != hot->Highlighted) {
            hot->Highlighted = over;
            return true;
        }
    }
    return false;
}

// The normal markers in number order, then the reference marker while it is on.
template <typename Step>
void ForEachMarker(TMarkerList& list, Step step)
{
    // A marker whose Tag differs from its slot is skipped, so the callers may use the Tag they
    // receive as an index into the same list.
    for (int i = 0; i < list.GetCount(); ++i)
        if (TMarker* marker = list.GetMarker(i); marker && marker->Tag == i)
            step(*marker);
    if (list.EnableReference)
        if (TMarker* reference = list.GetReferenceMarker(); reference && reference->Tag == kReferenceMarker)
            step(*reference);
}

// Unlike UpdateGroup this brings every visited marker up to date in one event, because |= calls
// UpdateHighlight even when changed is already true.
bool MarkerHighlights(TMeasurement& trace, TPoint p)
{
    bool changed = false;
    if (TMarkerList* list = trace.Markers())
        ForEachMarker(*list, [&](TMarker& marker) { changed |= marker.UpdateHighlight(p.X, p.Y); });
    return changed;
}

} // namespace

// The active trace alone decides whether the hot texts 9 to 13 take part in hovering and in the
// release. Without an active trace they do not.
bool TDrawingPlane::TransformOn() const
{
    const TMeasurement* active = RangeView->Measurements().GetActiveMeasurement();
    return active && active->Settings().EnableTransform;
}

// The range view may have no host, and then the request for a repaint is dropped.
void TDrawingPlane::InvalidatePlot()
{
    if (IRangeViewHost* host = RangeView->Host())
        host->InvalidatePlot();
}

// Brings the highlight flags up to date with the pointer and asks for one repaint at the end,
// however many groups changed. PaintBoxMouseUp reads these flags later to decide what to open.
void TDrawingPlane::UpdateHighlights(TPoint p)
{
    TChannelHotTexts& h = HotTexts;
    bool changed = UpdateGroup({&h[1], &h[2], &h[3], &h[4], &h[5], &h[6], &h[7], &h[8], &h[0]}, p);
    // While the transform is off these five flags keep their last values, so a reader must ask
    // TransformOn first, as PaintBoxMouseUp does.
    if (TransformOn())
        changed |= UpdateGroup({&h[9], &h[10], &h[11], &h[12], &h[13]}, p);
    TMeasureList& traces = RangeView->Measurements();
    for (int i = 0; i < traces.MeasurementCount(); ++i)
        if (TMeasurement* trace = traces.GetMeasurement(i)) {
            TTraceHotTexts& t = trace->HotTexts;
            changed |= UpdateGroup({&t.ParamHot, &t.FormatHot, &t.ScaleHot, &t.RefHot}, p);
        }
    // With one-measurement markers only the active trace's markers follow the pointer; otherwise
    // those of every trace do.
    if (!RangeView->OneMeasurementMarkers()) {
        for (int i = 0; i < traces.MeasurementCount(); ++i)
            if (TMeasurement* trace = traces.GetMeasurement(i))
                changed |= MarkerHighlights(*trace, p);
    } else if (TMeasurement* active = traces.GetActiveMeasurement()) {
        changed |= MarkerHighlights(*active, p);
    }
    if (changed)
        InvalidatePlot();
}

// Tests the markers of one trace and then its marker table. On a hit it sets kind, PickedTrace and
// PickedMarker together; on a miss it leaves all three as they were.
bool TDrawingPlane::MarkerTests(TMeasurement& trace, TPoint p, uint8_t& kind)
{
    TMarkerList* list = trace.Markers();
    if (!list)
        return false;
    bool found = false;
    // ForEachMarker cannot be stopped early, so found turns the remaining calls into no-ops. Where
    // markers overlap, the lowest number wins and the reference marker comes last.
    ForEachMarker(*list, [&](TMarker& marker) {
        if (found)
            return;
        if (marker.Readout.Rect.Contains(p))
            kind = hkMarkerReadout;
        else if (marker.LabelRect.Contains(p) || marker.AxisRect.Contains(p))
            kind = hkMarker;
        else
            return;
        found = true;
        PickedTrace = trace.TraceIndex;
        PickedMarker = marker.Tag;
    });
    if (found)
        return true;
    if (!list->TableRect.Contains(p))
        return false;
    kind = hkMarkerTable;
    PickedTrace = trace.TraceIndex;
    // With a LineHeight of 16 and a table top at 100, a pointer at y = 135 gives 35 / 16 = row 2.
    // A LineHeight of 0, as before the text is first measured, must not be divided by and gives
    // row 0.
    const int row = LineHeight > 0 ? (p.Y - list->TableRect.Top) / LineHeight : 0;
    // Rows below the last normal marker stand for the reference marker while it is on, and
    // otherwise fall back to marker 0.
    PickedMarker = row < list->GetCount() ? row : list->EnableReference ? kReferenceMarker : 0;
    return true;
}

// Finds what lies under the pointer; the first hit wins, so the order of the tests is the
// priority: channel texts, then each trace's texts, arrows and markers, then the stimulus band,
// then the scale strip. Besides returning the kind it records the picked trace and marker, which
// the next press uses.
uint8_t TDrawingPlane::EvaluateHoverKind(TPoint p)
{
    for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 0})
        if (HotTexts[static_cast<size_t>(i)].Rect.Contains(p))
            return hkChannelText;
    if (TransformOn())
        for (int i = 9; i <= 13; ++i)
            if (HotTexts[static_cast<size_t>(i)].Rect.Contains(p))
                return hkChannelText;

    TMeasureList& traces = RangeView->Measurements();
    const bool oneMarkers = RangeView->OneMeasurementMarkers();
    uint8_t kind = hkNone;
    for (int j = 0; j < traces.MeasurementCount(); ++j) {
        TMeasurement* trace = traces.GetMeasurement(j);
        if (!trace)
            continue;
        const TTraceHotTexts& t = trace->HotTexts;
        if (t.ParamHot.Rect.Contains(p) || t.FormatHot.Rect.Contains(p) || t.ScaleHot.Rect.Contains(p) ||
            t.RefHot.Rect.Contains(p) || t.TitleRect.Contains(p)) {
            PickedTrace = j;
            return hkTraceTitle;
        }
        if (t.RefArrowLeftHot.Rect.Contains(p) || t.RefArrowRightHot.Rect.Contains(p)) {
            PickedTrace = j;
            return hkRefArrow;
        }
        // Markers are tested inside the trace loop, so a marker of an earlier trace wins over a
        // title of a later one.
        if (!oneMarkers && MarkerTests(*trace, p, kind))
            return kind;
    }
    if (oneMarkers)
        if (TMeasurement* active = traces.GetActiveMeasurement(); active && MarkerTests(*active, p, kind))
            return kind;

    const TRect& band = StimulusBandRect;
    if (band.Contains(p)) {
        // A band 500 pixels wide gives a tenth of 50: the outer 50 pixels at each end are the
        // handles, and the middle handle reaches less than 25 pixels to either side of the centre.
        // A point between the handles goes on to the strip test.
        const int32_t tenth = band.Width() / 10;
        if (p.X < band.Left + tenth)
            return hkBandLeft;
        if (p.X > band.Right - tenth)
            return hkBandRight;
        if (std::abs(p.X - (band.Left + band.Width() / 2)) < tenth / 2)
            return hkBandMiddle;
    }
    // The scale handles lie in a strip along the plot's left edge, as wide as the stimulus band is
    // high.
    const TRect strip{PlotRect.Left, PlotRect.Top, PlotRect.Left + StimulusBandRect.Height(), PlotRect.Bottom};
    if (strip.Contains(p)) {
        // For a strip 400 pixels high a fifth is 80, so the end handles take 80 pixels each and
        // the middle one less than 40 to either side of the centre.
        const int32_t fifth = strip.Height() / 5;
        if (p.Y < strip.Top + fifth)
            return hkScaleTop;
        if (p.Y > strip.Bottom - fifth)
            return hkScaleBottom;
        if (std::abs(p.Y - (strip.Top + strip.Height() / 2)) < fifth / 2)
            return hkScaleMiddle;
    }
    return hkNone;
}

// Repaints only when the kind changes, so that moving about within one zone costs nothing.
void TDrawingPlane::SetHoverKind(uint8_t kind)
{
    if (kind == HoverKind)
        return;
    HoverKind = kind;
    InvalidatePlot();
}

void TDrawingPlane::PaintBoxMouseMove(unsigned, int32_t x, int32_t y)
{
    const TPoint p{x, y};
    // During a drag neither the highlights nor HoverKind are updated. DragStep thus keeps acting
    // on what was grabbed, even when the pointer leaves it or crosses something else.
    if (Pressed) {
        DragStep(p);
        return;
    }
    UpdateHighlights(p);
    SetHoverKind(EvaluateHoverKind(p));
}

// Makes active the trace whose main colour fills the most pixels in the 5 by 5 square around the
// pointer. This lets a thin curve be hit without exact aim, and needs the pixels of the last
// paint.
void TDrawingPlane::PickTraceByColor(const ICanvas& pixels, TPoint p)
{
    const TViewProperties& view = ViewOrDefaults();
    TMeasureList& traces = RangeView->Measurements();
    int best = 0;
    int candidate = -1;
    for (int i = 0; i < traces.MeasurementCount(); ++i) {
        const TMeasurement* trace = traces.GetMeasurement(i);
        if (!trace)
            continue;
        const TColor color = view.GetMainColor(trace->TraceIndex);
        int count = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                TColor pixel = 0;
                // The match is exact, and a pixel that cannot be read counts for no trace.
                if (pixels.ReadPixel(p.X + dx, p.Y + dy, pixel) && pixel == color)
                    ++count;
            }
        // The strict comparison gives a tie to the earlier trace, and a count of 0 never makes a
        // candidate.
        if (count > best) {
            best = count;
            candidate = i;
        }
    }
    // When no trace colour is near, the active trace stays as it is.
    if (candidate >= 0)
        traces.SetActiveMeasurement(candidate);
}

void TDrawingPlane::PaintBoxMouseDown(int button, unsigned shift, int32_t x, int32_t y, const ICanvas* lastPaint)
{
    // TranslateMouseDown may end in the destruction of this plane. The token is a local copy, so
    // it can still be asked afterwards, and no member may be touched before that.
    const std::weak_ptr<const void> alive = lifetime_.Token();
    RangeView->TranslateMouseDown(button, shift, x, y);
    if (alive.expired())
        return;
    // A press of another button during a drag leaves the drag as it is.
    if (!Pressed)
        PaintBoxMouseMove(shift, x, y);
    // Other buttons refresh the hover state above but start no drag and change no selection.
    if (button != mbLeft)
        return;

    const TPoint p{x, y};
    // DragStep moves MousePoint along as it uses up movement, while PressPoint stays where the
    // button went down.
    PressPoint = MousePoint = p;
    Pressed = true;
    TMeasureList& traces = RangeView->Measurements();
    // The pointer becomes a fraction of the plot width: with Left 100 and width 500, x = 350 gives
    // 0.5. In frequency and power sweeps DrawDragReadout replaces the value with a rounded one at
    // each paint while the button is down.
    if (const TMeasurement* active = traces.GetActiveMeasurement(); active && PlotRect.Width() > 0)
        PressStimulus = active->RelativeToStimulus((static_cast<double>(x) - PlotRect.Left) / PlotRect.Width());

    // PickedTrace comes from an earlier hover test, so it is checked against the present number of
    // traces before use.
    auto activatePicked = [&] {
        if (PickedTrace >= 0 && PickedTrace < traces.MeasurementCount())
            traces.SetActiveMeasurement(PickedTrace);
    };
    // The band and scale handles fall to the default: they select nothing, and their drag acts on
    // the trace that is already active.
    switch (HoverKind) {
    case hkNone:
        if (lastPaint)
            PickTraceByColor(*lastPaint, p);
        break;
    case hkMarkerReadout:
    case hkMarker:
        activatePicked();
        // The active trace is fetched again because activatePicked may just have changed it.
        if (TMeasurement* active = traces.GetActiveMeasurement(); active && active->Markers())
            if (active->Markers()->MarkerExists(PickedMarker))
                active->Markers()->SetActiveMarker(PickedMarker);
        break;
    case hkTraceTitle:
    case hkRefArrow:
        activatePicked();
        break;
    case hkMarkerTable:
        activatePicked();
        if (TMeasurement* active = traces.GetActiveMeasurement(); active && active->Markers()) {
            TMarkerList& list = *active->Markers();
            if ((list.GetCount() > 0 || list.EnableReference) && list.MarkerExists(PickedMarker))
                list.SetActiveMarker(PickedMarker);
        }
        break;
    default:
        break;
    }
}

// Applies one pointer movement to the grabbed item. MousePoint is the anchor and moves only when a
// step is taken, so small movements below a threshold add up over several events.
void TDrawingPlane::DragStep(TPoint p)
{
    TMeasurement* active = RangeView->Measurements().GetActiveMeasurement();
    // Without a grid nothing can be dragged.
    if (!active || PlotRect.IsEmpty())
        return;
    // Both values are kept at 1 or more, since they serve as divisors or thresholds. A plot 400
    // pixels high with 10 divisions gives 40 pixels per division.
    const int divisions = std::max(1, RangeView->Divisions());
    const int32_t pixelsPerDivision = std::max(1, PlotRect.Height() / divisions);
    // Pointer positions may lie anywhere during a drag.
    const int64_t dX = int64_t{p.X} - MousePoint.X;
    const int64_t dY = int64_t{p.Y} - MousePoint.Y;
    switch (HoverKind) {
    case hkScaleTop:
    case hkScaleBottom: {
        if (dY == 0)
            return;
        const double fullScale = active->GetFullScale();
        // The logarithm below needs a positive finite number; the negated comparison also turns
        // away NaN.
        if (!(fullScale > 0.0) || !std::isfinite(fullScale))
            return;
        // The step follows the leading digits of the full scale. For 80 the decade is 10, the
        // mantissa 8 and the step 10; for 100 they are 100, 1 and 20. The step stays below a
        // quarter of the full scale, so shrinking never reaches zero.
        const double decade = std::pow(10.0, std::floor(std::log10(fullScale)));
        const double mantissa = fullScale / decade;
        const double step = (mantissa > 5 ? 10 : mantissa > 2 ? 5 : 2) * decade * 0.1;
        const bool down = dY > 0;
        // Pulling either end towards the middle of the scale makes the full scale smaller, and
        // pulling it away makes it larger.
        const bool smaller = HoverKind == hkScaleTop ? down : !down;
        const double next = smaller ? fullScale - step : fullScale + step;
        // The new full scale is rounded to a multiple of the step and then shared among the
        // divisions: 80 dragged smaller gives 70, which is 7 per division for 10 divisions.
        active->SetScaleDiv(std::floor(next / step + 0.5) * step / divisions);
        MousePoint.Y = p.Y;
        break;
    }
    case hkScaleMiddle:
        // At 40 pixels per division a movement of 40 does nothing and one of 41 shifts the
        // reference value by one division. A jump of 100 in a single event also shifts it by one,
        // because the anchor then moves to the pointer.
        if (std::abs(dY) <= pixelsPerDivision)
            return;
        active->SetRefValue(active->GetRefValue() + (dY > 0 ? active->GetScaleDiv() : -active->GetScaleDiv()));
        MousePoint.Y = p.Y;
        break;
    case hkRefArrow:
        if (dY == 0 || std::abs(dY) <= pixelsPerDivision)
            return;
        active->SetRefPosition(active->GetRefPosition() + (dY > 0 ? 1 : -1));
        MousePoint.Y = p.Y;
        break;
    // The band handles change no range yet. The repaint lets DrawDragReadout work out the value
    // from MousePoint, and CommitStimulusDrag writes it on release.
    case hkBandLeft:
    case hkBandRight:
    case hkBandMiddle:
        if (dX == 0)
            return;
        MousePoint.X = p.X;
        break;
    case hkMarker: {
        if (dX == 0)
            return;
        TMarker* marker = active->Markers() ? active->Markers()->GetActiveMarker() : nullptr;
        // The position is taken from the pointer itself and not added up from dX, so no rounding
        // error builds up. It falls below 0 or above 1 when the pointer is beside the plot.
        if (marker)
            marker->SetRelativeX((static_cast<double>(p.X) - PlotRect.Left) / PlotRect.Width());
        MousePoint.X = p.X;
        break;
    }
    case hkMarkerTable: {
        if (dX == 0 && dY == 0)
            return;
        TMeasureList& traces = RangeView->Measurements();
        // With aligned markers the table of trace 0 is the one that moves, unless one-measurement
        // markers are on; then, as without alignment, it is the active trace's.
        const bool own = RangeView->MarkerAlign() == kMarkerAlignNone || RangeView->OneMeasurementMarkers();
        TMeasurement* owner = own ? active : traces.GetMeasurement(0);
        if (TMarkerList* list = owner ? owner->Markers() : nullptr) {
            // The 64-bit difference is limited to 32 bits here because ShiftPixel takes its
            // distance as int32_t; ShiftPixel then limits the sum.
            auto pixels = [](int64_t d) { return static_cast<int32_t>(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX)); };
            list->TableRect.Left = ShiftPixel(list->TableRect.Left, pixels(dX));
            list->TableRect.Top = ShiftPixel(list->TableRect.Top, pixels(dY));
            list->NotifyTableMoved();
        }
        MousePoint = p;
        break;
    }
    // The remaining kinds cannot be dragged, and leaving here also skips the repaint.
    default:
        return;
    }
    InvalidatePlot();
}

// Turns the drag position into a rounded stimulus value during a paint and, for the band handles,
// writes it above the band. PressStimulus is updated on the way, so the release commits the number
// that was last shown.
void TDrawingPlane::DrawDragReadout()
{
    DragReadout.clear();
    if (!Pressed || PlotRect.IsEmpty())
        return;
    const RangeParam& params = Range->Params();
    const double frac = (static_cast<double>(MousePoint.X) - PlotRect.Left) / PlotRect.Width();
    // The ends a0 and a1 are the present sweep's place within the full range, given as 0 to 1. The
    // fraction may run past the plot's edges, so a handle can be dragged beyond the present sweep,
    // but the clamp stops it at the limits of the full range.
    auto along = [frac](double a0, double a1) { return std::clamp(a0 + (a1 - a0) * frac, 0.0, 1.0); };
    const bool english = ModelUsesEnglish();
    std::string text;
    if (params.SweepMode == kSweepLin || params.SweepMode == kSweepLog) {
        const double lo = TRange::GetLowerFrequencyLimit();
        const double hi = TRange::GetUpperFrequencyLimit();
        if (!(hi > lo) || !(lo > 0.0))
            return;
        double v = 0.0;
        if (params.SweepMode == kSweepLin) {
            // With limits 1 and 1001 and a sweep from 101 to 501, the ends are 0.1 and 0.5. A
            // quarter of the way along the plot gives 0.2, hence 201.
            v = lo + (hi - lo) * along((params.MinFrequency - lo) / (hi - lo), (params.MaxFrequency - lo) / (hi - lo));
        } else {
            // The logarithmic case works in octaves above the lower limit. With limits 1 and 1024
            // and a sweep from 4 to 64, the ends are 0.2 and 0.6 of 10 octaves; the middle of the
            // plot gives 0.4, hence 16.
            const double octaves = std::log2(hi / lo);
            // Raising both ends to at least the lower limit keeps the arguments of the logarithms
            // at 1 or more.
            const double start = std::max(params.MinFrequency, lo);
            const double stop = std::max(params.MaxFrequency, lo);
            v = lo * std::exp2(octaves * along(std::log2(start / lo) / octaves, std::log2(stop / lo) / octaves));
        }
        // Frequencies are rounded to steps of 0.1, so 201.26 becomes 201.3.
        v = std::floor(v / 0.1 + 0.5) * 0.1;
        PressStimulus = v;
        // Only the text uses the value times 1e6; PressStimulus keeps the unscaled number that the
        // range's setters take.
        double shown = v * 1e6;
        unsigned index = 0;
        text = FormatWithUnit(shown, index, FrequencyUnits, english);
    } else if (params.SweepMode == kSweepPow) {
        const double span = kMaxSourcePower - kMinSourcePower;
        double v = kMinSourcePower +
                   span * along((params.MinPower - kMinSourcePower) / span, (params.MaxPower - kMinSourcePower) / span);
        // Powers are rounded to steps of a half: 2.3 becomes 2.5 and -7.3 becomes -7.5.
        v = std::floor(2 * v + 0.5) * 0.5;
        PressStimulus = v;
        double shown = v;
        unsigned index = 0;
        text = FormatWithUnit(shown, index, PowerUnits, english);
    } else {
        return;
    }
    if (HoverKind != hkBandLeft && HoverKind != hkBandRight && HoverKind != hkBandMiddle)
        return;
    ICanvas& canvas = Canvas();
    const TViewProperties& view = View();
    canvas.Brush = TCanvasBrush{view.GetBackgroundColor(), TBrushStyle::Solid};
    canvas.Font.Color = view.GetFontColor();
    canvas.Font.Style = 0;
    const TRect& band = StimulusBandRect;
    const int32_t width = canvas.TextWidth(text);
    // The text starts at the band's left end, finishes at its right end or is centred, according
    // to the handle held.
    const int32_t x = HoverKind == hkBandLeft    ? band.Left
                      : HoverKind == hkBandRight ? band.Right - width
                                                 : band.Left + band.Width() / 2 - width / 2;
    canvas.TextOut(x, band.Top - LineHeight, text);
    DragReadout = text;
}

// Writes a band drag into the range on release. The other drags have already been applied step by
// step in DragStep, so they return at once.
void TDrawingPlane::CommitStimulusDrag()
{
    if (HoverKind != hkBandLeft && HoverKind != hkBandRight && HoverKind != hkBandMiddle)
        return;
    if (PlotRect.IsEmpty() || !std::isfinite(PressStimulus))
        return;
    const uint8_t mode = Range->Params().SweepMode;
    const double v = PressStimulus;
    if (mode == kSweepLin || mode == kSweepLog) {
        if (HoverKind == hkBandLeft)
            Range->SetStartFrequency(v);
        else if (HoverKind == hkBandRight)
            Range->SetStopFrequency(v);
        else
            Range->SetCenterFrequency(v);
    } else if (mode == kSweepPow) {
        if (HoverKind == hkBandLeft)
            Range->SetStartPower(v);
        else if (HoverKind == hkBandRight)
            Range->SetStopPower(v);
        else
            Range->SetCenterPower(v);
    }
}

// Opens at most one editor or list per release, even if two flags are lit for a moment; the order
// of the chain decides which.
void TDrawingPlane::OpenChannelTexts(int button)
{
    const TChannelHotTexts& h = HotTexts;
    auto lit = [&](int i) { return h[static_cast<size_t>(i)].Highlighted; };
    if (lit(1) || lit(7))
        ToggleCenterPriority();
    else if (lit(2))
        EditStimulusLeft();
    else if (lit(3))
        ShowSweepTypeList();
    else if (lit(4))
        button == mbLeft ? EditPoints() : ShowPointsList();
    else if (lit(5))
        ShowIFBandwidthList();
    else if (lit(6))
        button == mbLeft ? EditPower() : ShowPowerList();
    else if (lit(8))
        EditStimulusRight();
    else if (lit(0))
        EditCaption();
}

void TDrawingPlane::OpenMarkerEditors(TMeasurement& trace)
{
    TMarkerList* list = trace.Markers();
    if (!list)
        return;
    // The tags are collected first because an editor may change the marker list, which must not
    // happen while ForEachMarker walks it.
    std::vector<int> lit;
    ForEachMarker(*list, [&](TMarker& marker) {
        if (marker.Readout.Highlighted)
            lit.push_back(marker.Tag);
    });
    // The keypad is modal: the trace or its markers may go while it is open.
    const std::weak_ptr<const void> alive = lifetime_.Token();
    // The address and index are noted before the first keypad opens. Afterwards trace itself may
    // be gone, so each round looks the trace up again and stops when it or the marker is no longer
    // there.
    const TMeasurement* const expected = &trace;
    const int index = trace.TraceIndex;
    for (int tag : lit) {
        if (alive.expired())
            return;
        TMeasurement* live = LiveTrace(expected, index);
        TMarkerList* markers = live ? live->Markers() : nullptr;
        if (!markers || !markers->MarkerExists(tag))
            return;
        if (TMarker* marker = markers->GetMarker(tag); marker && marker->Tag == tag)
            EditMarkerStimulus(*live, *marker);
    }
}

// Commits a drag first and then opens what is highlighted. The flags have not changed since the
// press when a drag was running, so they still describe the place where it began. The release of
// any button ends the drag.
void TDrawingPlane::PaintBoxMouseUp(int button, unsigned, int32_t, int32_t)
{
    const std::weak_ptr<const void> alive = lifetime_.Token();
    if (Pressed)
        CommitStimulusDrag();
    // Cleared before anything opens: the keypad is modal and paints the plot.
    Pressed = false;
    InvalidatePlot();

    OpenChannelTexts(button);
    if (alive.expired())
        return;
    if (TransformOn()) {
        const TChannelHotTexts& h = HotTexts;
        if (h[9].Highlighted || h[12].Highlighted)
            ToggleTimeCenterSpan();
        if (h[10].Highlighted && !alive.expired())
            EditTimeLeft();
        if (!alive.expired() && h[11].Highlighted)
            ShowTransformTypeList();
        if (!alive.expired() && h[13].Highlighted)
            EditTimeRight();
        if (alive.expired())
            return;
    }
    TMeasureList& traces = RangeView->Measurements();
    const bool oneMarkers = RangeView->OneMeasurementMarkers();
    // The count is read anew in each round, since a menu opened in the loop may add or remove
    // traces.
    for (int j = 0; j < traces.MeasurementCount() && !alive.expired(); ++j) {
        TMeasurement* trace = traces.GetMeasurement(j);
        if (!trace)
            continue;
        const TTraceHotTexts& t = trace->HotTexts;
        if (t.ParamHot.Highlighted)
            ShowMeasModeList(j);
        else if (t.FormatHot.Highlighted)
            ShowFormatList(j);
        else if (t.ScaleHot.Highlighted)
            EditScaleDiv(j);
        else if (t.RefHot.Highlighted)
            EditRefValue(j);
        // The trace is used again only if the list still holds the same pointer at this index
        // after the menu has closed.
        if (!alive.expired() && !oneMarkers && traces.GetMeasurement(j) == trace)
            OpenMarkerEditors(*trace);
    }
    // The active trace is fetched only now, because the menus above may have changed it.
    if (!alive.expired() && oneMarkers)
        if (TMeasurement* active = traces.GetActiveMeasurement())
            OpenMarkerEditors(*active);
}

// Clears the highlights of all channel texts, trace texts and visited markers, whichever marker
// mode is on, and always repaints. HoverKind is left alone.
void TDrawingPlane::ResetHover()
{
    for (THotText& hot : HotTexts)
        hot.Highlighted = false;
    TMeasureList& traces = RangeView->Measurements();
    for (int i = 0; i < traces.MeasurementCount(); ++i) {
        TMeasurement* trace = traces.GetMeasurement(i);
        if (!trace)
            continue;
        TTraceHotTexts& t = trace->HotTexts;
        for (THotText* hot : {&t.ParamHot, &t.FormatHot, &t.ScaleHot, &t.RefHot})
            hot->Highlighted = false;
        if (TMarkerList* list = trace->Markers())
            ForEachMarker(*list, [](TMarker& marker) { marker.ClearHighlight(); });
    }
    InvalidatePlot();
}

} // namespace zl
