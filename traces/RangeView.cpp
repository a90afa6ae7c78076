/*
 * Ties a sweep range to the traces that show it and to the plot on screen. Range callbacks fan out
 * through ForEachTrace, which has the traces recompute, take a point or finish a pass. Screen
 * updates go through RequestRepaint, which gathers bursts behind a timer. Setters of display
 * settings, the caption's aside, end in Changed, which repaints and notifies, while Preset and
 * LoadFromIni write the fields directly. The trace list depends on the range, so it is created
 * after it and destroyed before it.
 */
#include "traces/RangeView.h"

#include "model/CustomIniFile.h"
#include "model/Range.h"
#include "model/TextRoutines.h"
#include "platform/ProgramClock.h"
#include "traces/MainWindowServices.h"
#include "traces/Marker.h"
#include "traces/MarkerList.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeViewHost.h"

#include <algorithm>

namespace zl {

namespace {

constexpr int kMinDivisions = 4;
constexpr int kMaxDivisions = 20;
constexpr int kDefaultDivisions = 10;

// Even (truncated toward zero), then within the grid's limits.
int ValidDivisions(int n) { return std::clamp(n / 2 * 2, kMinDivisions, kMaxDivisions); }

// Indexed by the marker alignment value, so the order must match kMarkerAlignVert, kMarkerAlignHor
// and kMarkerAlignNone; both text functions below rely on it.
constexpr const char* kMarkerAlignKeywords[] = {"VERT", "HOR", "NONE"};

} // namespace

TRangeView::TRangeView(MainLoop& loop, TFObject* rangeOwner) : TFObject(nullptr), loop_(loop)
{
    range_ = TFObject::Create<TRange>(rangeOwner);
    // These lambdas hold a bare this and reach the trace list, so the destructor must clear them
    // before it frees anything.
    range_->OnPointsChange = [this](TFObject*) { RangePointsChanged(); };
    range_->OnSweepEnd = [this](TFObject*) { RangeSweepEnded(); };
    range_->OnPoint = [this](TFObject*) { RangePointArrived(); };
    range_->OnDataArrived = [this](TFObject*) { RangeDataArrived(); };
    measurements_ = TFObject::Create<TMeasureList>(*this);
    measurements_->AddMeasurement(kMeasS11, kFormatLogMag);
}

TRangeView::~TRangeView()
{
    StopWatchDog();
    // Cleared before the traces go: an event raised by the range during teardown would otherwise
    // walk a destroyed list.
    range_->OnPointsChange = nullptr;
    range_->OnSweepEnd = nullptr;
    range_->OnPoint = nullptr;
    range_->OnDataArrived = nullptr;
    // The traces read the range while they go, so they go first.
    TFObject::Destroy(measurements_);
    TFObject::Destroy(range_);
}

// ---- Repaint -------------------------------------------------------------------

bool TRangeView::Placed() const { return host_ && host_->IsPlaced(); }

void TRangeView::RequestRepaint()
{
    if (!Placed())
        return;
    // Unsigned: the wrap of the millisecond clock is harmless.
    const uint32_t elapsed = TimeGetTime() - LastRepaintTime;
    // Requests 10, 20 and 30 ms after the last invalidation share one timer: the first starts it,
    // the others find watchDog_ set, and it fires at about 50 ms. At exactly 40 ms a request still
    // waits. A paint already pending also sends the request to the timer, so changes made after
    // that paint was asked for get one of their own.
    if (elapsed <= kRepaintIntervalMs || host_->PaintPending()) {
        if (watchDog_ == 0)
            watchDog_ = loop_.StartTimer(kRepaintIntervalMs, false, lifetime_.Token(), [this] {
                // The id is cleared first, so that the StopWatchDog inside UpdateWatchDogTimer
                // does not try to stop the timer whose callback is running.
                watchDog_ = 0;
                UpdateWatchDogTimer();
            });
        return;
    }
    // This invalidation also covers the changes a running timer was waiting to show, so the timer
    // is dropped to avoid a second one.
    StopWatchDog();
    host_->InvalidatePlot();
    LastRepaintTime = TimeGetTime();
}

void TRangeView::PaintNow()
{
    if (!Placed())
        return;
    StopWatchDog();
    host_->PaintNow();
    LastRepaintTime = TimeGetTime();
}

void TRangeView::UpdateWatchDogTimer()
{
    StopWatchDog();
    // The host may have been detached or lost its place while the timer ran, so this is tested
    // again and the request is dropped in that case. Elapsed time and PaintPending are not tested
    // again: a request that has waited is passed on now.
    if (!Placed())
        return;
    host_->InvalidatePlot();
    LastRepaintTime = TimeGetTime();
}

void TRangeView::StopWatchDog()
{
    if (watchDog_ != 0)
        loop_.StopTimer(watchDog_);
    watchDog_ = 0;
}

// ---- IRangeView ------------------------------------------------------------------

TTimeDisplayUnit TRangeView::TimeDisplayUnit() const
{
    // Without a main window the default-constructed unit is used, so a channel can work alone.
    return MainWindowServices ? MainWindowServices->TimeDisplayUnit() : TTimeDisplayUnit{};
}

void TRangeView::SetPowerMeterMode(bool on)
{
    range_->SetPowerMeterMode(on);
}

void TRangeView::FocusChannel()
{
    if (host_ && host_->IsVisible())
        host_->SetFocus();
}

void TRangeView::Changed()
{
    RequestRepaint();
    RaiseChannelChange(this);
}

// ---- Settings --------------------------------------------------------------------

void TRangeView::SetMarkerAlign(uint8_t align)
{
    if (align == markerAlign_ || (align == kMarkerAlignHor && !measurements_->MarkerCouple()))
        return;
    markerAlign_ = align;
    Changed();
}

void TRangeView::SetDivisions(int n)
{
    // Corrected before the comparison, so asking for 11 on a grid of 10 counts as no change and
    // raises nothing.
    n = ValidDivisions(n);
    if (n == divisions_)
        return;
    divisions_ = n;
    Changed();
}

void TRangeView::SetMeasCaption(std::string_view caption)
{
    // One line of text: a line break from an automation client would
    // otherwise write keys of its own into the next state file.
    std::string line(caption);
    // The bytes are compared as unsigned: where char is signed, bytes of non-ASCII text would be
    // negative, pass the < 0x20 test and be blanked.
    std::replace_if(line.begin(), line.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }, ' ');
    if (line == measCaption_)
        return;
    measCaption_ = std::move(line);
    RequestRepaint();
}

