#pragma once

#include "model/FObject.h"

#include <cstdint>
#include <string>

namespace zl {

class IRangeView;
class TCustomIniFile;
class TMeasurement;

// The traces of a channel in channel order (trace 1 on the keys is member
// 0), owned by the channel window: one to eight of them, one active, each
// trace's TraceIndex equal to its position. It keeps the two couplings
// between the traces: the markers of the active trace on every trace, and
// one analysis domain for all. Changes request a repaint and raise the
// channel's OnChannelChange with the list as sender. Main thread only.
class TMeasureList : public TFContainer {
public:
    static constexpr int kMaxMeasurements = 8;

    // Empty, not a member of anything (the channel window is outside the
    // tree); the channel window adds the first trace.
    explicit TMeasureList(IRangeView& view) : TFContainer(nullptr), view_(view) {}

    IRangeView& View() const { return view_; }

    int MeasurementCount() const { return static_cast<int>(Count()); }
    // The trace at position i, or null outside the list.
    TMeasurement* GetMeasurement(int i) const;

    // Index of the active trace, 0..count - 1 (0 in an empty list).
    int ActiveMeasurement() const { return active_; }
    TMeasurement* GetActiveMeasurement() const { return GetMeasurement(active_); }
    // Repaint and OnChannelChange when it changes; an index outside the
    // list changes nothing.
    void SetActiveMeasurement(int i);

    // Markers coupled across the traces (state key "MarkerCouple").
    bool MarkerCouple() const { return markerCouple_; }
    // Switching off also takes the readout alignment from HOR to NONE.
    void SetMarkerCouple(bool on);
    // Analysis domain coupled across the traces; never saved.
    bool DomainCouple() const { return domainCouple_; }
    // Neither repaints nor raises anything.
    void SetDomainCouple(bool on);

    // Focuses the channel, then adds the trace at the end and makes it
    // active, couples it, repaints and raises OnChannelChange. With eight
    // traces only the focus happens; the result is then null.
    TMeasurement* AddMeasurement(uint8_t measMode, uint8_t traceFormat);
    // Focuses the channel, then deletes the active trace unless it is the
    // only one; the trace before it becomes active. Outside hold mode the
    // sweep is stopped around the deletion and started again at item 0.
    void DeleteActiveMeasurement();
    // The channel preset: every trace deleted, both couplings off, one S11
    // trace in Log Mag added.
    void Reset();

    // While MarkerCouple is on, every trace whose time-domain state matches
    // the active trace's ends with the union of their markers, placed where
    // the active trace has them.
    void CoupleMarkers();
    // While MarkerCouple is on, every trace but `source` deletes its marker
    // `markerNumber` (15: the reference marker).
    void DeleteCoupledMarkers(const TMeasurement& source, int markerNumber);
    // While DomainCouple is on, every trace takes the active trace's analysis domain.
    void CoupleDomains();

    // True when any trace measures Power (MeasMode 4).
    bool HasPowerTrace() const;

    // "ActiveMeasurement", "CountMeasurement", "MarkerCouple" in `section`,
    // then trace i in section + "Measurement" + i.
    void SaveToIni(TCustomIniFile& ini, const std::string& section) const;
    // Replaces every trace by the stored ones (1..8 of them, the active
    // index brought into the list) without focus, coupling or events; the
    // range's power-meter mode follows the loaded traces.
    void LoadFromIni(const TCustomIniFile& ini, const std::string& section);

protected:
    void Init() override {}
    void BeforeAdd(TFObject*) override {}

private:
    void Renumber();
    void Changed();

    IRangeView& view_;
    int active_ = 0;
    bool markerCouple_ = false;
    bool domainCouple_ = false;
};

} // namespace zl
