/*
 * Carries out the marker, search, bandwidth, analysis and statistics calls of the automation tree
 * on the channel's active trace. A handler takes the call, finds the trace, then its marker list
 * or one marker if it needs them, and reads or changes that object; nothing is remembered here
 * between calls. Marker positions, levels and bandwidth figures are converted between the trace's
 * own units and SI on the way, whereas the analysis function members pass their numbers
 * unconverted. Results of a search or analysis stay in the model, so options have to be set before
 * the execute call, and data read after it.
 */
#include "automation/MarkerNodes.h"

#include "automation/AutoCall.h"
#include "automation/AutoErrors.h"
#include "automation/TraceAccess.h"
#include "model/TextRoutines.h"
#include "platform/Saturate.h"
#include "traces/Marker.h"
#include "traces/MarkerList.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zl::marker_nodes {

// Markers of the channel's active trace, resolved at every call. Members
// that need a marker and find none answer 204; list-level members work
// without markers.

namespace {

// The marker and domain coupling flags belong to this list, so they hold for the channel's traces
// together and not for one trace.
TMeasureList& Traces(TCall& c) { return c.View().Measurements(); }

TMarkerList& List(TCall& c)
{
    // A trace without a marker list gives the same error as a missing marker, so callers can use
    // the reference without a test of their own.
    TMarkerList* list = ActiveTrace(c).Markers();
    if (!list)
        throw ScpiError(kErrMarkerNotActive);
    return *list;
}

// Marker Mk, or the last marker when Mk does not exist.
TMarker& Addressed(TCall& c)
{
    // GetMarker itself makes the fallback to the last marker; null is left for the case where it
    // has none to give.
    TMarker* marker = List(c).GetMarker(c.ItemIndex());
    if (!marker)
        throw ScpiError(kErrMarkerNotActive);
    return *marker;
}

// Ignores the item number of the call, unlike Addressed; the search domain members rely on this.
TMarker& ActiveMarker(TCall& c)
{
    TMarker* marker = List(c).GetActiveMarker();
    if (!marker)
        throw ScpiError(kErrMarkerNotActive);
    return *marker;
}

// Widens explicitly to int64_t, the integer form used for automation values; the braces would
// reject a narrowing conversion.
TAutoValue Int(int value) { return int64_t{value}; }

// Creates markers up to Mk, or deletes down to Mk - 1; a pass that changes
// nothing ends the loop.
void SetMarkerState(TCall& c, bool on)
{
    TMarkerList& list = List(c);
    const int number = c.ItemIndex();
    // The reference marker is a switch and not a place in the count, so it must be dealt with
    // before the loops treat the number as one.
    if (number == kReferenceMarker) {
        list.SetEnableReference(on);
        return;
    }
    if (on) {
        // Indices count from 0, so Mk exists once the count is k + 1: for number 2 and one marker,
        // two are added and the highest index becomes 2.
        while (list.GetCount() - 1 < number)
            if (!list.AddMarker())
                break;
        return;
    }
    // Here the count stops at the number itself: for number 2 and four markers, two deletions
    // leave indices 0 and 1.
    while (list.GetCount() > number) {
        const int count = list.GetCount();
        // A deletion may switch the reference off and leave the count as it was. That is still
        // progress, so both are compared before the loop gives up.
        const bool reference = list.EnableReference;
        list.DeleteActiveMarker();
        if (list.GetCount() == count && list.EnableReference == reference)
            break;
    }
}

// 0 POS, 1 NEG, 2 BOTH; a text that begins with none is no choice.
int KeywordChoice(const std::string& text)
{
    // The position in this array is the stored choice, so its order has to match the cases in
    // KeywordText.
    const char* keywords[] = {"POS", "NEG", "BOTH"};
    for (int i = 0; i < 3; ++i)
        if (StartsWithKeyword(text, keywords[i]))
            return i;
    return -1;
}

// The reverse of KeywordChoice; 0 and any unknown value read as POS.
std::string KeywordText(int choice)
{
    switch (choice) {
    case 1: return "NEG";
    case 2: return "BOTH";
    default: return "POS";
    }
}

} // namespace

// ---- CALCulate:SELected:MARKer ----------------------------------------------------

