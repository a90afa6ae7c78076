/*
 * Manages the traces of a channel and what must stay consistent between them: positions, the
 * active index, coupled markers and domains, and the power-meter mode of the range. Adding and
 * deleting first change the members, then set the active index and renumber, and raise the change
 * event last, so that listeners meet a complete list. The couplings work outward from the active
 * trace and therefore need a valid active index. Loading bypasses the couplings and the event.
 */
#include "traces/MeasureList.h"

#include "acquisition/SweepControl.h"
#include "model/CustomIniFile.h"
#include "traces/MarkerList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"

#include <algorithm>

namespace zl {

namespace {

// TScanner::TriggerMode of hold: no sweep runs.
constexpr uint8_t kHoldMode = 0;

// Trace 2 of section "Ch1" is kept in "Ch1Measurement2".
std::string TraceSection(const std::string& section, int i) { return section + "Measurement" + std::to_string(i); }

} // namespace

// The cast also gives null for a member that is no TMeasurement. The loops below use the result
// unchecked in many places, so nothing but traces may be added to this container.
TMeasurement* TMeasureList::GetMeasurement(int i) const
{
    if (i < 0 || i >= MeasurementCount())
        return nullptr;
    return dynamic_cast<TMeasurement*>(Members()[static_cast<size_t>(i)]);
}

void TMeasureList::SetActiveMeasurement(int i)
{
    if (i == active_ || i < 0 || i >= MeasurementCount())
        return;
    active_ = i;
    Changed();
}

void TMeasureList::SetMarkerCouple(bool on)
{
    if (on == markerCouple_)
        return;
    // The flag is set first because CoupleMarkers does nothing while it is off. Switching off
    // therefore leaves the markers where they are.
    markerCouple_ = on;
    CoupleMarkers();
    if (!on && view_.MarkerAlign() == kMarkerAlignHor)
        view_.SetMarkerAlign(kMarkerAlignNone);
    Changed();
}

void TMeasureList::SetDomainCouple(bool on)
{
    if (on == domainCouple_)
        return;
    domainCouple_ = on;
    CoupleDomains();
}

TMeasurement* TMeasureList::AddMeasurement(uint8_t measMode, uint8_t traceFormat)
{
    view_.FocusChannel();
    if (MeasurementCount() >= kMaxMeasurements)
        return nullptr;
    // Creating the trace with this list as owner adds it to the members, so the count below
    // already includes it.
    auto* trace = TFObject::Create<TMeasurement>(this, measMode, traceFormat);
    // A new trace shows what the channel has measured at once, as a recalled
    // one does: a held sweep brings no point that would fill it. Switching
    // to any parameter but S11 has computed it already.
    if (trace->Settings().MeasMode == kMeasS11)
        trace->Recalculate();
    // Both couplings take the active trace as their source, so the index has to name the new trace
    // before they run.
    active_ = MeasurementCount() - 1;
    Renumber();
    CoupleMarkers();
    CoupleDomains();
    Changed();
    return trace;
}

void TMeasureList::DeleteActiveMeasurement()
{
    view_.FocusChannel();
    if (MeasurementCount() < 2)
        return;
    const int deleted = active_;
    // No reply of the interrupted pass may reach a trace that is gone.
    ISweepControl* sweep = SweepControl;
    // Remembered before the stop, so a held sweep is not started by the deletion.
    const bool sweeping = sweep && sweep->TriggerMode() != kHoldMode;
    if (sweeping)
        sweep->StopSweep();
    TFObject::Destroy(GetMeasurement(deleted));
    // Deleting trace 3 makes trace 2 active. Deleting trace 0 keeps the index 0, which now names
    // the former trace 1.
    active_ = deleted > 0 ? deleted - 1 : 0;
    Renumber();
    if (sweeping)
        sweep->StartSweep(0);
    // Asked only after the deletion: the mode goes off when the deleted trace was the last one
    // measuring Power.
    view_.SetPowerMeterMode(HasPowerTrace());
    Changed();
}

void TMeasureList::Reset()
{
    view_.FocusChannel();
    Clear();
    // Both flags go off before the new trace is added, so the coupling calls inside AddMeasurement
    // have no effect.
    markerCouple_ = false;
    domainCouple_ = false;
    AddMeasurement(kMeasS11, kFormatLogMag);
    // The new trace measures S11, so a power trace that was deleted leaves
    // no point-by-point sweep behind.
    view_.SetPowerMeterMode(false);
}

// Three passes, because CopyMarkersFrom places shared markers where its source has them. The first
// moves the other traces' markers to the active trace's places; without it, the second, which
// collects markers the active trace lacks, would shift the active trace's own. The third hands out
// the union. If the active trace has markers 0 and 1 and another has 0 to 2, marker 2 reaches the
// active trace in the second pass and the remaining ones in the third. Each loop also meets the
// active list itself, so copying a list onto itself must be harmless.
void TMeasureList::CoupleMarkers()
{
    const TMeasurement* active = GetActiveMeasurement();
    if (!markerCouple_ || !active || !active->Markers())
        return;
    TMarkerList& markers = *active->Markers();
    const int count = MeasurementCount();
    for (int i = 0; i < count; ++i)
        if (TMarkerList* other = GetMeasurement(i)->Markers())
            other->CopyMarkersFrom(markers);
    for (int i = 0; i < count; ++i)
        if (TMarkerList* other = GetMeasurement(i)->Markers())
            markers.CopyMarkersFrom(*other);
    for (int i = 0; i < count; ++i)
        if (TMarkerList* other = GetMeasurement(i)->Markers())
            other->CopyMarkersFrom(markers);
}

void TMeasureList::DeleteCoupledMarkers(const TMeasurement& source, int markerNumber)
{
    if (!markerCouple_)
        return;
    for (int i = 0; i < MeasurementCount(); ++i) {
        TMeasurement* trace = GetMeasurement(i);
        // Traces are told apart by address, and one created without a marker list is passed over.
        if (trace != &source && trace->Markers())
            trace->Markers()->DeleteCoupledMarker(source, markerNumber);
    }
}

void TMeasureList::CoupleDomains()
{
    const TMeasurement* active = GetActiveMeasurement();
    if (!domainCouple_ || !active)
        return;
    for (int i = 0; i < MeasurementCount(); ++i)
        GetMeasurement(i)->CopyFunctionDomain(*active);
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

void TMeasureList::SaveToIni(TCustomIniFile& ini, const std::string& section) const
{
    ini.WriteInteger(section, "ActiveMeasurement", active_);
    ini.WriteInteger(section, "CountMeasurement", MeasurementCount());
    ini.WriteBool(section, "MarkerCouple", markerCouple_);
    for (int i = 0; i < MeasurementCount(); ++i)
        GetMeasurement(i)->SaveToIni(ini, TraceSection(section, i));
}

void TMeasureList::LoadFromIni(const TCustomIniFile& ini, const std::string& section)
{
    Clear();
    // A missing or zero count still gives one trace, and 12 gives 8, so the list is not empty
    // after loading.
    const int count = std::clamp(ini.ReadInteger(section, "CountMeasurement", 1), 1, kMaxMeasurements);
    // Every user of the active trace relies on it being in the list.
    active_ = std::clamp(ini.ReadInteger(section, "ActiveMeasurement", 0), 0, count - 1);
    markerCouple_ = ini.ReadBool(section, "MarkerCouple", false);
    // All traces are created before the first one is loaded, so the active index set above names
    // an existing trace throughout the loading. The parameter and format given here are
    // placeholders that LoadFromIni overwrites.
    for (int i = 0; i < count; ++i)
        TFObject::Create<TMeasurement>(this, kMeasS11, kFormatLogMag);
    for (int i = 0; i < count; ++i) {
        TMeasurement* trace = GetMeasurement(i);
        trace->TraceIndex = i;
        trace->LoadFromIni(ini, TraceSection(section, i));
    }
    // A loaded Power trace reads the power meter like one chosen by the user.
    view_.SetPowerMeterMode(HasPowerTrace());
}

// Needed after every insertion or deletion, since a removed trace shifts all those behind it by
// one position.
void TMeasureList::Renumber()
{
    for (int i = 0; i < MeasurementCount(); ++i)
        GetMeasurement(i)->TraceIndex = i;
}

void TMeasureList::Changed()
{
    view_.RequestRepaint();
    view_.RaiseChannelChange(this);
}

} // namespace zl
