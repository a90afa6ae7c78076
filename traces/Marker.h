#pragma once

#include "display/Geometry.h"
#include "display/HotText.h"
#include "model/Complex.h"
#include "model/FObject.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zl {

class TMarkerList;
class TMeasurement;

// Search kinds of a marker.
inline constexpr int8_t kSearchMax = 0;
inline constexpr int8_t kSearchMin = 1;
inline constexpr int8_t kSearchPeak = 2;
inline constexpr int8_t kSearchMaxPeak = 3;
inline constexpr int8_t kSearchPeakLeft = 4;
inline constexpr int8_t kSearchPeakRight = 5;
inline constexpr int8_t kSearchTarget = 6;
inline constexpr int8_t kSearchTargetLeft = 7;
inline constexpr int8_t kSearchTargetRight = 8;

// Number of the reference marker; normal markers are 0..14.
inline constexpr int kReferenceMarker = 15;

// A point on one trace: a stimulus (in the trace's stimulus display unit:
// MHz, dBm in a power sweep, ns/m/ft on the time axis) and the trace's value
// there. Made and destroyed only by its list (TMarkerList), whose member it
// is. Setters store a changed value and then raise the list's
// MarkerChanged (coupling, repaint, OnChannelChange); positions count as
// unchanged within a relative 1e-12. Non-finite numbers are ignored.
class TMarker : public TFObject {
public:
    // At relative position 0.5 of the trace, search range over the whole
    // trace. Raises nothing.
    TMarker(TMarkerList* list, int number);

    // 0..14, or 15 for the reference marker; shown as number + 1 or "R".
    int Tag = 0;
    // Where the plot last drew the label (empty off the grid) and the sign on
    // the stimulus axis.
    TRect LabelRect;
    TRect AxisRect;
    double RelativeX = 0.5;
    // The stimulus readout in the marker table (empty when not shown).
    THotText Readout;
    double Argument = 0.0;
    double Value = 0.0;
    TComplex ComplexValue;
    bool SearchRangeOn = false;
    bool Tracking = false;
    double SearchStart = 0.0;
    double SearchStop = 0.0;
    int8_t MarkerSearch = kSearchMax;
    int8_t PeakPolarity = 0; // 0 POS, 1 NEG, 2 BOTH
    double PeakExcursion = 1.0;
    double TargetValue = 0.0;
    int8_t TargetTrans = 2; // 0 POS, 1 NEG, 2 BOTH

    TMarkerList& List() const { return *list_; }
    TMeasurement& Measurement() const { return *trace_; }

    // ---- Position ----------------------------------------------------------
    double GetArgument() const { return Argument; }
    // Clamped to the trace's stimuli.
    void SetArgument(double x);
    // Clamped to 0..1.
    void SetRelativeX(double r);
    void CopyPositionFrom(const TMarker& source) { SetRelativeX(source.RelativeX); }
    // After new trace values: the stimulus kept (pushed inside the sweep),
    // the position and the values read again, raising nothing; then, when
    // tracking, the search again with its result.
    bool UpdateFromTrace();
    // The stimulus of the kept relative position, read again (the stimulus unit changed).
    void KeepRelativePosition();

    // ---- Search ------------------------------------------------------------------
    // Runs the search kind over the search range (when on) or the sweep;
    // true when the marker moved to a result, and for a kind outside 0..8,
    // which moves nothing.
    bool Search();
    bool SetSearchAndRun(int kind);

    // ---- Search settings -----------------------------------------------------
    void SetMarkerSearch(int kind);
    void SetSearchRangeOn(bool on);
    void SetTracking(bool on);
    void SetPeakPolarity(int polarity);
    void SetTargetTrans(int transition);
    // Held to the trace's stimuli.
    void SetSearchStart(double x);
    void SetSearchStop(double x);
    // Held to the format's value limits.
    void SetPeakExcursion(double x);
    void SetTargetValue(double x);

    // Keywords of the automation server. A text that begins with no keyword
    // (any letter case) changes nothing; "PEAK" selects the nearest peak.
    std::string GetMarkerSearchText() const;
    void SetMarkerSearchText(std::string_view text);
    std::string GetPeakPolarityText() const;
    void SetPeakPolarityText(std::string_view text);
    std::string GetTargetTransText() const;
    void SetTargetTransText(std::string_view text);

    // ---- Marker functions ------------------------------------------------------
    // The stimulus to the channel's start, stop or centre (power in a power
    // sweep) or, where the trace shows the time axis, to its transform
    // window. The marker itself does not move.
    void MarkerToStart();
    void MarkerToStop();
    void MarkerToCenter();
    void MarkerToReferenceLevel();
    // Puts the reference marker (created when needed) here.
    void MarkerToReferenceMarker();
    // "STAR", "STOP", "CENT", "RLEV" at the start of the text, any case;
    // other texts do nothing.
    void MarkerToByText(std::string_view text);
    // MarkerToByText would change the channel's sweep (not a time axis).
    bool MovesSweepByText(std::string_view text) const;

    // ---- Editor callbacks ----------------------------------------------------------
    double GetStimulusValue() const { return Argument; }
    void SetStimulusValue(double x) { SetArgument(x); }
    void StepStimulusValue(double& value, int rate) const;

    // Hover over the stimulus readout; true when the highlight changed.
    bool UpdateHighlight(int32_t x, int32_t y);
    bool ClearHighlight();

    // ---- Readouts -------------------------------------------------------------------
    // Relative to the reference marker while it exists (its own line absolute).
    std::string MarkerStimulusText() const;
    std::string MarkerValueText() const;

protected:
    void Init() override {}

private:
    double FirstStimulus() const;
    double LastStimulus() const;
    double ClampToStimuli(double x) const;
    void ReadTrace();
    void Changed();

    TMarkerList* list_;
    TMeasurement* trace_;
};

} // namespace zl