TAutoValue Activate(TCall& c)
{
    // The marker is created first because only an existing one can be made active. For the
    // reference this switches it on instead.
    SetMarkerState(c, true);
    List(c).SetActiveMarker(c.ItemIndex());
    return {};
}

TAutoValue GetCouple(TCall& c) { return Traces(c).MarkerCouple(); }

TAutoValue PutCouple(TCall& c)
{
    Traces(c).SetMarkerCouple(ReadBool(c.Value()));
    return {};
}

// Tests exactly Mk, without the fallback of Addressed, so a missing marker reads as false and not
// as an error.
TAutoValue GetState(TCall& c) { return List(c).MarkerExists(c.ItemIndex()); }

TAutoValue PutState(TCall& c)
{
    SetMarkerState(c, ReadBool(c.Value()));
    return {};
}

TAutoValue GetX(TCall& c)
{
    // The marker's own measurement does the conversion, since it knows the units in which the
    // place is kept.
    const TMarker& marker = Addressed(c);
    return marker.Measurement().PlaceToSI(marker.GetArgument());
}

TAutoValue PutX(TCall& c)
{
    // The marker is resolved before the value is read, so a call with no marker and an unreadable
    // value reports the marker.
    TMarker& marker = Addressed(c);
    marker.SetArgument(marker.Measurement().PlaceFromSI(ReadDouble(c.Value())));
    return {};
}

TAutoValue GetY(TCall& c)
{
    // Two numbers are returned, and only the real part goes through the response conversion; the
    // imaginary part is passed as stored.
    const TMarker& marker = Addressed(c);
    return std::vector<double>{marker.Measurement().ResponseToSI(marker.ComplexValue.real()),
                               marker.ComplexValue.imag()};
}

// The reference level may follow a marker while a procedure holds the
// sweep; the channel's stimulus may not.
TAutoValue PutSet(TCall& c)
{
    TMarker& marker = Addressed(c);
    const std::string text = ReadText(c.Value());
    // The check has to come before MarkerToByText, which would otherwise already have moved the
    // sweep when the call is refused.
    if (marker.MovesSweepByText(text))
        RefuseWhileHeld();
    marker.MarkerToByText(text);
    return {};
}

TAutoValue GetMarkerCount(TCall& c) { return Int(List(c).GetCount()); }

TAutoValue PutMarkerCount(TCall& c)
{
    TMarkerList& list = List(c);
    // A negative count is taken as 0, which asks for the removal of the markers.
    const int target = std::max(ReadInt32(c.Value()), 0);
    while (list.GetCount() < target)
        if (!list.AddMarker())
            break;
    // DeleteActiveMarker works on the active marker, so the last one is activated first: going
    // from 4 to 2 starts with index 3. After growth the same line leaves the newest marker active.
    list.SetActiveMarker(list.GetCount() - 1);
    while (list.GetCount() > target) {
        const int count = list.GetCount();
        list.DeleteActiveMarker();
        // If a deletion does not lower the count, the loop must end here or the call would never
        // return.
        if (list.GetCount() == count)
            break;
    }
    return {};
}

TAutoValue GetReferenceState(TCall& c) { return List(c).EnableReference; }

TAutoValue PutReferenceState(TCall& c)
{
    List(c).SetEnableReference(ReadBool(c.Value()));
    return {};
}

// ---- CALCulate:SELected:MARKer:FUNCtion -------------------------------------------

TAutoValue Execute(TCall& c)
{
    // Search takes no arguments: it works from what the marker holds, so type, target and the like
    // must be put beforehand.
    Addressed(c).Search();
    return {};
}

TAutoValue GetPeakExcursion(TCall& c)
{
    const TMarker& marker = Addressed(c);
    return marker.Measurement().ResponseToSI(marker.PeakExcursion);
}

TAutoValue PutPeakExcursion(TCall& c)
{
    TMarker& marker = Addressed(c);
    // Excursion and target are kept in the trace's response units, so the SI number is converted
    // before it is stored and converted back when read.
    marker.SetPeakExcursion(marker.Measurement().ResponseFromSI(ReadDouble(c.Value())));
    return {};
}

TAutoValue GetPeakPolarity(TCall& c) { return Addressed(c).GetPeakPolarityText(); }

