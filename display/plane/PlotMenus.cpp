// The plot's in-place menus and editors: what each hot text opens, the items
// of every list and the callbacks of every number editor.
#include "display/LangModule.h"
#include "display/ViewProperties.h"
#include "display/plane/DrawingPlane.h"
#include "model/ModeFlags.h"
#include "model/Numeric.h"
#include "model/Range.h"
#include "traces/Marker.h"
#include "traces/MarkerList.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"
#include "traces/TraceFormat.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>
#include <cmath>
#include <memory>

namespace zl {

namespace {

// Steps of a whole number: one unit from the nearest whole value for n = +-1,
// otherwise to the nearest multiple of n; n = 0 only rounds.
double StepWhole(double v, int n)
{
    // Zero is handled apart because the general formula divides by n; here 100.4 becomes 100 and
    // 100.5 becomes 101.
    if (n == 0)
        return std::floor(v + 0.5);
    // The sign of n sets the direction: v = 103 with n = 10 gives 10 * floor(11.3 + 0.5) = 110,
    // and with n = -10 it gives -10 * floor(-9.3 + 0.5) = 90.
    return n * std::floor((v + n) / n + 0.5);
}

// The clamp comes after the step, so the result stays within lo and hi even when a limit is not
// itself a multiple of the step. Callers must pass lo no greater than hi.
void StepFrequency(double& v, int n, double lo, double hi)
{
    RoundToStep(v, n, 0.001);
    v = std::clamp(v, lo, hi);
}

// A list item in the interface language; the blanks around it stay. A
// number with a unit ("30 kHz") keeps its number and translates its unit.
// Texts the translation table does not hold stay English.
std::string Item(std::string_view english)
{
    // A text of blanks has no first character to translate, so it is returned as it came, before
    // the position is used in substr.
    const size_t first = english.find_first_not_of(' ');
    if (!LangModule || first == std::string_view::npos)
        return std::string(english);
    const size_t last = english.find_last_not_of(' ');
    const std::string_view text = english.substr(first, last - first + 1);
    std::string translated = LangModule->Translate(text);
    // Tried when the whole text came back unchanged. In "30 kHz" the last blank is at 2 and the
    // first character that is not part of a number at 3, so "kHz" is translated alone. In "Lowpass
    // Step" a letter stands at 0, so the text stays whole.
    const size_t unit = text.rfind(' ');
    if (translated == text && unit != std::string_view::npos &&
        text.find_first_not_of("+-0123456789. ") == unit + 1)
        translated = std::string(text.substr(0, unit + 1)) + LangModule->Translate(text.substr(unit + 1));
    return std::string(english.substr(0, first)) + translated + std::string(english.substr(last + 1));
}

std::vector<std::string> Items(std::initializer_list<std::string_view> english)
{
    std::vector<std::string> items;
    for (std::string_view text : english)
        items.push_back(Item(text));
    return items;
}

constexpr std::array<int, 7> kPointItems{10001, 1601, 801, 401, 201, 101, 51};
// The row number picked in a list indexes these tables directly. The bandwidth, power and sweep
// type labels are written out separately in the functions that show them, so a change of order or
// length here has to be made there too.
constexpr std::array<int, 8> kIFBandwidthItems{30000, 10000, 3000, 1000, 300, 100, 30, 10};
constexpr std::array<double, 7> kPowerItems{3, 0, -3, -10, -20, -40, -55};
constexpr std::array<uint8_t, 4> kSweepTypeItems{kSweepLin, kSweepLog, kSweepSegm, kSweepPow};

} // namespace

bool TDrawingPlane::SegmentSweep() const { return Range->Params().SweepMode == kSweepSegm; }

// Tells whether the trace an editor was opened for still sits at the same index. The old pointer
// is compared and not dereferenced, so it may already dangle; a trace that was deleted, replaced
// or moved to another index yields null.
TMeasurement* TDrawingPlane::LiveTrace(const TMeasurement* trace, int index) const
{
    TMeasurement* live = RangeView->Measurements().GetMeasurement(index);
    return live == trace ? live : nullptr;
}

// Wraps the callbacks of an editor so that they do nothing once the plane is gone. The token is
// weak: an editor left open does not prolong the plane's life, it merely sees the token expire.
TValueEditing TDrawingPlane::Guarded(TValueEditing editing) const
{
    const std::weak_ptr<const void> alive = lifetime_.Token();
    TValueEditing guarded;
    // The getter and the setter are filled in even when the caller gave none, so the editor can
    // call both; a missing or expired getter reads as 0.
    guarded.OnGetValue = [alive, get = std::move(editing.OnGetValue)] { return alive.expired() || !get ? 0.0 : get(); };
    guarded.OnSetValue = [alive, set = std::move(editing.OnSetValue)](double v) {
        // Infinity and NaN are dropped here, so the setters and their clamps deal with finite
        // numbers.
        if (!alive.expired() && set && std::isfinite(v))
            set(v);
    };
    // The two remaining callbacks stay empty when the caller gave none, so an editor can still
    // tell that they are absent.
    if (editing.OnIncrement)
        guarded.OnIncrement = [alive, step = std::move(editing.OnIncrement)](double& v, int n) {
            if (!alive.expired() && std::isfinite(v))
                step(v, n);
        };
    if (editing.OnGetUnitFactor)
        guarded.OnGetUnitFactor = [alive, unit = std::move(editing.OnGetUnitFactor)] {
            return alive.expired() ? 0.0 : unit();
        };
    return guarded;
}

// The number editors of the plot all open through here, which is where their callbacks get the
// lifetime check. The keypad takes neither colour nor growth, so both are ignored when the digital
// panel is in use.
void TDrawingPlane::OpenNumber(const TRect& anchor, TColor color, TValueEditing editing, TEditorGrowth growth)
{
    if (!Editors)
        return;
    if (ViewOrDefaults().GetUseDigitalPanel())
        Editors->OpenKeypad(anchor, Guarded(std::move(editing)));
    else
        Editors->OpenNumberEditor(anchor, color, Guarded(std::move(editing)), growth);
}

// Opens a list above a hot text of the channel line. The index must be valid for HotTexts, as it
// is not checked.
void TDrawingPlane::OpenChannelList(int hot, std::vector<std::string> items, int preselected, TOnSelect onSelect)
{
    if (!Editors)
        return;
    const TViewProperties& view = ViewOrDefaults();
    const TRect& r = HotTexts[static_cast<size_t>(hot)].Rect;
    const int32_t h = std::max(0, LineHeight - 1);
    TPlotList list;
    list.Left = r.Left;
    // The list grows upward so that its last row ends at the top of the text: 4 items with a
    // LineHeight of 17 start 4 * 16 = 64 pixels above it.
    list.Top = r.Top - static_cast<int32_t>(items.size()) * h;
    list.Color = view.GetBackgroundColor();
    list.FontColor = view.GetFontColor();
    list.Items = std::move(items);
    list.Preselected = preselected;
    const std::weak_ptr<const void> alive = lifetime_.Token();
    // Negative rows are filtered out here, together with calls after the plane is gone. The upper
    // bound depends on the table behind the list, so the callbacks passed in test it themselves.
    list.OnSelect = [alive, select = std::move(onSelect)](int i) {
        if (!alive.expired() && i >= 0)
            select(i);
    };
    Editors->OpenList(std::move(list));
}

// Unlike OpenChannelList, this hands the selection callback on as it is, so callers have to test
// the plane's lifetime and the trace themselves.
void TDrawingPlane::OpenTraceList(int index, const TRect& anchor, std::vector<std::string> items, TOnSelect onSelect)
{
    // The trace is needed for its colour; when the index no longer leads to one, no list opens.
    const TMeasurement* trace = RangeView->Measurements().GetMeasurement(index);
    if (!Editors || !trace)
        return;
    const TViewProperties& view = ViewOrDefaults();
    TPlotList list;
    // Below the text.
    list.Left = anchor.Left;
    list.Top = anchor.Bottom;
    list.Color = view.GetBackgroundColor();
    list.FontColor = view.GetMainColor(trace->TraceIndex);
    list.Items = std::move(items);
    list.OnSelect = std::move(onSelect);
    Editors->OpenList(std::move(list));
}

// ---- Channel ------------------------------------------------------------------------------

void TDrawingPlane::ToggleCenterPriority()
{
    // Power and frequency sweeps keep separate centre flags, so switching one leaves the other as
    // it was.
    if (Range->Params().SweepMode == kSweepPow)
        Range->SetPowerCenterPriority(!Range->PowerCenterPriority());
    else
        Range->SetCenterPriority(!Range->CenterPriority());
}

// Edits the left stimulus value, which is one of four: start or centre, of power or of frequency.
// The callbacks look up the sweep type and the centre flag at each call, so an open editor follows
// a change of either.
void TDrawingPlane::EditStimulusLeft()
{
    if (SegmentSweep()) {
        if (Editors)
            Editors->ShowSegmentTable();
        return;
    }
    // The callbacks capture this pointer instead of the plane; OpenNumber adds the check that the
    // plane still exists.
    TRange* range = Range;
    TValueEditing e;
    e.OnGetValue = [range] {
        const bool power = range->Params().SweepMode == kSweepPow;
        if (power)
            return range->PowerCenterPriority() ? range->GetCenterPower() : range->Params().MinPower;
        return range->CenterPriority() ? range->GetCenterFrequency() : range->Params().MinFrequency;
    };
    e.OnSetValue = [range](double v) {
        if (range->Params().SweepMode == kSweepPow)
            range->PowerCenterPriority() ? range->SetCenterPower(v) : range->SetStartPower(v);
        else
            range->CenterPriority() ? range->SetCenterFrequency(v) : range->SetStartFrequency(v);
    };
    e.OnIncrement = [range](double& v, int n) {
        // Here a power moves by n from where it stands, so -3.5 with n = 1 becomes -2.5;
        // EditPower, in contrast, snaps to whole values.
        if (range->Params().SweepMode == kSweepPow)
            v = std::clamp(v + n, kMinSourcePower, kMaxSourcePower);
        else
            StepFrequency(v, n, TRange::GetLowerFrequencyLimit(), TRange::GetUpperFrequencyLimit());
    };
    e.OnGetUnitFactor = [range] { return range->Params().SweepMode == kSweepPow ? 0.0 : kUnitMHz; };
    OpenNumber(HotTexts[2].Rect, ViewOrDefaults().GetFontColor(), std::move(e));
}

// The counterpart of EditStimulusLeft for stop or span. It has to read the same two flags, so that
// both texts speak of the same pair of values.
void TDrawingPlane::EditStimulusRight()
{
    if (SegmentSweep()) {
        if (Editors)
            Editors->ShowSegmentTable();
        return;
    }
    TRange* range = Range;
    TValueEditing e;
    e.OnGetValue = [range] {
        if (range->Params().SweepMode == kSweepPow)
            return range->PowerCenterPriority() ? range->GetSpanPower() : range->Params().MaxPower;
        return range->CenterPriority() ? range->GetSpanFrequency() : range->Params().MaxFrequency;
    };
    e.OnSetValue = [range](double v) {
        if (range->Params().SweepMode == kSweepPow)
            range->PowerCenterPriority() ? range->SetSpanPower(v) : range->SetStopPower(v);
        else
            range->CenterPriority() ? range->SetSpanFrequency(v) : range->SetStopFrequency(v);
    };
    e.OnIncrement = [range](double& v, int n) {
        if (range->Params().SweepMode == kSweepPow) {
            // A span is a distance, not a level: it starts at 0 and can be as wide as the source
            // range. Limits of -50 and 10 would allow spans from 0 to 60.
            const bool span = range->PowerCenterPriority();
            const double bottom = span ? 0.0 : kMinSourcePower;
            v = std::clamp(v + n, bottom, span ? kMaxSourcePower - kMinSourcePower : kMaxSourcePower);
            return;
        }
        const double lo = TRange::GetLowerFrequencyLimit();
        const double hi = TRange::GetUpperFrequencyLimit();
        // The same holds for frequency: a span is held between 0 and the distance of the limits, a
        // stop frequency between the limits themselves.
        if (range->CenterPriority())
            StepFrequency(v, n, 0.0, hi - lo);
        else
            StepFrequency(v, n, lo, hi);
    };
    e.OnGetUnitFactor = [range] { return range->Params().SweepMode == kSweepPow ? 0.0 : kUnitMHz; };
    OpenNumber(HotTexts[8].Rect, ViewOrDefaults().GetFontColor(), std::move(e));
}

void TDrawingPlane::ShowSweepTypeList()
{
    const uint8_t mode = Range->Params().SweepMode;
    // A sweep type that is not in the table opens the list with nothing preselected.
    const auto found = std::find(kSweepTypeItems.begin(), kSweepTypeItems.end(), mode);
    const int preselected = found == kSweepTypeItems.end() ? -1 : static_cast<int>(found - kSweepTypeItems.begin());
    TRange* range = Range;
    IPlotEditors* editors = Editors;
    OpenChannelList(3, Items({" Lin ", " Log ", " Seg ", " Pow "}), preselected, [range, editors](int i) {
        if (i >= static_cast<int>(kSweepTypeItems.size()))
            return;
        const uint8_t type = kSweepTypeItems[static_cast<size_t>(i)];
        range->SetSweepType(type);
        // The page is left after the new type has been set, so the range already holds that type
        // when the editors are told. Picking the segment sweep leaves the page alone.
        if (type != kSweepSegm && editors)
            editors->LeaveSegmentTable();
    });
}

void TDrawingPlane::ShowPointsList()
{
    if (SegmentSweep()) {
        if (Editors)
            Editors->ShowSegmentTable();
        return;
    }
    // The labels are made from the table itself, so rows and point counts cannot drift apart.
    std::vector<std::string> items;
    for (int points : kPointItems)
        items.push_back(" " + std::to_string(points) + " ");
    TRange* range = Range;
    OpenChannelList(4, std::move(items), -1, [range](int i) {
        if (i < static_cast<int>(kPointItems.size()))
            range->SetPoints(kPointItems[static_cast<size_t>(i)]);
    });
}

// Takes a free point count where ShowPointsList offers fixed ones; a segment sweep leads to its
// table in both.
void TDrawingPlane::EditPoints()
{
    if (SegmentSweep()) {
        if (Editors)
            Editors->ShowSegmentTable();
        return;
    }
    TRange* range = Range;
    TValueEditing e;
    e.OnGetValue = [range] { return static_cast<double>(range->Params().NPoints); };
    e.OnSetValue = [range](double v) {
        // The value is clamped while still a double, because converting a double beyond the range
        // of int is undefined. Within the limits, 201.6 is set as 202 points.
        range->SetPoints(static_cast<int>(std::clamp(std::floor(v + 0.5), double(kMinPoints), double(kMaxPoints))));
    };
    e.OnIncrement = [](double& v, int n) {
        // A step of 1 moves by one point, a larger one goes to a multiple: 201 with n = 10 gives
        // 210, if the limits allow it.
        v = std::clamp(std::trunc(StepWhole(v, n)), double(kMinPoints), double(kMaxPoints));
    };
    OpenNumber(HotTexts[4].Rect, ViewOrDefaults().GetFontColor(), std::move(e));
}

void TDrawingPlane::ShowIFBandwidthList()
{
    const int bandwidth = Range->Params().CommonIFBW;
    // The match is exact, so a bandwidth between the listed ones, such as 2000, opens the list
    // without a preselected row.
    const auto found = std::find(kIFBandwidthItems.begin(), kIFBandwidthItems.end(), bandwidth);
    const int preselected =
        found == kIFBandwidthItems.end() ? -1 : static_cast<int>(found - kIFBandwidthItems.begin());
    TRange* range = Range;
    // The order must follow kIFBandwidthItems: row 2 reads 3 kHz and sets 3000.
    std::vector<std::string> items =
        Items({" 30 kHz ", " 10 kHz ", " 3 kHz ", " 1 kHz ", " 300 Hz ", " 100 Hz ", " 30 Hz ", " 10 Hz "});
    OpenChannelList(5, std::move(items), preselected, [range](int i) {
                        if (i < static_cast<int>(kIFBandwidthItems.size()))
                            range->SetIFBandwidth(kIFBandwidthItems[static_cast<size_t>(i)]);
                    });
}

void TDrawingPlane::ShowPowerList()
{
    // In a power sweep the text shows the CW frequency.
    if (Range->Params().SweepMode == kSweepPow)
        return;
    TRange* range = Range;
    // The order must follow kPowerItems: row 3 reads -10 dBm and sets -10.
    std::vector<std::string> items =
        Items({"  3 dBm ", "  0 dBm ", " -3 dBm ", " -10 dBm ", " -20 dBm ", " -40 dBm ", " -55 dBm "});
    OpenChannelList(6, std::move(items), -1,
                    [range](int i) {
                        if (i < static_cast<int>(kPowerItems.size()))
                            range->SetOutputPower(kPowerItems[static_cast<size_t>(i)]);
                    });
}

// One hot text serves two quantities: the fixed frequency in a power sweep and the output power in
// the others. As each callback tests the sweep type anew, reading, stepping, setting and the unit
// switch together.
void TDrawingPlane::EditPower()
{
    TRange* range = Range;
    TValueEditing e;
    e.OnGetValue = [range] {
        return range->Params().SweepMode == kSweepPow ? range->Params().FixedFreq : range->Params().OutputPower;
    };
    e.OnSetValue = [range](double v) {
        range->Params().SweepMode == kSweepPow ? range->SetCWFrequency(v) : range->SetOutputPower(v);
    };
    e.OnIncrement = [range](double& v, int n) {
        if (range->Params().SweepMode == kSweepPow)
            StepFrequency(v, n, TRange::GetLowerFrequencyLimit(), TRange::GetUpperFrequencyLimit());
        else
            v = std::clamp(StepWhole(v, n), kMinSourcePower, kMaxSourcePower);
    };
    // The CW frequency of a power sweep, else an output power.
    e.OnGetUnitFactor = [range] { return range->Params().SweepMode == kSweepPow ? kUnitMHz : 0.0; };
    OpenNumber(HotTexts[6].Rect, ViewOrDefaults().GetFontColor(), std::move(e));
}

void TDrawingPlane::EditCaption()
{
    if (!Editors)
        return;
    // The text editor does not pass through OpenNumber, so its callback carries its own lifetime
    // token.
    const std::weak_ptr<const void> alive = lifetime_.Token();
    TRangeView* view = RangeView;
    Editors->OpenTextEditor(HotTexts[0].Rect, ViewOrDefaults().GetGridColor(), RangeView->MeasCaption(),
                            [alive, view](const std::string& text) {
                                if (!alive.expired())
                                    view->SetMeasCaption(text);
                            });
}

// ---- Time domain of the active trace ---------------------------------------------------------

void TDrawingPlane::ToggleTimeCenterSpan()
{
    // Without an active trace there is no mode to switch and the click has no effect.
    if (TMeasurement* active = RangeView->Measurements().GetActiveMeasurement())
        active->SetTransformCenterSpanMode(!active->Settings().TransformCenterSpanMode);
}

// Edits the start or centre time of the active trace. The callbacks hold the list and ask it for
// the active trace at each call, so the editor works on whichever trace is active then, not on the
// one it was opened for.
void TDrawingPlane::EditTimeLeft()
{
    TMeasureList* traces = &RangeView->Measurements();
    TValueEditing e;
    e.OnGetValue = [traces] {
        const TMeasurement* a = traces->GetActiveMeasurement();
        if (!a)
            return 0.0;
        return a->Settings().TransformCenterSpanMode ? a->GetTransformCenterDisplay() : a->GetTransformStartDisplay();
    };
    e.OnSetValue = [traces](double v) {
        if (TMeasurement* a = traces->GetActiveMeasurement())
            a->Settings().TransformCenterSpanMode ? a->SetTransformCenterDisplay(v) : a->SetTransformStartDisplay(v);
    };
    e.OnIncrement = [traces](double& v, int n) {
        const TMeasurement* a = traces->GetActiveMeasurement();
        RoundToStep(v, n, 0.01);
        // std::clamp needs its lower bound not to exceed the upper one. The max ensures this, and
        // a time range with its ends reversed collapses to the minimum.
        if (a)
            v = std::clamp(v, a->GetTimeMinDisplay(), std::max(a->GetTimeMinDisplay(), a->GetTimeMaxDisplay()));
    };
    e.OnGetUnitFactor = [traces] {
        const TMeasurement* a = traces->GetActiveMeasurement();
        return a ? a->TimeDisplayUnitFactor() : 0.0;
    };
    OpenNumber(HotTexts[10].Rect, ViewOrDefaults().GetFontColor(), std::move(e));
}

// Edits the stop or span time, again of the trace that is active at the moment of each call.
void TDrawingPlane::EditTimeRight()
{
    TMeasureList* traces = &RangeView->Measurements();
    TValueEditing e;
    e.OnGetValue = [traces] {
        const TMeasurement* a = traces->GetActiveMeasurement();
        if (!a)
            return 0.0;
        return a->Settings().TransformCenterSpanMode ? a->GetTransformSpanDisplay() : a->GetTransformStopDisplay();
    };
    e.OnSetValue = [traces](double v) {
        if (TMeasurement* a = traces->GetActiveMeasurement())
            a->Settings().TransformCenterSpanMode ? a->SetTransformSpanDisplay(v) : a->SetTransformStopDisplay(v);
    };
    e.OnIncrement = [traces](double& v, int n) {
        const TMeasurement* a = traces->GetActiveMeasurement();
        RoundToStep(v, n, 0.01);
        // Without an active trace there are no limits to apply, so the value keeps the rounding
        // alone.
        if (!a)
            return;
        const double lo = a->GetTimeMinDisplay();
        const double hi = std::max(lo, a->GetTimeMaxDisplay());
        // With time limits of -10 and 30, a stop time is held to -10..30 but a span to 0..40,
        // since it is a distance.
        v = a->Settings().TransformCenterSpanMode ? std::clamp(v, 0.0, hi - lo) : std::clamp(v, lo, hi);
    };
    e.OnGetUnitFactor = [traces] {
        const TMeasurement* a = traces->GetActiveMeasurement();
        return a ? a->TimeDisplayUnitFactor() : 0.0;
    };
    OpenNumber(HotTexts[13].Rect, ViewOrDefaults().GetFontColor(), std::move(e));
}

// The active trace is needed up front for the preselected row, but it is looked up again when a
// row is picked, as another trace may be active by then.
void TDrawingPlane::ShowTransformTypeList()
{
    TMeasurement* active = RangeView->Measurements().GetActiveMeasurement();
    if (!active)
        return;
    TMeasureList* traces = &RangeView->Measurements();
    OpenChannelList(11, Items({" Bandpass ", " Lowpass Impulse ", " Lowpass Step "}),
                    TransformTypeOf(active->Settings().ResponseType),
                    [traces](int i) {
                        // The row number is passed on as the response type, so the order of the
                        // three labels matters.
                        if (TMeasurement* a = traces->GetActiveMeasurement(); a && i <= 2)
                            a->SetResponseType(i);
                    });
}

// ---- Trace ---------------------------------------------------------------------------------------

void TDrawingPlane::ShowMeasModeList(int index)
{
    TMeasurement* trace = RangeView->Measurements().GetMeasurement(index);
    if (!trace)
        return;
    std::vector<std::string> items{" S11 ", " S21 "};
    // The service items are appended, so S11 and S21 keep rows 0 and 1 whether or not service mode
    // is on.
    if (IsServiceMode())
        items.insert(items.end(), {" Abs. A ", " Abs. B ", " Abs. R ", Item(" Power Meter ")});
    const std::weak_ptr<const void> alive = lifetime_.Token();
    OpenTraceList(index, trace->HotTexts.ParamHot.Rect, std::move(items), [this, alive, trace, index](int i) {
        // This test has to come first: LiveTrace reads the plane's members through the captured
        // this, which is valid only while the token has not expired.
        if (alive.expired())
            return;
        if (TMeasurement* live = LiveTrace(trace, index))
            live->SelectMeasModeItem(i);
    });
}

void TDrawingPlane::ShowFormatList(int index)
{
    TMeasurement* trace = RangeView->Measurements().GetMeasurement(index);
    if (!trace)
        return;
    std::vector<std::string> items;
    // The row number counts allowed formats only. If the second entry of FormatListOrder is not
    // allowed, row 1 stands for the third, so SelectFormatItem receives a position in the filtered
    // list and not a format code.
    for (uint8_t format : FormatListOrder)
        if (trace->IsFormatAllowed(format)) {
            const TFormatTexts& t = FormatTexts[format];
            items.push_back(std::string(" ") + (UseEnglishTexts() ? t.English : t.Russian) + " ");
        }
    const std::weak_ptr<const void> alive = lifetime_.Token();
    OpenTraceList(index, trace->HotTexts.FormatHot.Rect, std::move(items), [this, alive, trace, index](int i) {
        if (alive.expired())
            return;
        if (TMeasurement* live = LiveTrace(trace, index))
            live->SelectFormatItem(i);
    });
}

// Edits the scale per division of one particular trace. In contrast to the time editors it stays
// bound to that trace and does not follow the active one.
void TDrawingPlane::EditScaleDiv(int index)
{
    TMeasurement* trace = RangeView->Measurements().GetMeasurement(index);
    if (!trace)
        return;
    const std::weak_ptr<const void> alive = lifetime_.Token();
    // Checks the plane before the trace, for each callback anew. Once either is gone, reads give 0
    // while sets and steps change nothing.
    auto live = [this, alive, trace, index]() -> TMeasurement* {
        return alive.expired() ? nullptr : LiveTrace(trace, index);
    };
    TValueEditing e;
    e.OnGetValue = [live] { TMeasurement* t = live(); return t ? t->ScaleDivGetValue() : 0.0; };
    e.OnSetValue = [live](double v) { if (TMeasurement* t = live()) t->ScaleDivSetValue(v); };
    e.OnIncrement = [live](double& v, int n) { if (TMeasurement* t = live()) t->ScaleDivIncrement(v, n); };
    e.OnGetUnitFactor = [live] { TMeasurement* t = live(); return t ? t->ResponseSIFactor() : 0.0; };
    OpenNumber(trace->HotTexts.ScaleHot.Rect, ViewOrDefaults().GetMainColor(trace->TraceIndex), std::move(e));
}

// Works like EditScaleDiv, with the same binding to one trace, but reads, sets and steps the
// reference value.
void TDrawingPlane::EditRefValue(int index)
{
    TMeasurement* trace = RangeView->Measurements().GetMeasurement(index);
    if (!trace)
        return;
    const std::weak_ptr<const void> alive = lifetime_.Token();
    auto live = [this, alive, trace, index]() -> TMeasurement* {
        return alive.expired() ? nullptr : LiveTrace(trace, index);
    };
    TValueEditing e;
    e.OnGetValue = [live] { TMeasurement* t = live(); return t ? t->RefValueGetValue() : 0.0; };
    e.OnSetValue = [live](double v) { if (TMeasurement* t = live()) t->RefValueSetValue(v); };
    e.OnIncrement = [live](double& v, int n) { if (TMeasurement* t = live()) t->RefValueIncrement(v, n); };
    e.OnGetUnitFactor = [live] { TMeasurement* t = live(); return t ? t->ResponseSIFactor() : 0.0; };
    OpenNumber(trace->HotTexts.RefHot.Rect, ViewOrDefaults().GetMainColor(trace->TraceIndex), std::move(e));
}

// ---- Marker ----------------------------------------------------------------------------------------

void TDrawingPlane::EditMarkerStimulus(TMeasurement& trace, TMarker& marker)
{
    const std::weak_ptr<const void> alive = lifetime_.Token();
    const int index = trace.TraceIndex;
    const int tag = marker.Tag;
    // These two pointers serve for comparison; the objects to work on are found again through the
    // index and the tag.
    const TMeasurement* expected = &trace;
    const TMarker* expectedMarker = &marker;
    // Each test makes the next one possible: the plane must exist to look up the trace, the trace
    // to reach its marker list, and the list to be asked for the tag.
    auto live = [this, alive, expected, expectedMarker, index, tag]() -> TMarker* {
        if (alive.expired())
            return nullptr;
        TMeasurement* t = LiveTrace(expected, index);
        TMarkerList* list = t ? t->Markers() : nullptr;
        if (!list || !list->MarkerExists(tag))
            return nullptr;
        TMarker* m = list->GetMarker(tag);
        // A tag can be in use again after its marker was deleted, so the address has to match as
        // well before the marker is touched.
        return m == expectedMarker ? m : nullptr;
    };
    // A marker whose table has not been painted yet opens at the table's
    // corner, or at the grid's.
    TRect anchor = marker.Readout.Rect;
    // A readout without width counts as not painted. The anchor is then made up from a corner,
    // because the editor needs a rectangle with some size.
    if (anchor.Right == anchor.Left) {
        const TRect table = trace.Markers() ? trace.Markers()->TableRect : TRect{};
        const TPoint corner = table.IsEmpty() ? TPoint{PlotRect.Left, PlotRect.Top} : TPoint{table.Left, table.Top};
        // With a CharWidth of 8 and a LineHeight of 17 this gives 96 by 16 pixels; the max keeps
        // the height at 1 or more when LineHeight is still 0.
        anchor = {corner.X, corner.Y, corner.X + 12 * CharWidth, corner.Y + std::max(1, LineHeight - 1)};
    }
    TValueEditing e;
    e.OnGetValue = [live] { TMarker* m = live(); return m ? m->GetStimulusValue() : 0.0; };
    e.OnSetValue = [live](double v) { if (TMarker* m = live()) m->SetStimulusValue(v); };
    e.OnIncrement = [live](double& v, int n) { if (TMarker* m = live()) m->StepStimulusValue(v, n); };
    e.OnGetUnitFactor = [live] { TMarker* m = live(); return m ? m->Measurement().StimulusUnitFactor() : 0.0; };
    // The table draws the marker's value right of the readout: it stays in sight.
    OpenNumber(anchor, ViewOrDefaults().GetMainColor(trace.TraceIndex), std::move(e), TEditorGrowth::Leftward);
}

} // namespace zl
