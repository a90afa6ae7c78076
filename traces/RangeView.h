#pragma once

#include "model/Events.h"
#include "model/FObject.h"
#include "platform/MainLoop.h"
#include "traces/TimeLimits.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zl {

class IRangeViewHost;
class TCustomIniFile;
class TMarker;
class TMeasureList;
class TMeasurement;
class TRange;

// The channel window as its traces see it. The channel window implements it;
// its trace list hands it to every trace.
class IRangeView {
public:
    virtual ~IRangeView() = default;

    // The channel's sweep; it lives as long as the channel.
    virtual TRange& Range() const = 0;
    // Vertical grid divisions of the plot: even, 4..20.
    virtual int Divisions() const = 0;
    // Asks for a repaint of the plot (throttled by the channel).
    virtual void RequestRepaint() = 0;
    // Raises the channel's OnChannelChange with `sender`, when it is set.
    virtual void RaiseChannelChange(TFObject* sender) = 0;
    // The main window's MetricSystem and VelocityFactor, which give the
    // display unit of time-domain values.
    virtual TTimeDisplayUnit TimeDisplayUnit() const = 0;
    // Switches the point-by-point power-meter sweep of the channel's range
    // (TRange::SetPowerMeterMode): on while any trace measures power.
    virtual void SetPowerMeterMode(bool on) = 0;
    // Gives the channel the input focus when it is visible.
    virtual void FocusChannel() = 0;
    // Alignment of the marker readouts: 0 VERT, 1 HOR (only while the
    // markers are coupled), 2 NONE.
    virtual uint8_t MarkerAlign() const = 0;
    virtual void SetMarkerAlign(uint8_t align) = 0;
};

// Values of TRangeView::MarkerAlign.
inline constexpr uint8_t kMarkerAlignVert = 0;
inline constexpr uint8_t kMarkerAlignHor = 1;
inline constexpr uint8_t kMarkerAlignNone = 2;

// One channel: its sweep range, its traces (one to eight) and the channel's
// display settings. It is the only subscriber of the range's data events
// and turns them into work on every trace and into repaints, at most one
// per 40 ms. The plot on screen is its host (AttachHost); without a host,
// or while the host is not placed, the channel is never painted.
//
// Create it with CreateOwned<TRangeView>(loop, rangeOwner). Setters compare
// first and do nothing for an unchanged value; a change requests a repaint
// and raises OnChannelChange (sender: the channel or its trace list), whose
// one subscriber is the main window. Main thread only.
class TRangeView final : public TFObject, public IRangeView {
public:
    static constexpr uint32_t kRepaintIntervalMs = 40;

    // The range is created with `rangeOwner` as owner (the scanner, whose
    // list of ranges it so joins), but the channel destroys it. The channel
    // starts with one S11 trace in Log Mag. `loop` runs the repaint timer.
    TRangeView(MainLoop& loop, TFObject* rangeOwner);
    ~TRangeView() override;

    // The window on screen; null detaches it (the channel then has no parent).
    void AttachHost(IRangeViewHost* host) { host_ = host; }
    IRangeViewHost* Host() const { return host_; }

    TMeasureList& Measurements() const { return *measurements_; }

    // ---- IRangeView ----------------------------------------------------------

    TRange& Range() const override { return *range_; }
    int Divisions() const override { return divisions_; }
    // Invalidates the plot at once when more than 40 ms passed since the
    // last time and no paint is pending; otherwise the repaint timer does it
    // when it fires (one invalidation however many requests came).
    void RequestRepaint() override;
    // A pending or timed repaint is done at once (see IRangeViewHost::PaintNow).
    void PaintNow();
    void RaiseChannelChange(TFObject* sender) override { Raise(OnChannelChange, sender); }
    TTimeDisplayUnit TimeDisplayUnit() const override;
    void SetPowerMeterMode(bool on) override;
    void FocusChannel() override;
    uint8_t MarkerAlign() const override { return markerAlign_; }
    // Refused for HOR while the markers are not coupled; any other byte is stored.
    void SetMarkerAlign(uint8_t align) override;