TAutoValue PutPeakPolarity(TCall& c)
{
    Addressed(c).SetPeakPolarityText(ReadText(c.Value()));
    return {};
}

TAutoValue GetTarget(TCall& c)
{
    const TMarker& marker = Addressed(c);
    return marker.Measurement().ResponseToSI(marker.TargetValue);
}

TAutoValue PutTarget(TCall& c)
{
    TMarker& marker = Addressed(c);
    marker.SetTargetValue(marker.Measurement().ResponseFromSI(ReadDouble(c.Value())));
    return {};
}

TAutoValue GetTracking(TCall& c) { return Addressed(c).Tracking; }

TAutoValue PutTracking(TCall& c)
{
    Addressed(c).SetTracking(ReadBool(c.Value()));
    return {};
}

TAutoValue GetTransition(TCall& c) { return Addressed(c).GetTargetTransText(); }

TAutoValue PutTransition(TCall& c)
{
    Addressed(c).SetTargetTransText(ReadText(c.Value()));
    return {};
}

TAutoValue GetSearchType(TCall& c) { return Addressed(c).GetMarkerSearchText(); }

TAutoValue PutSearchType(TCall& c)
{
    Addressed(c).SetMarkerSearchText(ReadText(c.Value()));
    return {};
}

// ---- CALCulate:SELected:MARKer:FUNCtion:DOMain: the active marker whatever Mk ----

TAutoValue GetSearchStart(TCall& c)
{
    const TMarker& marker = ActiveMarker(c);
    return marker.Measurement().PlaceToSI(marker.SearchStart);
}

TAutoValue PutSearchStart(TCall& c)
{
    TMarker& marker = ActiveMarker(c);
    // Start and stop are set by separate calls, and neither is compared with the other here.
    marker.SetSearchStart(marker.Measurement().PlaceFromSI(ReadDouble(c.Value())));
    return {};
}

TAutoValue GetSearchState(TCall& c) { return ActiveMarker(c).SearchRangeOn; }

TAutoValue PutSearchState(TCall& c)
{
    ActiveMarker(c).SetSearchRangeOn(ReadBool(c.Value()));
    return {};
}

TAutoValue GetSearchStop(TCall& c)
{
    const TMarker& marker = ActiveMarker(c);
    return marker.Measurement().PlaceToSI(marker.SearchStop);
}

TAutoValue PutSearchStop(TCall& c)
{
    TMarker& marker = ActiveMarker(c);
    marker.SetSearchStop(marker.Measurement().PlaceFromSI(ReadDouble(c.Value())));
    return {};
}

// Search ranges are never coupled.
TAutoValue GetSearchCouple(TCall& c)
{
    // Called only for its error: without an active marker the client gets that answer and not
    // false.
    ActiveMarker(c);
    return false;
}

TAutoValue PutSearchCouple(TCall& c)
{
    // The value is accepted without being read, so putting true leaves the ranges uncoupled.
    ActiveMarker(c);
    return {};
}

// ---- CALCulate:SELected:MARKer:BWIDth ---------------------------------------------

