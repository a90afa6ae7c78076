/*
 * Turns requested changes to a trace's format, corrections, time-domain and window settings into
 * valid stored values. A typical setter rejects or limits its argument, returns silently if
 * nothing would change, writes settings_, recomputes the trace and then calls Changed, so
 * listeners see finished data. Transform and gate edits share one window helper that works
 * directly on the settings fields, within time limits taken from the sweep range. Text,
 * impulse-width and display-unit setters convert their input and go through the plain setters, so
 * the same limits hold for them. The lowpass routine instead rewrites the sweep itself.
 */
#include "traces/Measurement.h"

#include "model/Range.h"
#include "model/TextRoutines.h"
#include "platform/Errors.h"
#include "traces/ImpulseWidth.h"
#include "traces/MarkerList.h"
#include "traces/MeasureList.h"
#include "traces/RangeView.h"
#include "traces/TimeLimits.h"

#include <algorithm>
#include <cmath>

namespace zl {
namespace {

// Raised to lo, then lowered to hi (hi wins when lo > hi).
double Clamp(double value, double lo, double hi) { return std::min(std::max(value, lo), hi); }

// Below, and not equal by the near-equality rule.
bool ClearlyBelow(double a, double b) { return a < b && !NearlyEqual(a, b); }

// The narrowest transform window; the gate may close to nothing.
constexpr double kMinTransformWidth = 1e-9;

// One time window (the transform's or the gate's) and its limits. Each
// edit returns true when it moved the window.
struct TimeWindow {
    // References into the trace's settings: an edit is stored at once, and the helper need live
    // only for one call. The factory functions fill these fields by position, so their order
    // matters.
    double& start;
    double& stop;
    bool& centerSpanMode;
    double minWidth;
    double lo;
    double hi;

    // Derived on each call, never stored; start and stop alone define the window, and
    // centerSpanMode only records which pair was edited last.
    double Center() const { return (start + stop) / 2.0; }
    double Width() const { return stop - start; }

