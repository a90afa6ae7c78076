#pragma once

#include "display/Geometry.h"
#include "model/FObject.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zl {

class TCustomIniFile;
class TMarker;
class TMeasurement;
class TMeasureList;

// The markers of a trace: up to fifteen normal markers numbered 0..14 in
// member order, and the reference marker 15 while EnableReference is on;
// the active marker's number; where the marker table stands on the plot;
// and the settings and results of the marker analyses. Every change
// requests a repaint of the channel and raises its OnChannelChange with the
// list as sender. The trace gets it from the trace-parts factory. Main
// thread only.
class TMarkerList : public TFContainer {
public:
    static constexpr int kMaxMarkers = 15;

    using TFContainer::TFContainer;

    // Number of the active marker (15: the reference; -1 after the last
    // marker went).
    int ActiveMarker = 0;
    bool EnableReference = false;
    // Last table position set through the setters, percent.
    int TableX = 0;
    int TableY = 0;
    // The marker table on the plot; the plot lays out right and bottom.
    TRect TableRect;

    // Analysis settings and results. The marker numbers are kept as given,
    // also those that name no marker; a range stays off while one of its
    // markers is not on.
    bool Statistics = false;
    bool StatRange = false;
    int StatStart = 0;
    int StatStop = 1;
    double Mean = 0.0;
    double StdDev = 0.0;
    double PeakToPeak = 0.0;
    bool Flatness = false;
    int FlatnessStart = 0;
    int FlatnessStop = 1;
    double Gain = 0.0;
    double Slope = 0.0;
    double PlusDeviation = 0.0;
    double MinusDeviation = 0.0;
    bool BandwidthSearch = false;
    int8_t BandwidthType = 0; // 0 BPAS, 1 NOTC
    int8_t BandwidthRef = 0;  // 0 MAX, 1 MARK
    double BandwidthValue = -3.0;
    bool RFFilterStats = false;
    int PassbandStart = 0;
    int PassbandStop = 1;
    int StopbandStart = 2;
    int StopbandStop = 3;

    TMeasurement& Measurement() const;

    // ---- Queries ------------------------------------------------------------
    int GetCount() const;
    // The marker of that number; the last member when none has it; null
    // only for an empty list.
    TMarker* GetMarker(int number) const;
    TMarker* GetActiveMarker() const { return GetMarker(ActiveMarker); }
    TMarker* GetReferenceMarker() const { return GetMarker(15); }
    bool MarkerExists(int number) const;
    bool StatRangeValid() const;
    bool FlatnessRangeValid() const;
    bool PassbandValid() const;
    bool StopbandValid() const;

    // ---- Changes --------------------------------------------------------------
    // A new marker in the middle of the sweep, made active; false with 15.
    bool AddMarker();
    void DeleteActiveMarker();
    // Deletes every marker, switches the range analyses and the channel's
    // marker coupling off.
    virtual void DeleteAllMarkers();
    // Stores the number (no check); repaint and event when it changed.
    void SetActiveMarker(int number);
    // On: the reference marker in the middle of the sweep, made active.
    virtual void SetEnableReference(bool on);

    // Table position in percent of the free room right of the value labels
    // and below the top of the grid.
    void SetTableX(int percent);
    void SetTableY(int percent);
    int GetTableX() const;
    int GetTableY() const;
    // After the table was dragged: OnChannelChange when the percentages moved.
    void NotifyTableMoved();

    // ---- Analysis settings ----------------------------------------------------------
    void SetStatistics(bool on);
    void SetStatRange(bool on);
    void SetStatStart(int number);
    void SetStatStop(int number);
    void SetFlatness(bool on);
    void SetFlatnessStart(int number);
    void SetFlatnessStop(int number);
    void SetBandwidthSearch(bool on);
    void SetBandwidthType(int type);
    void SetBandwidthRef(int ref);
    void SetBandwidthValue(double db);
    void SetRFFilterStats(bool on);
    void SetPassbandStart(int number);
    void SetPassbandStop(int number);
    void SetStopbandStart(int number);
    void SetStopbandStop(int number);
    std::string GetBandwidthTypeText() const;
    void SetBandwidthTypeText(std::string_view text);
    std::string GetBandwidthRefText() const;
    void SetBandwidthRefText(std::string_view text);

    // ---- Analysis results ------------------------------------------------------------
    // Statistics (over the two markers when StatRange is on, else the whole
    // trace) and flatness, each only while switched on; UpdateMarkers runs
    // both at its end.
    void UpdateStatistics();
    void UpdateFlatness();

    // The bandwidth readout: zeros when the search fails (loss then the
    // reference value when there was one); Q 0 when the edges coincide.
    struct TBandwidthFigures {
        bool Found = false;
        double Bandwidth = 0.0, Center = 0.0, Low = 0.0, High = 0.0, Q = 0.0, Loss = 0.0;
    };
    TBandwidthFigures BandwidthFigures() const;
    // The filter readout over the passband (and the stop band while valid),
    // each band's ends in ascending order.
    struct TFilterFigures {
        double PassWidth = 0.0, Loss = 0.0, PeakToPeak = 0.0;
        bool WithStopband = false;
        double StopWidth = 0.0, Rejection = 0.0;
    };
    TFilterFigures FilterFigures() const;

    // ---- Called by the markers, the trace and the trace list -----------------
    // A marker changed: coupling across the channel, then Changed.
    void MarkerChanged();
    // Repaint request and the channel's OnChannelChange.
    void Changed();
    void FocusChannel();
    // After new trace values: the reference marker, then every normal marker
    // back inside the sweep with its values read again.
    virtual void UpdateMarkers();
    // After the display unit of time-domain stimuli changed: every marker
    // (reference first) at the stimulus of its relative position in the new unit.
    virtual void KeepRelativePositions();
    // The marker side of the channel's coupling: the union of both lists'
    // markers, placed where `source` has them, when both traces share their
    // time-domain state.
    virtual void CopyMarkersFrom(const TMarkerList& source);
    // Deletes marker `number` (15: the reference) as `source` did.
    virtual void DeleteCoupledMarker(const TMeasurement& source, int number);

    // The markers' keys inside the trace's state section: the list's keys
    // there, each marker in section + "Marker" + number. Reading repairs
    // what does not fit (counts, codes, non-finite values), keeps the
    // analyses' marker numbers as written and raises nothing.
    virtual void WriteMarkers(TCustomIniFile& ini, const std::string& section) const;
    virtual void ReadMarkers(const TCustomIniFile& ini, const std::string& section);

protected:
    void Init() override {}
    void BeforeAdd(TFObject*) override {}

private:
    TMeasureList* Channel() const;
    TMarker* NewMarker(int number);
    void DestroyMarker(TMarker* marker);
    void Renumber();
    // Range analyses off when a marker of theirs is gone; filter statistics
    // follow the passband.
    void CheckRanges();
    // Free room for the table, and the corner it is measured from.
    void FreeRoom(int32_t& width, int32_t& height, int32_t& x0, int32_t& y0) const;
};

} // namespace zl