TAutoValue GetBandwidthData(TCall& c)
{
    // Works in three steps: find a starting stimulus x, let the trace search for the band edges
    // from it, then derive the figures. The answer holds bandwidth, centre, Q and loss, in that
    // order.
    TMarkerList& list = List(c);
    const TMeasurement& trace = list.Measurement();
    double x = 0.0;
    if (list.BandwidthRef == 1) {
        if (!list.MarkerExists(c.ItemIndex()))
            throw ScpiError(kErrMarkerNotActive);
        x = list.GetActiveMarker()->Argument;
    }
    // An empty trace answers four zeros. The test must precede StimulusAt(0) and StimulusAt(n -
    // 1), which need at least one point.
    const int n = static_cast<int>(trace.DisplayData().size());
    if (n == 0)
        return std::vector<double>(4, 0.0);
    if (list.BandwidthRef != 1) {
        // Without a marker reference the search starts at the trace's maximum, looked for from the
        // first to the last point. It comes back as a relative position and is turned into a
        // stimulus; if none is found, relative position 0 is used.
        double r = 0.0;
        if (!trace.SearchMaxMin(true, r, trace.StimulusAt(0), trace.StimulusAt(n - 1)))
            r = 0.0;
        x = trace.RelativeToStimulus(r);
    }
    double low = 0.0, high = 0.0, loss = 0.0;
    // Type 0 is a bandpass; any other value is searched as a notch.
    const bool found = list.BandwidthType == 0
                           ? trace.SearchBandpassBandwidth(low, high, loss, list.BandwidthValue, x)
                           : trace.SearchNotchBandwidth(low, high, loss, list.BandwidthValue, x);
    // These stay 0 when no band is found. With edges 90 and 110 the bandwidth is 20, the centre
    // 100 and Q 100 / 20 = 5.
    double bandwidth = 0.0, center = 0.0, q = 0.0;
    if (found) {
        bandwidth = high - low;
        center = (high + low) * 0.5;
        // Coinciding edges would divide by zero, so Q is reported as 0 for them.
        q = bandwidth == 0.0 ? 0.0 : center / bandwidth;
    }
    // Q is a ratio and has no unit, so it alone is returned without conversion.
    return std::vector<double>{trace.StimulusToSI(bandwidth), trace.StimulusToSI(center), q,
                               trace.ResponseToSI(loss)};
}

TAutoValue GetBandwidthState(TCall& c) { return List(c).BandwidthSearch; }

TAutoValue PutBandwidthState(TCall& c)
{
    List(c).SetBandwidthSearch(ReadBool(c.Value()));
    return {};
}

TAutoValue GetThreshold(TCall& c)
{
    const TMarkerList& list = List(c);
    return list.Measurement().ResponseToSI(list.BandwidthValue);
}

TAutoValue PutThreshold(TCall& c)
{
    TMarkerList& list = List(c);
    // The threshold is a response level, so the trace of the list, and not a marker, supplies the
    // conversion.
    list.SetBandwidthValue(list.Measurement().ResponseFromSI(ReadDouble(c.Value())));
    return {};
}

TAutoValue GetBandwidthType(TCall& c) { return List(c).GetBandwidthTypeText(); }

TAutoValue PutBandwidthType(TCall& c)
{
    List(c).SetBandwidthTypeText(ReadText(c.Value()));
    return {};
}

TAutoValue GetBandwidthRef(TCall& c) { return List(c).GetBandwidthRefText(); }

TAutoValue PutBandwidthRef(TCall& c)
{
    // This choice decides whether GetBandwidthData starts from a marker or from the trace's
    // maximum.
    List(c).SetBandwidthRefText(ReadText(c.Value()));
    return {};
}

// ---- CALCulate:SELected:FUNCtion: analysis of the active trace ------------------------

TAutoValue GetFunctionData(TCall& c)
{
    const TMeasurement& trace = ActiveTrace(c);
    std::vector<double> values;
    // Each complex result becomes two neighbouring numbers: (1, 2) and (3, 4) are sent as 1, 2, 3,
    // 4. No results give an empty array.
    values.reserve(trace.AnalysisResults.size() * 2);
    for (const TComplex& entry : trace.AnalysisResults) {
        values.push_back(entry.real());
        values.push_back(entry.imag());
    }
    return values;
}

TAutoValue ExecuteFunction(TCall& c)
{
    // Leaves its results in the trace's AnalysisResults, which the data and points members then
    // read without running the analysis again.
    ActiveTrace(c).RunAnalysisFunction();
    return {};
}

TAutoValue GetFunctionExcursion(TCall& c) { return ActiveTrace(c).GetFunctionPeakExcursion(); }

TAutoValue PutFunctionExcursion(TCall& c)
{
    ActiveTrace(c).SetFunctionPeakExcursion(ReadDouble(c.Value()));
    return {};
}

// Counts complex entries, so the data array is twice this long.
TAutoValue GetFunctionPoints(TCall& c) { return Int(static_cast<int>(ActiveTrace(c).AnalysisResults.size())); }

TAutoValue GetFunctionPolarity(TCall& c) { return KeywordText(ActiveTrace(c).FunctionPeakPolarity); }