void TRangeView::SetShowCaption(bool on)
{
    if (!Placed() || on == showCaption_)
        return;
    showCaption_ = on;
    Changed();
}

void TRangeView::SetOneMeasurementMarkers(bool on)
{
    if (!Placed() || on == oneMeasurementMarkers_)
        return;
    oneMeasurementMarkers_ = on;
    Changed();
}

std::string TRangeView::GetMarkerAlignText() const
{
    return markerAlign_ < std::size(kMarkerAlignKeywords) ? kMarkerAlignKeywords[markerAlign_] : "NONE";
}

void TRangeView::SetMarkerAlignText(std::string_view text)
{
    // The keywords start with different letters, so at most one matches. SetMarkerAlign can still
    // refuse a matched HOR.
    for (uint8_t align = 0; align < std::size(kMarkerAlignKeywords); ++align)
        if (StartsWithKeyword(text, kMarkerAlignKeywords[align]))
            SetMarkerAlign(align);
}

// ---- Preset, state ----------------------------------------------------------------

void TRangeView::Preset()
{
    // Assigned directly because SetShowCaption and SetOneMeasurementMarkers would leave their
    // fields alone on a channel that is not placed.
    measCaption_.clear();
    showCaption_ = false;
    divisions_ = kDefaultDivisions;
    oneMeasurementMarkers_ = true;
    markerAlign_ = kMarkerAlignNone;
    {
        // A new range's settings, under the instrument's current limits.
        FOwned<TRange> defaults = CreateOwned<TRange>(nullptr);
        // The temporary range has no owner and is gone at the end of this block; what it fills in
        // here is moved into the channel's own range.
        RangeParam params;
        TSegments segments;
        defaults->GetParams(params, segments);
        // Forced: what the present sweep type does not compare is reset too.
        range_->ApplyParams(true, std::move(segments), std::move(params));
    }
    // Reset after the range, so the traces start over on the default sweep.
    measurements_->Reset();
}