    // The moved edge wins and pushes the other one along if needed. With limits 0 to 10, no
    // minimum width and a window of 2 to 4, a start of 5 gives 5 to 5.
    bool SetStart(double x)
    {
        // The mode changes even when the window does not move and the edit returns false.
        centerSpanMode = false;
        // Leaves room for the narrowest window below hi, so that stop can still be placed above
        // start.
        x = Clamp(x, lo, hi - minWidth);
        if (NearlyEqual(x, start))
            return false;
        start = x;
        stop = Clamp(stop, x + minWidth, hi);
        return true;
    }
    bool SetStop(double x)
    {
        centerSpanMode = false;
        x = Clamp(x, lo + minWidth, hi);
        if (NearlyEqual(x, stop))
            return false;
        stop = x;
        // Start gives way only if the new stop comes too close: a window of 2 to 4 with stop set
        // to 3 keeps its start, with stop set to 1 it becomes 1 to 1 when no minimum width
        // applies.
        start = Clamp(start, lo, x - minWidth);
        return true;
    }
    // The center wins over the width: near a limit the window narrows instead of shifting. With
    // limits 0 to 10 and a window of 2 to 8, a center of 9 allows a width of min(6, 18, 2) = 2,
    // giving 8 to 10.
    bool SetCenter(double c)
    {
        centerSpanMode = true;
        // Far enough inside that the narrowest window still fits.
        c = Clamp(c, lo + minWidth / 2.0, hi - minWidth / 2.0);
        if (NearlyEqual(c, Center()))
            return false;
        // As wide as before where the limits leave room on both sides.
        const double width = std::max(std::min({Width(), 2.0 * (c - lo), 2.0 * (hi - c)}), minWidth);
        Place(c, width);
        return true;
    }
    // Here the width wins and the center gives way. With limits 0 to 10 and a window of 7 to 9, a
    // width of 6 needs a center between 3 and 7, so 8 becomes 7 and the window 4 to 10.
    bool SetWidth(double width)
    {
        width = Clamp(width, minWidth, hi - lo);
        centerSpanMode = true;
        if (NearlyEqual(width, Width()))
            return false;
        Place(Clamp(Center(), lo + width / 2.0, hi - width / 2.0), width);
        return true;
    }
    bool Edit(TMeasurement::TWindowEdit edit, double value)
    {
        // Tested before any setter runs, so a rejected value leaves the mode alone too. Clamp
        // would not stop a NaN, because its comparisons are all false and the NaN passes through.
        if (!std::isfinite(value))
            return false;
        switch (edit) {
        case TMeasurement::TWindowEdit::Start: return SetStart(value);
        case TMeasurement::TWindowEdit::Stop: return SetStop(value);
        case TMeasurement::TWindowEdit::Center: return SetCenter(value);
        case TMeasurement::TWindowEdit::Span: return SetWidth(value);
        }
        return false;
    }
    // Expects a center and width that already fit; the limits here absorb only rounding and do not
    // preserve the width otherwise.
    void Place(double center, double width)
    {
        // Held to the limits against rounding when the window touches one.
        start = std::max(center - width / 2.0, lo);
        stop = std::min(center + width / 2.0, hi);
    }
    // Into limits that changed: a window left above them, below them or
    // out of order (from another sweep or a file) comes back in order.
    void Fit()
    {
        // Start goes first because stop is then held against the new start. A gate of 20 to 30
        // under limits of 0 to 10 ends up closed at 10.
        start = Clamp(start, lo, hi - minWidth);
        stop = Clamp(stop, start + minWidth, hi);
    }
};

TimeWindow TransformWindow(TTraceSettings& s, double lo, double hi)
{
    return {s.TransformStart, s.TransformStop, s.TransformCenterSpanMode, kMinTransformWidth, lo, hi};
}

TimeWindow GateWindow(TTraceSettings& s, double lo, double hi)
{
    return {s.GatingStart, s.GatingStop, s.GatingCenterSpanMode, 0.0, lo, hi};
}

// The position in the table is the stored GatingShape, and the next table works the same way for
// GatingType; reordering either changes the meaning of stored settings.
constexpr const char* kGatingShapeTexts[] = {"MIN", "NORM", "WIDE", "MAX"};
constexpr const char* kGatingTypeTexts[] = {"BPAS", "NOTC"};

// The Kaiser window choices and their Beta.
constexpr double kWindowBetas[] = {0.0, 6.0, 13.0};
// Equal to the number of presets above, so it serves both as the end of the preset loop and as the
// answer for a Beta that matches none of them.
constexpr int kCustomWindow = 3;

} // namespace

// Shared by the numeric setters: false means that the caller has nothing to recompute or announce.
// Values outside the range are limited, not refused or wrapped, so a phase offset of 400 is stored
// as 360.
bool TMeasurement::StoreClamped(double& field, double value, double lo, double hi)
{
    if (!std::isfinite(value))
        return false;
    value = Clamp(value, lo, hi);
    if (NearlyEqual(value, field))
        return false;
    field = value;
    return true;
}

// ---- Format, conversion, offsets ---------------------------------------------------

void TMeasurement::SetTraceFormat(int format)
{
    // The format is checked as an int before the cast, so a value too large for the byte is judged
    // as given, not by its low bits.
    if (format == settings_.TraceFormat || !IsFormatAllowed(format))
        return;
    settings_.TraceFormat = static_cast<uint8_t>(format);
    Recalculate();
    Changed();
}

void TMeasurement::SetConversionOn(bool on)
{
    if (on == settings_.ConversionOn)
        return;
    // Stored before the format test, which then judges the format under the new state. The
    // fallback is written directly, since going through SetTraceFormat would recompute and notify
    // twice.
    settings_.ConversionOn = on;
    if (on && !IsFormatAllowed(settings_.TraceFormat))
        settings_.TraceFormat = kFormatLinMag;
    Recalculate();
    Changed();
}

void TMeasurement::SetConversionType(int type)
{
    if (!IsConversionCode(type) || type == settings_.ConversionType)
        return;
    settings_.ConversionType = static_cast<uint8_t>(type);
    Recalculate();
    Changed();
}

void TMeasurement::SetPhaseOffset(double degrees)
{
    if (!StoreClamped(settings_.PhaseOffset, degrees, -360.0, 360.0))
        return;
    Recalculate();
    Changed();
}

void TMeasurement::SetElectricalDelay(double seconds)
{
    if (!StoreClamped(settings_.ElectricalDelay, seconds, -10.0, 10.0))
        return;
    Recalculate();
    Changed();
}

// ---- Time-domain switches and types ---------------------------------------------------

bool TMeasurement::IsTimeDomainAllowed() const
{
    // The time domain needs a linear sweep of nonzero span, S11 or S21 as the parameter, and
    // FOMState off.
    const RangeParam& p = range_.Params();
    const bool sParameter = settings_.MeasMode == kMeasS11 || settings_.MeasMode == kMeasS21;
    return p.SweepMode == kSweepLin && sParameter && !p.FOMState && range_.GetSpanFrequency() != 0.0;
}

void TMeasurement::SetEnableTransform(bool on)
{
    // A request to switch on where the time domain is not allowed counts as a request to switch
    // off, so it can end a transform that is still on.
    on = on && IsTimeDomainAllowed();
    if (on == settings_.EnableTransform)
        return;
    settings_.EnableTransform = on;
    // Marker coupling is dropped only when switching on, and only if the trace sits in a measure
    // list; switching off does not restore it.
    if (on)
        if (auto* list = OwnerAs<TMeasureList>())
            list->SetMarkerCouple(false);
    // Markers go in both directions of the switch, as the stimulus axis they stood on no longer
    // applies. The reference is switched off before the markers are deleted.
    if (markers_) {
        markers_->SetEnableReference(false);
        markers_->DeleteAllMarkers();
    }
    if (on && !IsFormatAllowed(settings_.TraceFormat))
        settings_.TraceFormat = kFormatLogMag;
    Recalculate();
    Changed();
}

void TMeasurement::SetEnableGating(bool on)
{
    // As for the transform, switching on where it is not allowed means off.
    on = on && IsTimeDomainAllowed();
    if (on == settings_.EnableGating)
        return;
    settings_.EnableGating = on;
    // Done after the switch is stored. SetTraceFormat brings its own recompute and notification,
    // so the steps below run in addition to it.
    if (on && !IsFormatAllowed(settings_.TraceFormat))
        SetTraceFormat(kFormatLogMag);
    // Also with the time domain off now: the gated values must go at once.
    ApplyTimeDomain();
    FormatAndSmoothAll();
    TimeDomainShown();
}

// For settings that affect only the time-domain stage: the corrected data stays valid and just the
// later stages are run again.
void TMeasurement::TimeDomainChanged()
{
    RecalculateTimeDomain();
    TimeDomainShown();
}

void TMeasurement::TimeDomainShown()
{
    // Memories follow the same time-domain settings as the trace, so they are reprocessed before
    // the readers are updated and the repaint is requested.
    ReprocessMemories();
    UpdateReaders();
    view_.RequestRepaint();
    Changed();
}

void TMeasurement::SetResponseType(int type)
{
    // The accepted codes are 0 to 2; anything else is ignored without an error, unlike the text
    // setters, which throw.
    if (type < 0 || type > 2 || type == settings_.ResponseType)
        return;
    settings_.ResponseType = type;
    TimeDomainChanged();
}

void TMeasurement::SetGatingType(int type)
{
    if (type < 0 || type > 1 || type == settings_.GatingType)
        return;
    settings_.GatingType = type;
    TimeDomainChanged();
}

void TMeasurement::SetGatingShape(int shape)
{
    if (shape < 0 || shape > 3 || shape == settings_.GatingShape)
        return;
    settings_.GatingShape = shape;
    TimeDomainChanged();
}

std::string TMeasurement::GetGatingShapeText() const
{
    // An index outside the table gives an empty text instead of reading past the end.
    const int shape = settings_.GatingShape;
    return shape >= 0 && shape < 4 ? kGatingShapeTexts[shape] : "";
}

void TMeasurement::SetGatingShapeText(std::string_view text)
{
    // The table is searched from its last entry down, and the first keyword that matches decides.
    // Text that matches none throws and leaves the shape as it was.
    for (int shape = 3; shape >= 0; --shape)
        if (StartsWithKeyword(text, kGatingShapeTexts[shape])) {
            SetGatingShape(shape);
            return;
        }
    throw AbortError(218, "Invalid gating shape specifier");
}

std::string TMeasurement::GetGatingTypeText() const { return kGatingTypeTexts[GateTypeOf(settings_.GatingType)]; }

void TMeasurement::SetGatingTypeText(std::string_view text)
{
    // A match goes through SetGatingType, so naming the current type recomputes nothing.
    for (int type = 0; type < 2; ++type)
        if (StartsWithKeyword(text, kGatingTypeTexts[type])) {
            SetGatingType(type);
            return;
        }
    throw AbortError(219, "Invalid gating type specifier");
}

// ---- Kaiser window ------------------------------------------------------------------

void TMeasurement::SetBeta(double beta)
{
    if (!std::isfinite(beta))
        return;
    // Limited first, then rounded to the nearest 0.001: 6.0004 becomes 6.0 and 6.0006 becomes
    // 6.001. The comparison below uses the rounded value, so a smaller change has no effect.
    beta = std::floor(Clamp(beta, 0.0, TKaiserWindow::kMaxBeta) * 1000.0 + 0.5) * 0.001;
    if (NearlyEqual(beta, settings_.Beta))
        return;
    settings_.Beta = beta;
    Recalculate();
    Changed();
}

// The choice is not stored but recognized from Beta, so it follows SetBeta and SetImpulseWidth as
// well. A Beta of 6.001 still gives choice 1, while 6.002 gives the custom choice.
int TMeasurement::GetKaiserWindow() const
{
    // A hair above 0.001: a Beta one 0.001 step away from a preset
    // (6.001) differs from it by a little more than 0.001 in binary.
    constexpr double kWindowTolerance = 0.001 + 1e-9;
    for (int choice = 0; choice < kCustomWindow; ++choice)
        if (std::abs(settings_.Beta - kWindowBetas[choice]) <= kWindowTolerance)
            return choice;
    return kCustomWindow;
}

void TMeasurement::SetKaiserWindow(int choice)
{
    // The custom choice has no Beta of its own, so selecting it changes nothing; it comes about by
    // setting another Beta.
    if (choice >= 0 && choice < kCustomWindow)
        SetBeta(kWindowBetas[choice]);
}

double TMeasurement::GetImpulseWidth() const
{
    return ImpulseWidthOfBeta(settings_.Beta, TransformTypeOf(settings_.ResponseType), range_.GetSpanFrequency());
}

// Only Beta is kept. The width read back can differ from the one requested, because SetBeta limits
// and rounds, and it changes later with the response type or the frequency span.
void TMeasurement::SetImpulseWidth(double seconds)
{
    if (std::isfinite(seconds))
        SetBeta(BetaOfImpulseWidth(seconds, TransformTypeOf(settings_.ResponseType), range_.GetSpanFrequency()));
}

// ---- Time windows -------------------------------------------------------------------

void TMeasurement::EditTransform(TWindowEdit edit, double seconds)
{
    // The window is written inside Edit; false means that it did not move, though its center/span
    // mode may have changed without a notification.
    if (!TransformWindow(settings_, GetTimeMin(), GetTimeMax()).Edit(edit, seconds))
        return;
    Recalculate();
    Changed();
}

void TMeasurement::EditGate(TWindowEdit edit, double seconds)
{
    if (!GateWindow(settings_, GetTimeMin(), GetTimeMax()).Edit(edit, seconds))
        return;
    // The gate acts on nothing while the time domain is off.
    if (TimeDomainOn())
        Recalculate();
    // Reached also when nothing was recomputed, since the stored gate has moved either way.
    Changed();
}

// Brings both windows within the current time limits, whether or not they are in use. It neither
// recomputes nor notifies; that is left to the caller.
void TMeasurement::FitTimeWindows()
{
    const double lo = GetTimeMin();
    const double hi = GetTimeMax();
    TransformWindow(settings_, lo, hi).Fit();
    GateWindow(settings_, lo, hi).Fit();
}

void TMeasurement::SetTransformStart(double seconds) { EditTransform(TWindowEdit::Start, seconds); }
void TMeasurement::SetTransformStop(double seconds) { EditTransform(TWindowEdit::Stop, seconds); }
void TMeasurement::SetTransformCenter(double seconds) { EditTransform(TWindowEdit::Center, seconds); }
void TMeasurement::SetTransformSpan(double seconds) { EditTransform(TWindowEdit::Span, seconds); }
void TMeasurement::SetGatingStart(double seconds) { EditGate(TWindowEdit::Start, seconds); }
void TMeasurement::SetGatingStop(double seconds) { EditGate(TWindowEdit::Stop, seconds); }
void TMeasurement::SetGatingCenter(double seconds) { EditGate(TWindowEdit::Center, seconds); }
void TMeasurement::SetGatingSpan(double seconds) { EditGate(TWindowEdit::Span, seconds); }

double TMeasurement::GetTransformCenter() const { return (settings_.TransformStart + settings_.TransformStop) / 2.0; }
double TMeasurement::GetTransformSpan() const { return settings_.TransformStop - settings_.TransformStart; }
double TMeasurement::GetGatingCenter() const { return (settings_.GatingStart + settings_.GatingStop) / 2.0; }
double TMeasurement::GetGatingSpan() const { return settings_.GatingStop - settings_.GatingStart; }

// Sets the flag alone, without recompute or notification. A later edit of the window overwrites
// it.
void TMeasurement::SetTransformCenterSpanMode(bool on) { settings_.TransformCenterSpanMode = on; }

// The namespace qualifier is required: a plain GetTimeMin would find this member, which hides the
// free function taking the range.
double TMeasurement::GetTimeMin() const { return zl::GetTimeMin(range_); }

double TMeasurement::GetTimeMax() const { return zl::GetTimeMax(range_); }

// ---- Display unit -----------------------------------------------------------------

double TMeasurement::ToDisplay(double seconds) const
{
    // The unit is read from the view on each call, so a change of unit needs no update of the
    // settings, which stay in seconds.
    const TTimeDisplayUnit unit = view_.TimeDisplayUnit();
    return TimeToDisplay(seconds, unit.MetricSystem, unit.VelocityFactor);
}

double TMeasurement::FromDisplay(double value) const
{
    const TTimeDisplayUnit unit = view_.TimeDisplayUnit();
    return TimeFromDisplay(value, unit.MetricSystem, unit.VelocityFactor);
}

double TMeasurement::GetTimeMinDisplay() const { return ToDisplay(GetTimeMin()); }
double TMeasurement::GetTimeMaxDisplay() const { return ToDisplay(GetTimeMax()); }
double TMeasurement::GetTransformStartDisplay() const { return ToDisplay(settings_.TransformStart); }
double TMeasurement::GetTransformStopDisplay() const { return ToDisplay(settings_.TransformStop); }
double TMeasurement::GetTransformCenterDisplay() const { return ToDisplay(GetTransformCenter()); }
double TMeasurement::GetTransformSpanDisplay() const { return ToDisplay(GetTransformSpan()); }
double TMeasurement::GetGatingStartDisplay() const { return ToDisplay(settings_.GatingStart); }
double TMeasurement::GetGatingStopDisplay() const { return ToDisplay(settings_.GatingStop); }
double TMeasurement::GetGatingCenterDisplay() const { return ToDisplay(GetGatingCenter()); }
double TMeasurement::GetGatingSpanDisplay() const { return ToDisplay(GetGatingSpan()); }

// Display setters convert to seconds first, so limits and the near-equality test apply in seconds,
// as for the plain setters.
void TMeasurement::SetTransformStartDisplay(double value) { SetTransformStart(FromDisplay(value)); }
void TMeasurement::SetTransformStopDisplay(double value) { SetTransformStop(FromDisplay(value)); }
void TMeasurement::SetTransformCenterDisplay(double value) { SetTransformCenter(FromDisplay(value)); }
void TMeasurement::SetTransformSpanDisplay(double value) { SetTransformSpan(FromDisplay(value)); }
void TMeasurement::SetGatingStartDisplay(double value) { SetGatingStart(FromDisplay(value)); }
void TMeasurement::SetGatingStopDisplay(double value) { SetGatingStop(FromDisplay(value)); }
void TMeasurement::SetGatingCenterDisplay(double value) { SetGatingCenter(FromDisplay(value)); }
void TMeasurement::SetGatingSpanDisplay(double value) { SetGatingSpan(FromDisplay(value)); }

// ---- Lowpass sweep ------------------------------------------------------------------

void TMeasurement::SetLowPassFrequencies()
{
    // Aims at a grid where point k lies at k times the start frequency, which holds when stop = n
    // * start. With 200 points and a stop of 2 GHz the start becomes 10 MHz, and the step is 10
    // MHz too.
    RangeParam params;
    TSegments segments;
    range_.GetParams(params, segments);
    const double n = params.NPoints;
    double start = params.MinFrequency;
    double stop = params.MaxFrequency;
    // Compared by near equality: n * (stop / n) may miss stop by a rounding
    // step, and a grid that already fits must stay as it is.
    if (ClearlyBelow(n * start, stop))
        start = stop / n;
    // The start is too high for this stop, so both ends are replaced: the start drops to the
    // lowest frequency and the stop follows from it. After the branch above this one is not taken,
    // as the two sides are then nearly equal.
    if (ClearlyBelow(stop, n * start)) {
        start = TRange::GetLowerFrequencyLimit();
        stop = n * start;
    }
    params.SweepMode = kSweepLin;
    params.MinFrequency = start;
    params.MaxFrequency = stop;
    // The segments are handed back as they were read; only the sweep mode and the two frequencies
    // are set here.
    range_.ApplyParams(false, std::move(segments), std::move(params));
}

} // namespace zl