TAutoValue PutFunctionPolarity(TCall& c)
{
    // A text with no known keyword is ignored without an error, and in that case the active trace
    // is not even looked up.
    if (const int choice = KeywordChoice(ReadText(c.Value())); choice >= 0)
        ActiveTrace(c).SetFunctionPeakPolarity(choice);
    return {};
}

TAutoValue GetFunctionTarget(TCall& c) { return ActiveTrace(c).GetFunctionTarget(); }

TAutoValue PutFunctionTarget(TCall& c)
{
    ActiveTrace(c).SetFunctionTarget(ReadDouble(c.Value()));
    return {};
}

TAutoValue GetFunctionTransition(TCall& c) { return KeywordText(ActiveTrace(c).FunctionTargetTransition); }

TAutoValue PutFunctionTransition(TCall& c)
{
    // Uses the same three keywords as the polarity, with the same silent refusal of others.
    if (const int choice = KeywordChoice(ReadText(c.Value())); choice >= 0)
        ActiveTrace(c).SetFunctionTargetTransition(choice);
    return {};
}

TAutoValue GetFunctionType(TCall& c) { return ActiveTrace(c).FunctionType; }

TAutoValue PutFunctionType(TCall& c)
{
    // The text goes on unchecked; what counts as a valid type is up to the trace.
    ActiveTrace(c).SetFunctionType(ReadText(c.Value()));
    return {};
}

TAutoValue GetDomainCouple(TCall& c) { return Traces(c).DomainCouple(); }

TAutoValue PutDomainCouple(TCall& c)
{
    // Set on the channel's list of traces, while the domain's start, stop and state are set on the
    // active trace.
    Traces(c).SetDomainCouple(ReadBool(c.Value()));
    return {};
}

TAutoValue GetDomainStart(TCall& c) { return ActiveTrace(c).GetFunctionDomainStart(); }

TAutoValue PutDomainStart(TCall& c)
{
    ActiveTrace(c).SetFunctionDomainStart(ReadDouble(c.Value()));
    return {};
}

TAutoValue GetDomainState(TCall& c) { return ActiveTrace(c).FunctionDomainState; }

TAutoValue PutDomainState(TCall& c)
{
    ActiveTrace(c).SetFunctionDomainState(ReadBool(c.Value()));
    return {};
}

TAutoValue GetDomainStop(TCall& c) { return ActiveTrace(c).GetFunctionDomainStop(); }

TAutoValue PutDomainStop(TCall& c)
{
    ActiveTrace(c).SetFunctionDomainStop(ReadDouble(c.Value()));
    return {};
}

// ---- CALCulate:SELected:MSTatistics ---------------------------------------------------

// Recomputed only while the statistics are on; otherwise the last figures.
TAutoValue GetStatisticsData(TCall& c)
{
    TMarkerList& list = List(c);
    // Must come before the figures are read, or the answer could describe an earlier sweep.
    list.UpdateStatistics();
    const TMeasurement& trace = list.Measurement();
    return std::vector<double>{trace.ResponseToSI(list.Mean), trace.ResponseToSI(list.StdDev),
                               trace.ResponseToSI(list.PeakToPeak)};
}

TAutoValue GetStatisticsState(TCall& c) { return List(c).Statistics; }

TAutoValue PutStatisticsState(TCall& c)
{
    List(c).SetStatistics(ReadBool(c.Value()));
    return {};
}

TAutoValue GetStatRangeState(TCall& c) { return List(c).StatRange; }

TAutoValue PutStatRangeState(TCall& c)
{
    List(c).SetStatRange(ReadBool(c.Value()));
    return {};
}

TAutoValue GetStatStart(TCall& c) { return static_cast<double>(List(c).StatStart); }

TAutoValue PutStatStart(TCall& c)
{
    // Converting a double beyond the int range directly is undefined in C++, so a value such as
    // 1e12 goes through SaturateToInt first. The getter widens the stored number back to double.
    List(c).SetStatStart(SaturateToInt(ReadDouble(c.Value())));
    return {};
}

TAutoValue GetStatStop(TCall& c) { return static_cast<double>(List(c).StatStop); }

TAutoValue PutStatStop(TCall& c)
{
    List(c).SetStatStop(SaturateToInt(ReadDouble(c.Value())));
    return {};
}

} // namespace zl::marker_nodes