void TRangeView::SaveToIni(TCustomIniFile& ini, const std::string& section) const
{
    range_->SaveRangeKeys(ini, section + "Range");
    ini.WriteInteger(section, "Divisions", divisions_);
    ini.WriteString(section, "MeasCaption", measCaption_);
    ini.WriteBool(section, "ShowCaption", showCaption_);
    ini.WriteBool(section, "OneMeasurementMarkers", oneMeasurementMarkers_);
    ini.WriteInteger(section, "MarkerAlign", markerAlign_);
    measurements_->SaveToIni(ini, section);
}

void TRangeView::LoadFromIni(const TCustomIniFile& ini, const std::string& section)
{
    // The plot needs an even count of divisions within 4..20 and an
    // alignment it knows, so damaged values are repaired as the setters would.
    divisions_ = ValidDivisions(ini.ReadInteger(section, "Divisions", kDefaultDivisions));
    measCaption_ = ini.ReadString(section, "MeasCaption", "");
    showCaption_ = ini.ReadBool(section, "ShowCaption", false);
    oneMeasurementMarkers_ = ini.ReadBool(section, "OneMeasurementMarkers", true);
    // Read as an int and checked before it is narrowed: 256 cast straight to uint8_t would become
    // 0, a valid VERT.
    const int align = ini.ReadInteger(section, "MarkerAlign", kMarkerAlignNone);
    markerAlign_ = align >= kMarkerAlignVert && align <= kMarkerAlignNone ? static_cast<uint8_t>(align)
                                                                           : kMarkerAlignNone;
    range_->LoadRangeKeys(ini, section + "Range");
    measurements_->LoadFromIni(ini, section);
    // HOR needs coupled markers, and the coupling is read from the trace list, so this test must
    // follow its loading.
    if (markerAlign_ == kMarkerAlignHor && !measurements_->MarkerCouple())
        markerAlign_ = kMarkerAlignNone;
}

void TRangeView::SetPrintBorders()
{
    if (host_)
        host_->SetPrintLook(true);
}

void TRangeView::SetScreenBorders()
{
    if (host_)
        host_->SetPrintLook(false);
}

void TRangeView::TranslateMouseDown(int button, unsigned shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TRangeView::EditActiveMarkerStimulus()
{
    TMeasurement* trace = measurements_->GetActiveMeasurement();
    TMarkerList* list = trace ? trace->Markers() : nullptr;
    if (!OnEditMarkerStimulus || !list || !list->MarkerExists(list->ActiveMarker))
        return;
    // The Tag comparison makes sure the editor opens only for the marker that carries the active
    // number.
    if (TMarker* marker = list->GetActiveMarker(); marker && marker->Tag == list->ActiveMarker)
        OnEditMarkerStimulus(*trace, *marker);
}

// ---- Range events ------------------------------------------------------------------

template <typename Step>
void TRangeView::ForEachTrace(Step step)
{
    // The count is read again on each pass and the trace fetched by index, so no iterator is held
    // across step.
    for (int i = 0; i < measurements_->MeasurementCount(); ++i)
        step(*measurements_->GetMeasurement(i));
}

void TRangeView::RangePointsChanged()
{
    // The traces are recomputed before Changed, so whoever receives the notification finds values
    // that belong to the new points.
    ForEachTrace([](TMeasurement& trace) { trace.RecalculateAll(); });
    SlowSweep = true;
    Changed();
}

void TRangeView::SystemImpedanceChanged()
{
    // A port impedance conversion that is on recomputes every trace with the
    // points it simulates anew; a trace's own conversion needs its recompute.
    range_->SystemImpedanceChanged();
    // A trace with its conversion off is skipped, since CorrectPoint uses the impedance only when
    // ConversionOn is set.
    ForEachTrace([](TMeasurement& trace) {
        if (trace.Settings().ConversionOn)
            trace.Recalculate();
    });
}

void TRangeView::RangePointArrived()
{
    // The repaint is left to RangeDataArrived, so a batch of points costs one request instead of
    // one per point.
    ForEachTrace([](TMeasurement& trace) { trace.UpdateCurrentPoint(); });
}

void TRangeView::RangeSweepEnded()
{
    ForEachTrace([](TMeasurement& trace) { trace.FinishSweep(); });
}

void TRangeView::RangeDataArrived() { RequestRepaint(); }

} // namespace zl
