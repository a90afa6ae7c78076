/*
 * Keeps a marker's stimulus, relative position and trace values consistent with each other. A move
 * by stimulus or by relative position derives the other coordinate, reads the trace again and then
 * tells the list; refreshes after new trace data or a unit change derive the same fields without
 * telling it. Searches are handed to the trace together with the marker itself. Settings go
 * through Store, so writing an unchanged value raises nothing. The keyword functions are a text
 * layer over these numeric setters and marker functions.
 */
#include "traces/Marker.h"

#include "model/Numeric.h"
#include "model/Range.h"
#include "model/TextRoutines.h"
#include "traces/MarkerList.h"
#include "traces/Measurement.h"

#include <cmath>

namespace zl {
namespace {

// Lower bound first, so the upper one wins when they cross.
double ClampLowFirst(double x, double lo, double hi)
{
    // With lo 10 and hi 2, an x of 5 is first raised to 10 and then cut to 2. std::clamp has
    // undefined behaviour for crossed bounds like these.
    if (x < lo)
        x = lo;
    if (x > hi)
        x = hi;
    return x;
}

template <typename T>
bool Store(T& field, T value)
{
    // The comparison is exact, unlike the NearlyEqual test used for positions.
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

TMarker::TMarker(TMarkerList* list, int number)
    : TFObject(list), Tag(number), list_(list), trace_(list->OwnerAs<TMeasurement>())
{
    // The fields are written directly rather than through the setters, so the list hears nothing
    // about a marker still under construction. The trace must already own the list, since all
    // these values are read from it.
    Argument = trace_->RelativeToStimulus(0.5);
    RelativeX = 0.5;
    Value = trace_->ValueAtStimulus(Argument);
    ComplexValue = trace_->ComplexAtStimulus(Argument);
    SearchStart = FirstStimulus();
    SearchStop = LastStimulus();
}

double TMarker::FirstStimulus() const { return trace_->StimulusAt(0); }

double TMarker::LastStimulus() const
{
    return trace_->StimulusAt(static_cast<int>(trace_->DisplayData().size()) - 1);
}

double TMarker::ClampToStimuli(double x) const { return ClampLowFirst(x, FirstStimulus(), LastStimulus()); }

// Both values are read at the same Argument, so this must follow each change of Argument or the
// readouts describe the old point.
void TMarker::ReadTrace()
{
    Value = trace_->ValueAtStimulus(Argument);
    ComplexValue = trace_->ComplexAtStimulus(Argument);
}

void TMarker::Changed() { list_->MarkerChanged(); }

void TMarker::SetArgument(double x)
{
    if (!std::isfinite(x))
        return;
    x = ClampToStimuli(x);
    // Compared after clamping: with stimuli from 1 to 100 and the marker at 100, a request for 250
    // becomes 100 and raises nothing.
    if (NearlyEqual(x, Argument))
        return;
    Argument = x;
    // Must be set before Changed, because coupling copies RelativeX to the other traces, not the
    // stimulus.
    RelativeX = trace_->StimulusToRelative(x);
    ReadTrace();
    Changed();
}

void TMarker::SetRelativeX(double r)
{
    if (!std::isfinite(r))
        return;
    r = ClampLowFirst(r, 0.0, 1.0);
    // Coupled lists move their markers through this setter and each move notifies again; a marker
    // that is already in place returns here, which ends that chain.
    if (NearlyEqual(r, RelativeX))
        return;
    RelativeX = r;
    Argument = trace_->RelativeToStimulus(r);
    ReadTrace();
    Changed();
}

void TMarker::KeepRelativePosition()
{
    // RelativeX leads here and the stimulus follows, the reverse of UpdateFromTrace: a marker at
    // 0.25 stays at 0.25 while its stimulus changes from ns to metres.
    Argument = trace_->RelativeToStimulus(RelativeX);
    ReadTrace();
}

bool TMarker::UpdateFromTrace()
{
    // A stimulus read from a file may be anything; it then starts at the first point.
    if (!std::isfinite(Argument))
        Argument = FirstStimulus();
    Argument = ClampToStimuli(Argument);
    // The stimulus leads here: a marker at 50 keeps 50 when a linear sweep of 0 to 100 becomes 0
    // to 200, and its relative position drops from 0.5 to 0.25.
    RelativeX = trace_->StimulusToRelative(Argument);
    ReadTrace();
    // The search comes last because it may move the marker away from the position just restored;
    // without tracking it is not run at all.
    return Tracking && Search();
}

bool TMarker::Search()
{
    // The setters do not order the two limits, so the trace can receive a start above the stop.
    const bool range = SearchRangeOn;
    return trace_->SearchMarker(*this, range ? SearchStart : FirstStimulus(), range ? SearchStop : LastStimulus());
}

bool TMarker::SetSearchAndRun(int kind)
{
    // Stored first, because SearchMarker works on this marker. The search runs even when the kind
    // is unchanged, so repeating a command searches again.
    SetMarkerSearch(kind);
    return Search();
}

void TMarker::SetMarkerSearch(int kind)
{
    // No range check: a kind such as 9 is stored too and then reads back as an empty text.
    if (Store(MarkerSearch, static_cast<int8_t>(kind)))
        Changed();
}

void TMarker::SetSearchRangeOn(bool on)
{
    if (Store(SearchRangeOn, on))
        Changed();
}

void TMarker::SetTracking(bool on)
{
    if (Store(Tracking, on))
        Changed();
}

void TMarker::SetPeakPolarity(int polarity)
{
    if (Store(PeakPolarity, static_cast<int8_t>(polarity)))
        Changed();
}

void TMarker::SetTargetTrans(int transition)
{
    if (Store(TargetTrans, static_cast<int8_t>(transition)))
        Changed();
}

void TMarker::SetSearchStart(double x)
{
    // The finite test must come first: NaN passes the clamp unchanged and equals nothing, so Store
    // would report a change on every call.
    if (std::isfinite(x) && Store(SearchStart, ClampToStimuli(x)))
        Changed();
}

void TMarker::SetSearchStop(double x)
{
    if (std::isfinite(x) && Store(SearchStop, ClampToStimuli(x)))
        Changed();
}

void TMarker::SetPeakExcursion(double x)
{
    if (std::isfinite(x) &&
        Store(PeakExcursion, ClampLowFirst(x, trace_->GetLowerValueLimit(), trace_->GetUpperValueLimit())))
        Changed();
}

void TMarker::SetTargetValue(double x)
{
    if (std::isfinite(x) &&
        Store(TargetValue, ClampLowFirst(x, trace_->GetLowerValueLimit(), trace_->GetUpperValueLimit())))
        Changed();
}

// ---- Keywords ----------------------------------------------------------------------

namespace {

// Shared by the peak polarity and the target transition, which use the same three codes.
std::string PolarityText(int8_t code)
{
    switch (code) {
    case 0: return "POS";
    case 1: return "NEG";
    case 2: return "BOTH";
    default: return {};
    }
}

int PolarityCode(std::string_view text)
{
    if (StartsWithKeyword(text, "POS"))
        return 0;
    if (StartsWithKeyword(text, "NEG"))
        return 1;
    if (StartsWithKeyword(text, "BOTH"))
        return 2;
    return -1;
}

} // namespace

std::string TMarker::GetMarkerSearchText() const
{
    switch (MarkerSearch) {
    case kSearchMax: return "MAX";
    case kSearchMin: return "MIN";
    // Kind 3 reads back as PEAK while writing PEAK selects kind 2, so a round trip through the
    // text turns 3 into 2.
    case kSearchPeak:
    case kSearchMaxPeak: return "PEAK";
    case kSearchPeakLeft: return "LPE";
    case kSearchPeakRight: return "RPE";
    case kSearchTarget: return "TARG";
    case kSearchTargetLeft: return "LTAR";
    case kSearchTargetRight: return "RTAR";
    default: return {};
    }
}

void TMarker::SetMarkerSearchText(std::string_view text)
{
    static constexpr struct {
        const char* keyword;
        int8_t kind;
    } kKeywords[] = {{"MAX", kSearchMax},        {"MIN", kSearchMin},          {"PEAK", kSearchPeak},
                     {"LPE", kSearchPeakLeft},   {"RPE", kSearchPeakRight},    {"TARG", kSearchTarget},
                     {"LTAR", kSearchTargetLeft}, {"RTAR", kSearchTargetRight}};
    // The first match wins. No keyword here is the beginning of another, so the order is free; a
    // new one that breaks this must be placed with the longer keyword first.
    for (const auto& k : kKeywords)
        if (StartsWithKeyword(text, k.keyword)) {
            SetMarkerSearch(k.kind);
            return;
        }
}

std::string TMarker::GetPeakPolarityText() const { return PolarityText(PeakPolarity); }

void TMarker::SetPeakPolarityText(std::string_view text)
{
    if (const int code = PolarityCode(text); code >= 0)
        SetPeakPolarity(code);
}

std::string TMarker::GetTargetTransText() const { return PolarityText(TargetTrans); }

void TMarker::SetTargetTransText(std::string_view text)
{
    if (const int code = PolarityCode(text); code >= 0)
        SetTargetTrans(code);
}

// ---- Marker functions ---------------------------------------------------------------

void TMarker::MarkerToStart()
{
    // The time axis is tested before the sweep mode because Argument is then in a time-domain unit
    // and must not reach the sweep settings.
    if (trace_->ShowsTimeAxis())
        trace_->SetTransformStartDisplay(Argument);
    else if (trace_->Range().Params().SweepMode == kSweepPow)
        trace_->Range().SetStartPower(Argument);
    else
        trace_->Range().SetStartFrequency(Argument);
}

void TMarker::MarkerToStop()
{
    if (trace_->ShowsTimeAxis())
        trace_->SetTransformStopDisplay(Argument);
    else if (trace_->Range().Params().SweepMode == kSweepPow)
        trace_->Range().SetStopPower(Argument);
    else
        trace_->Range().SetStopFrequency(Argument);
}

void TMarker::MarkerToCenter()
{
    if (trace_->ShowsTimeAxis())
        trace_->SetTransformCenterDisplay(Argument);
    else if (trace_->Range().Params().SweepMode == kSweepPow)
        trace_->Range().SetCenterPower(Argument);
    else
        trace_->Range().SetCenterFrequency(Argument);
}

void TMarker::MarkerToReferenceLevel() { trace_->SetRefValue(Value); }

void TMarker::MarkerToReferenceMarker()
{
    if (Tag == kReferenceMarker)
        return;
    // Held before the reference marker exists: its creation may notify.
    const double position = RelativeX;
    if (!list_->EnableReference)
        list_->SetEnableReference(true);
    // A new reference marker is created at 0.5, so it still has to be moved. The tag check keeps a
    // normal marker from being moved in its place.
    if (TMarker* reference = list_->GetReferenceMarker(); reference && reference->Tag == kReferenceMarker)
        reference->SetRelativeX(position);
}

void TMarker::MarkerToByText(std::string_view text)
{
    if (StartsWithKeyword(text, "STAR"))
        MarkerToStart();
    else if (StartsWithKeyword(text, "STOP"))
        MarkerToStop();
    else if (StartsWithKeyword(text, "CENT"))
        MarkerToCenter();
    else if (StartsWithKeyword(text, "RLEV"))
        MarkerToReferenceLevel();
}

bool TMarker::MovesSweepByText(std::string_view text) const
{
    // Must name the same sweep keywords as MarkerToByText. RLEV is left out because it sets the
    // trace's reference value, not the sweep.
    return !trace_->ShowsTimeAxis() &&
           (StartsWithKeyword(text, "STAR") || StartsWithKeyword(text, "STOP") || StartsWithKeyword(text, "CENT"));
}

void TMarker::StepStimulusValue(double& value, int rate) const
{
    // Clamping follows rounding, so a step cannot leave the sweep, though a value at the edge need
    // not be a multiple of the step. Only the caller's value changes, not the marker.
    RoundToStep(value, rate, 0.001);
    value = ClampToStimuli(value);
}

bool TMarker::UpdateHighlight(int32_t x, int32_t y)
{
    const bool over = Readout.Rect.Contains({x, y});
    // Pointer moves that stay inside the readout, or stay outside it, report no change.
    if (over == Readout.Highlighted)
        return false;
    Readout.Highlighted = over;
    return true;
}

bool TMarker::ClearHighlight()
{
    if (!Readout.Highlighted)
        return false;
    Readout.Highlighted = false;
    return true;
}

} // namespace zl
