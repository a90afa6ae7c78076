/*
 * Holds the markers of one trace and the analyses that refer to them by number: statistics,
 * flatness, bandwidth and filter figures. Normal markers are numbered from 0 without gaps, and the
 * reference marker is one extra member accounted for by EnableReference; existence tests rest on
 * these two facts, so deletions renumber the remaining markers and recheck the analyses. Marker
 * moves arrive through MarkerChanged, which couples the channel's traces before it repaints and
 * raises the event. New trace data enters through UpdateMarkers, which refreshes the markers
 * before the figures computed from them.
 */
#include "traces/MarkerList.h"

#include "model/TextRoutines.h"
#include "platform/Saturate.h"
#include "traces/Marker.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"
#include "traces/RangeViewHost.h"

#include <algorithm>
#include <cmath>

namespace zl {

TMeasurement& TMarkerList::Measurement() const { return *OwnerAs<TMeasurement>(); }

TMeasureList* TMarkerList::Channel() const { return Measurement().OwnerAs<TMeasureList>(); }

// ---- Queries ---------------------------------------------------------------------------

int TMarkerList::GetCount() const
{
    // Four members including the reference give 3. The lower bound matters while the reference is
    // being switched on: the flag is set before the marker exists, so an empty list would
    // otherwise count -1.
    const int members = static_cast<int>(Count());
    return std::max(0, EnableReference ? members - 1 : members);
}

// Looks up by Tag, not by position, since the reference can sit between normal markers. An unknown
// number yields the last member and only an empty list yields null, so callers that need the exact
// marker compare its Tag afterwards.
TMarker* TMarkerList::GetMarker(int number) const
{
    if (Members().empty())
        return nullptr;
    for (TFObject* member : Members())
        if (auto* marker = static_cast<TMarker*>(member); marker->Tag == number)
            return marker;
    return static_cast<TMarker*>(Members().back());
}

bool TMarkerList::MarkerExists(int number) const
{
    if (number == kReferenceMarker)
        return EnableReference;
    // Relies on gap-free numbering: the count alone decides, without looking at the markers.
    return number >= 0 && number < GetCount();
}

bool TMarkerList::StatRangeValid() const
{
    // Two different markers are required, since one marker alone spans no range.
    return StatStart != StatStop && MarkerExists(StatStart) && MarkerExists(StatStop);
}

bool TMarkerList::FlatnessRangeValid() const
{
    return FlatnessStart != FlatnessStop && MarkerExists(FlatnessStart) && MarkerExists(FlatnessStop);
}

bool TMarkerList::PassbandValid() const
{
    // The same marker may serve as both ends, giving a width of 0. As RFFilterStats is part of the
    // test, assigning the result back to it can switch the analysis off but never on.
    return RFFilterStats && MarkerExists(PassbandStart) && MarkerExists(PassbandStop);
}

bool TMarkerList::StopbandValid() const
{
    return RFFilterStats && MarkerExists(StopbandStart) && MarkerExists(StopbandStop);
}

// ---- Notifications -------------------------------------------------------------------------

void TMarkerList::Changed()
{
    IRangeView& view = Measurement().View();
    view.RequestRepaint();
    view.RaiseChannelChange(this);
}

void TMarkerList::MarkerChanged()
{
    // Coupling goes first, so whoever handles the event finds the other traces' markers already
    // moved.
    if (TMeasureList* channel = Channel())
        channel->CoupleMarkers();
    Changed();
}

void TMarkerList::FocusChannel() { Measurement().View().FocusChannel(); }

// ---- Changes ---------------------------------------------------------------------------------

TMarker* TMarkerList::NewMarker(int number) { return TFObject::Create<TMarker>(this, number); }

void TMarkerList::DestroyMarker(TMarker* marker)
{
    if (marker)
        TFObject::Destroy(marker);
}

void TMarkerList::Renumber()
{
    // Tags follow member order: 0, 1, 3 and 15 become 0, 1, 2 and 15.
    int number = 0;
    for (TFObject* member : Members())
        if (auto* marker = static_cast<TMarker*>(member); marker->Tag != kReferenceMarker)
            marker->Tag = number++;
}

void TMarkerList::CheckRanges()
{
    // The ranges hold numbers, not markers. With range 0 to 2 and three markers, deleting one
    // leaves no number 2 and the range goes off; with four markers, number 2 then means the former
    // marker 3. The stored numbers are kept either way.
    if (!StatRangeValid())
        StatRange = false;
    if (!FlatnessRangeValid())
        Flatness = false;
}

bool TMarkerList::AddMarker()
{
    if (GetCount() >= kMaxMarkers)
        return false;
    FocusChannel();
    // The count before creation is the next free number: after markers 0 to 2 comes 3.
    ActiveMarker = NewMarker(GetCount())->Tag;
    if (TMeasureList* channel = Channel())
        channel->CoupleMarkers();
    Changed();
    return true;
}

void TMarkerList::DeleteActiveMarker()
{
    TMarker* active = GetActiveMarker();
    if (!active)
        return;
    FocusChannel();
    // Copied before the marker is destroyed, because the coupled traces are told this number
    // further down.
    const int n = active->Tag;
    if (n == kReferenceMarker) {
        // This already passes the deletion on to the coupled traces. The second pass below finds
        // their reference gone and DeleteCoupledMarker returns early.
        SetEnableReference(false);
        ActiveMarker = GetCount() - 1;
    } else {
        DestroyMarker(active);
        // Deleting active marker 2 makes 1 active, while deleting marker 0 leaves 0 active, which
        // is the next marker after renumbering.
        if (ActiveMarker > 0)
            --ActiveMarker;
    }
    CheckRanges();
    Renumber();
    if (TMeasureList* channel = Channel())
        channel->DeleteCoupledMarkers(Measurement(), n);
    RFFilterStats = PassbandValid();
    Changed();
}

void TMarkerList::DeleteAllMarkers()
{
    FocusChannel();
    // The analyses go off while their markers still exist, so none of them refers to a deleted
    // number.
    SetStatRange(false);
    SetFlatness(false);
    RFFilterStats = false;
    // With coupling left on, the next coupling could copy the other traces' markers back into this
    // list.
    if (TMeasureList* channel = Channel())
        channel->SetMarkerCouple(false);
    // Deleting from the highest number down leaves no gaps, so no renumbering is needed between
    // steps.
    while (GetCount() > 0) {
        TMarker* last = GetMarker(GetCount() - 1);
        if (last->Tag == kReferenceMarker)
            break; // numbering broken; the reference goes below
        DestroyMarker(last);
    }
    ActiveMarker = 0;
    if (EnableReference) {
        // Also whatever a broken numbering left behind.
        while (!Members().empty())
            DestroyMarker(static_cast<TMarker*>(Members().back()));
        EnableReference = false;
    }
    Changed();
}

void TMarkerList::SetActiveMarker(int number)
{
    if (number == ActiveMarker)
        return;
    ActiveMarker = number;
    Changed();
}

void TMarkerList::SetEnableReference(bool on)
{
    if (on == EnableReference)
        return;
    FocusChannel();
    // Set before the work below, so a nested call with the same value returns at once.
    EnableReference = on;
    if (on) {
        NewMarker(kReferenceMarker);
        ActiveMarker = kReferenceMarker;
    } else {
        // The tag check is essential: without a reference marker GetMarker returns the last normal
        // one, which would be destroyed instead.
        if (TMarker* reference = GetMarker(kReferenceMarker); reference && reference->Tag == kReferenceMarker)
            DestroyMarker(reference);
        // Must come before CoupleMarkers below, because CopyMarkersFrom recreates a reference
        // marker that a coupled trace still has.
        if (TMeasureList* channel = Channel())
            channel->DeleteCoupledMarkers(Measurement(), kReferenceMarker);
        // With no normal marker left this becomes -1.
        if (ActiveMarker == kReferenceMarker)
            ActiveMarker = GetCount() - 1;
        CheckRanges();
    }
    if (TMeasureList* channel = Channel())
        channel->CoupleMarkers();
    RFFilterStats = PassbandValid();
    Changed();
}

void TMarkerList::UpdateMarkers()
{
    if (EnableReference)
        if (TMarker* reference = GetMarker(kReferenceMarker); reference && reference->Tag == kReferenceMarker)
            reference->UpdateFromTrace();
    // By number: a tracking search may notify, and coupling may add markers.
    for (int i = 0; i < GetCount(); ++i)
        if (TMarker* marker = GetMarker(i); marker && marker->Tag == i)
            marker->UpdateFromTrace();
    // The figures come after the markers, since a tracking search may just have moved the markers
    // that bound their ranges.
    UpdateStatistics();
    UpdateFlatness();
}

namespace {

// The stimuli of two markers in ascending order; false when one is missing.
bool MarkerPair(const TMarkerList& list, int a, int b, double& lo, double& hi)
{
    // Checked first because GetMarker answers an unknown number with another marker, or with null
    // for an empty list, and the result is dereferenced below.
    if (!list.MarkerExists(a) || !list.MarkerExists(b))
        return false;
    lo = list.GetMarker(a)->Argument;
    hi = list.GetMarker(b)->Argument;
    // Markers may stand in either order on the axis: stimuli 30 and 10 come out as lo 10 and hi
    // 30.
    if (lo > hi)
        std::swap(lo, hi);
    return true;
}

} // namespace

void TMarkerList::UpdateStatistics()
{
    if (!Statistics)
        return;
    const TMeasurement& trace = Measurement();
    TMeasurement::TStatistics s;
    double lo = 0.0, hi = 0.0;
    // Without a usable marker range the whole trace is evaluated, so the figures do not depend on
    // any marker existing.
    const bool done = StatRange && MarkerPair(*this, StatStart, StatStop, lo, hi)
                          ? trace.CalcStatistics(lo, hi, true, s)
                          : trace.CalcTraceStatistics(true, s);
    // Drops whatever a failed calculation may have left half filled.
    if (!done)
        s = {};
    Mean = s.Mean;
    StdDev = s.StdDev;
    PeakToPeak = s.Max - s.Min;
}

void TMarkerList::UpdateFlatness()
{
    double lo = 0.0, hi = 0.0;
    // Unlike the statistics there is no whole-trace fallback; the previous figures stay as they
    // were.
    if (!Flatness || !MarkerPair(*this, FlatnessStart, FlatnessStop, lo, hi))
        return;
    const TMeasurement& trace = Measurement();
    const TMeasurement::TFlatness f = trace.CalcFlatness(lo, hi);
    Slope = f.Rise;
    PlusDeviation = f.PlusDeviation;
    MinusDeviation = f.MinusDeviation;
    // Taken at the lower stimulus, which belongs to the FlatnessStop marker when the two stand in
    // reverse order.
    Gain = trace.ValueAtStimulus(lo);
}

TMarkerList::TBandwidthFigures TMarkerList::BandwidthFigures() const
{
    TBandwidthFigures f;
    double low = 0.0, high = 0.0, reference = 0.0;
    f.Found = Measurement().SearchBandwidth(low, high, reference);
    // The reference level is reported even when no band is found; the other figures then keep
    // their defaults.
    f.Loss = reference;
    if (f.Found) {
        f.Low = low;
        f.High = high;
        // Edges at 90 and 110 give a bandwidth of 20, a centre of 100 and a Q of 5. A zero
        // bandwidth gives Q 0 instead of a division by zero.
        f.Bandwidth = high - low;
        f.Center = (high + low) * 0.5;
        f.Q = f.Bandwidth == 0.0 ? 0.0 : f.Center / f.Bandwidth;
    }
    return f;
}

TMarkerList::TFilterFigures TMarkerList::FilterFigures() const
{
    TFilterFigures f;
    double pa = 0.0, pb = 0.0, sa = 0.0, sb = 0.0;
    if (!PassbandValid() || !MarkerPair(*this, PassbandStart, PassbandStop, pa, pb))
        return f;
    // When the stopband is not valid, sa and sb stay 0 and WithStopband tells the calculation not
    // to use them.
    f.WithStopband = StopbandValid() && MarkerPair(*this, StopbandStart, StopbandStop, sa, sb);
    f.PassWidth = pb - pa;
    f.StopWidth = f.WithStopband ? sb - sa : 0.0;
    Measurement().CalcRFFilterStats(pa, pb, sa, sb, f.WithStopband, f.Loss, f.PeakToPeak, f.Rejection);
    return f;
}

void TMarkerList::KeepRelativePositions()
{
    // Relative positions do not change here, so coupled traces remain aligned and nothing needs to
    // be notified.
    if (EnableReference)
        if (TMarker* reference = GetMarker(kReferenceMarker); reference && reference->Tag == kReferenceMarker)
            reference->KeepRelativePosition();
    for (int i = 0; i < GetCount(); ++i)
        if (TMarker* marker = GetMarker(i); marker && marker->Tag == i)
            marker->KeepRelativePosition();
}

// ---- Coupling ------------------------------------------------------------------------------------

void TMarkerList::CopyMarkersFrom(const TMarkerList& source)
{
    // Equal relative positions mean unrelated things on a time axis and on a sweep, so only traces
    // with the same transform state are coupled.
    if (&source == this ||
        Measurement().Settings().EnableTransform != source.Measurement().Settings().EnableTransform)
        return;
    if (source.EnableReference && !EnableReference) {
        // Written directly because SetEnableReference would also focus the channel, make the
        // reference active and start another coupling.
        EnableReference = true;
        NewMarker(kReferenceMarker);
    }
    if (source.EnableReference) {
        TMarker* from = source.GetReferenceMarker();
        TMarker* to = GetReferenceMarker();
        if (from && to && from->Tag == kReferenceMarker && to->Tag == kReferenceMarker)
            to->CopyPositionFrom(*from);
    }
    // Every copy can notify and couple again, which may add markers on
    // either side: counts and markers are read afresh at every step.
    for (int i = 0; i < source.GetCount(); ++i) {
        // Markers are added one number at a time, so no gap arises: with one marker here and three
        // in the source, steps 1 and 2 add numbers 1 and 2. Extra markers on this side are left
        // alone.
        if (GetCount() < i + 1)
            NewMarker(GetCount());
        TMarker* from = source.GetMarker(i);
        TMarker* to = GetMarker(i);
        if (from && to && from->Tag == i && to->Tag == i)
            to->CopyPositionFrom(*from);
    }
}

void TMarkerList::DeleteCoupledMarker(const TMeasurement& source, int number)
{
    FocusChannel();
    const TMeasureList* channel = Channel();
    if (!channel || !channel->MarkerCouple() ||
        Measurement().Settings().EnableTransform != source.Settings().EnableTransform)
        return;
    if (number == kReferenceMarker) {
        if (!EnableReference)
            return;
        // Destroyed here rather than through SetEnableReference, which would send the deletion
        // round the coupled traces again.
        if (TMarker* reference = GetMarker(kReferenceMarker); reference && reference->Tag == kReferenceMarker)
            DestroyMarker(reference);
        EnableReference = false;
        if (ActiveMarker == kReferenceMarker)
            ActiveMarker = GetCount() - 1;
    } else {
        if (number < 0 || number >= GetCount())
            return;
        if (TMarker* marker = GetMarker(number); marker && marker->Tag == number)
            DestroyMarker(marker);
        if (ActiveMarker == number && ActiveMarker > 0)
            --ActiveMarker;
    }
    // Nothing is notified from here; the list where the deletion began calls its own Changed at
    // the end.
    CheckRanges();
    Renumber();
    RFFilterStats = PassbandValid();
}

// ---- Table position ---------------------------------------------------------------------------------

void TMarkerList::FreeRoom(int32_t& width, int32_t& height, int32_t& x0, int32_t& y0) const
{
    TPlotGeometry plot;
    if (const auto* channel = dynamic_cast<const TRangeView*>(&Measurement().View()); channel && channel->Host())
        plot = channel->Host()->PlotGeometry();
    // The distance the table can travel, not the plot size: a plot from 0 to 800 with a label
    // width of 50 and a table width of 150 leaves 600. It is negative when the table is wider than
    // the space.
    width = plot.Right - plot.Left - plot.YLabelWidth - TableRect.Width();
    height = plot.Bottom - plot.Top - TableRect.Height();
    x0 = plot.Left + plot.YLabelWidth;
    y0 = plot.Top;
}

void TMarkerList::SetTableX(int percent)
{
    percent = std::clamp(percent, 0, 100);
    if (percent == TableX)
        return;
    TableX = percent;
    int32_t width, height, x0, y0;
    FreeRoom(width, height, x0, y0);
    // Saved before Left moves, since the width is derived from both edges.
    const int32_t tableWidth = TableRect.Width();
    // With 600 pixels of room and origin 50, 25 percent gives 150 + 50 + 0.5 = 200.5 before
    // conversion. Working in double and saturating keeps extreme geometry from overflowing the
    // integer.
    TableRect.Left = SaturateToInt(percent * 0.01 * width + x0 + 0.5);
    TableRect.Right = SaturateToInt(static_cast<double>(TableRect.Left) + tableWidth);
    Changed();
}

void TMarkerList::SetTableY(int percent)
{
    percent = std::clamp(percent, 0, 100);
    if (percent == TableY)
        return;
    TableY = percent;
    int32_t width, height, x0, y0;
    FreeRoom(width, height, x0, y0);
    const int32_t tableHeight = TableRect.Height();
    TableRect.Top = SaturateToInt(percent * 0.01 * height + y0 + 0.5);
    TableRect.Bottom = SaturateToInt(static_cast<double>(TableRect.Top) + tableHeight);
    Changed();
}

namespace {

int Percent(int32_t position, int32_t origin, int32_t room)
{
    if (room == 0)
        return 0;
    // The inverse of SetTableX: a left edge at 200 with origin 50 and room 600 gives 25 percent.
    return std::clamp(SaturateToInt((static_cast<double>(position) - origin) / room * 100.0 + 0.5), 0, 100);
}

} // namespace

int TMarkerList::GetTableX() const
{
    // Computed from the rectangle, so it gives the actual place even when that differs from the
    // stored TableX.
    int32_t width, height, x0, y0;
    FreeRoom(width, height, x0, y0);
    return Percent(TableRect.Left, x0, width);
}

int TMarkerList::GetTableY() const
{
    int32_t width, height, x0, y0;
    FreeRoom(width, height, x0, y0);
    return Percent(TableRect.Top, y0, height);
}

void TMarkerList::NotifyTableMoved()
{
    // Compared with the percentages last set, so a move too small to change either one raises no
    // event.
    if (GetTableX() != TableX || GetTableY() != TableY)
        Measurement().View().RaiseChannelChange(this);
}

// ---- Analysis settings -------------------------------------------------------------------------------

namespace {

template <typename T>
bool Store(T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

void TMarkerList::SetStatistics(bool on)
{
    if (Store(Statistics, on))
        Changed();
}

void TMarkerList::SetStatRange(bool on)
{
    // A request to switch on without two valid markers is stored as off, and raises nothing if it
    // was off already.
    if (Store(StatRange, on && StatRangeValid()))
        Changed();
}

void TMarkerList::SetStatStart(int number)
{
    if (!Store(StatStart, number))
        return;
    // The new number is kept even if no such marker exists; the range is then switched off.
    CheckRanges();
    Changed();
}

void TMarkerList::SetStatStop(int number)
{
    if (!Store(StatStop, number))
        return;
    CheckRanges();
    Changed();
}

void TMarkerList::SetFlatness(bool on)
{
    if (Store(Flatness, on && FlatnessRangeValid()))
        Changed();
}

void TMarkerList::SetFlatnessStart(int number)
{
    if (!Store(FlatnessStart, number))
        return;
    CheckRanges();
    Changed();
}

void TMarkerList::SetFlatnessStop(int number)
{
    if (!Store(FlatnessStop, number))
        return;
    CheckRanges();
    Changed();
}

void TMarkerList::SetBandwidthSearch(bool on)
{
    if (Store(BandwidthSearch, on))
        Changed();
}

void TMarkerList::SetBandwidthType(int type)
{
    if (Store(BandwidthType, static_cast<int8_t>(type)))
        Changed();
}

void TMarkerList::SetBandwidthRef(int ref)
{
    if (Store(BandwidthRef, static_cast<int8_t>(ref)))
        Changed();
}

void TMarkerList::SetBandwidthValue(double db)
{
    if (std::isfinite(db) && Store(BandwidthValue, db))
        Changed();
}

void TMarkerList::SetRFFilterStats(bool on)
{
    if (on == RFFilterStats)
        return;
    // PassbandValid cannot be used here, because it includes RFFilterStats, which is still off
    // when switching on.
    RFFilterStats = on && MarkerExists(PassbandStart) && MarkerExists(PassbandStop);
    Changed();
}

void TMarkerList::SetPassbandStart(int number)
{
    if (!Store(PassbandStart, number))
        return;
    RFFilterStats = PassbandValid();
    Changed();
}

void TMarkerList::SetPassbandStop(int number)
{
    if (!Store(PassbandStop, number))
        return;
    RFFilterStats = PassbandValid();
    Changed();
}

void TMarkerList::SetStopbandStart(int number)
{
    // RFFilterStats is left alone because the stopband is optional; FilterFigures tests it each
    // time.
    if (Store(StopbandStart, number))
        Changed();
}

void TMarkerList::SetStopbandStop(int number)
{
    if (Store(StopbandStop, number))
        Changed();
}

std::string TMarkerList::GetBandwidthTypeText() const { return BandwidthType == 0 ? "BPAS" : "NOTC"; }

void TMarkerList::SetBandwidthTypeText(std::string_view text)
{
    // Text other than BPAS selects NOTC, whereas the marker keywords ignore unknown text. The
    // bandwidth reference below treats text other than MAX as MARK in the same way.
    SetBandwidthType(StartsWithKeyword(text, "BPAS") ? 0 : 1);
}

std::string TMarkerList::GetBandwidthRefText() const { return BandwidthRef == 0 ? "MAX" : "MARK"; }

void TMarkerList::SetBandwidthRefText(std::string_view text) { SetBandwidthRef(StartsWithKeyword(text, "MAX") ? 0 : 1); }

} // namespace zl