    // ---- Settings ------------------------------------------------------------

    // Even (the odd one truncated toward zero), then within 4..20.
    void SetDivisions(int n);
    const std::string& MeasCaption() const { return measCaption_; }
    // Control characters (line breaks) become blanks. Repaints; raises no
    // OnChannelChange.
    void SetMeasCaption(std::string_view caption);
    bool ShowCaption() const { return showCaption_; }
    // Both do nothing while the channel is not placed.
    void SetShowCaption(bool on);
    bool OneMeasurementMarkers() const { return oneMeasurementMarkers_; }
    void SetOneMeasurementMarkers(bool on);
    // "VERT", "HOR", "NONE" (NONE also for any other value).
    std::string GetMarkerAlignText() const;
    // The keyword the text begins with, any letter case; a text that begins
    // with none changes nothing.
    void SetMarkerAlignText(std::string_view text);

    // The channel's defaults: settings, the range of a new range, one S11 trace.
    void Preset();
    // After the system impedance changed: the range's port impedance
    // conversion and the traces' conversions, with their memories, refer to
    // the new one.
    void SystemImpedanceChanged();

    // The channel's part of a state file, `section` being "RangeView" and the
    // channel index: the range in section + "Range", the channel's keys and
    // the trace list in section, trace i in section + "Measurement" + i.
    // Loading raises nothing itself (the range raises its own events) and
    // brings damaged values into the setters' limits.
    void SaveToIni(TCustomIniFile& ini, const std::string& section) const;
    void LoadFromIni(const TCustomIniFile& ini, const std::string& section);

    // The frame's look for printing and pictures, and back for the screen.
    void SetPrintBorders();
    void SetScreenBorders();

    // The plot's mouse-down, passed on to OnMouseDown with this channel.
    void TranslateMouseDown(int button, unsigned shift, int x, int y);
    // Opens the stimulus editor of the active trace's active marker on the
    // plot (OnEditMarkerStimulus); nothing without a marker or a plot.
    void EditActiveMarkerStimulus();

    // ---- Handlers of the range's events ------------------------------------

    // Every trace recomputed; SlowSweep; repaint; OnChannelChange.
    void RangePointsChanged();
    // Every trace takes the range's current point; no repaint.
    void RangePointArrived();
    // Every trace ends its pass; no repaint.
    void RangeSweepEnded();
    // A batch of replies was consumed: repaint.
    void RangeDataArrived();
    // The repaint timer fired.
    void UpdateWatchDogTimer();
    bool WatchDogEnabled() const { return watchDog_ != 0; }

    // ---- Fields the main window and the plot use directly ------------------

    // The plot draws its sweep-position indicator only while set: true after
    // construction and new points; the main window sets it after each sweep.
    bool SlowSweep = true;
    // TimeGetTime of the last invalidation.
    uint32_t LastRepaintTime = 0;
    // The channel index the main window gives it.
    int Tag = 0;

    TNotifyEvent OnChannelChange;
    std::function<void(TRangeView* sender, int button, unsigned shift, int x, int y)> OnMouseDown;
    // The plot on screen opens a marker's stimulus editor.
    std::function<void(TMeasurement& trace, TMarker& marker)> OnEditMarkerStimulus;

private:
    bool Placed() const;
    void StopWatchDog();
    void Changed();
    template <typename Step>
    void ForEachTrace(Step step);

    MainLoop& loop_;
    Lifetime lifetime_;
    IRangeViewHost* host_ = nullptr;
    TRange* range_ = nullptr;
    TMeasureList* measurements_ = nullptr;
    TimerId watchDog_ = 0;

    int divisions_ = 10;
    std::string measCaption_;
    bool showCaption_ = false;
    bool oneMeasurementMarkers_ = true;
    uint8_t markerAlign_ = kMarkerAlignNone;
};

} // namespace zl
