/*
 * Keeps the settings of a trace's analysis function and computes its results into AnalysisResults.
 * The setters take SI values, store them in display units when they really change, and then have
 * the owning measure list couple the domains. RunAnalysisFunction picks one analysis by keyword,
 * which works within the function domain and gives its results in SI units.
 */
#include "traces/Measurement.h"

#include "model/Complex.h"
#include "model/TextRoutines.h"
#include "traces/MeasureList.h"

#include <algorithm>
#include <cmath>

namespace zl {
namespace {

// How far an all-peaks search moves on past a found peak (relative units).
constexpr double kPeakStep = 1e-6;

// True tells the caller to couple the change. A value that is not finite, or nearly equal to the
// stored one, leaves the field alone.
bool StoreNumber(double& field, double value)
{
    if (!std::isfinite(value) || NearlyEqual(field, value))
        return false;
    field = value;
    return true;
}

} // namespace

void TMeasurement::CoupleFunctionDomains()
{
    if (TMeasureList* channel = OwnerAs<TMeasureList>())
        channel->CoupleDomains();
}

// On a frequency axis 1e9 Hz is stored as 1000 MHz, moved onto a point's rounded stimulus when it
// matches that point's frequency.
void TMeasurement::SetFunctionDomainStart(double x)
{
    if (StoreNumber(FunctionDomainStart, PlaceFromSI(x)))
        CoupleFunctionDomains();
}

void TMeasurement::SetFunctionDomainStop(double x)
{
    if (StoreNumber(FunctionDomainStop, PlaceFromSI(x)))
        CoupleFunctionDomains();
}

void TMeasurement::SetFunctionDomainState(bool on)
{
    if (on == FunctionDomainState)
        return;
    FunctionDomainState = on;
    CoupleFunctionDomains();
}

void TMeasurement::SetFunctionPeakExcursion(double x)
{
    if (StoreNumber(FunctionPeakExcursion, ResponseFromSI(x)))
        CoupleFunctionDomains();
}

void TMeasurement::SetFunctionTarget(double x)
{
    if (StoreNumber(FunctionTarget, ResponseFromSI(x)))
        CoupleFunctionDomains();
}

// 0 searches maxima, 1 minima, 2 both; other codes are ignored without an error.
void TMeasurement::SetFunctionPeakPolarity(int polarity)
{
    if (polarity < 0 || polarity > 2 || polarity == FunctionPeakPolarity)
        return;
    FunctionPeakPolarity = polarity;
    CoupleFunctionDomains();
}

void TMeasurement::SetFunctionTargetTransition(int transition)
{
    if (transition < 0 || transition > 2 || transition == FunctionTargetTransition)
        return;
    FunctionTargetTransition = transition;
    CoupleFunctionDomains();
}

void TMeasurement::SetFunctionType(std::string_view type)
{
    if (type == FunctionType)
        return;
    FunctionType = type;
    CoupleFunctionDomains();
}

void TMeasurement::RunAnalysisFunction()
{
    static constexpr struct {
        const char* keyword;
        void (TMeasurement::*run)();
    } kFunctions[] = {{"PTP", &TMeasurement::AnalysisPtp}, {"STDEV", &TMeasurement::AnalysisStdev},
        {"MEAN", &TMeasurement::AnalysisMean}, {"MAX", &TMeasurement::AnalysisMax},
        {"MIN", &TMeasurement::AnalysisMin}, {"PEAK", &TMeasurement::AnalysisPeak},
        {"APE", &TMeasurement::AnalysisAllPeaks}, {"ATAR", &TMeasurement::AnalysisAllTargets}};
    // The first matching row wins, and a type matching none leaves AnalysisResults as they were.
    for (const auto& f : kFunctions)
        if (StartsWithKeyword(FunctionType, f.keyword)) {
            (this->*f.run)();
            return;
        }
}

// The limits come back unsorted, in stimulus units; a caller that needs start below stop has to
// order them.
void TMeasurement::FunctionDomain(double& start, double& stop) const
{
    if (FunctionDomainState) {
        start = FunctionDomainStart;
        stop = FunctionDomainStop;
    } else {
        start = StimulusAt(0);
        stop = StimulusAt(static_cast<int>(displayData_.size()) - 1);
    }
}

// The argument indexes the values below: 0 peak-to-peak, 1 deviation, 2 mean, 3 maximum, 4
// minimum. A failed calculation resets s, so one result is still stored.
void TMeasurement::AnalysisStatistic(int which)
{
    TStatistics s;
    bool done = false;
    if (FunctionDomainState)
        done = CalcStatistics(std::min(FunctionDomainStart, FunctionDomainStop),
            std::max(FunctionDomainStart, FunctionDomainStop), which == 1, s);
    else
        done = CalcTraceStatistics(which == 1, s);
    if (!done)
        s = {};
    const double values[] = {s.Max - s.Min, s.StdDev, s.Mean, s.Max, s.Min};
    AnalysisResults.assign(1, TComplex(ResponseToSI(values[which]), 0.0));
}

// Each result pairs the response (real part) with the stimulus (imaginary part). A peak counts
// only if its point lies after the last one taken; last therefore grows on every turn and the
// loops end.
void TMeasurement::AnalysisAllPeaks()
{
    AnalysisResults.clear();
    double start = 0.0, stop = 0.0;
    FunctionDomain(start, stop);
    const int n = static_cast<int>(displayData_.size());
    const double excursion = FunctionPeakExcursion;
    const int polarity = FunctionPeakPolarity;
    int last = -1; // the point of the last peak taken
    const auto take = [&](int i) {
        AnalysisResults.emplace_back(ResponseToSI(ComplexAt(i).real()), PointStimulusToSI(i));
        last = i;
    };
    // A position just past the peak at point i (the search goes on after
    // the point at or below it); the next point when rounding fell short.
    const auto beyond = [&](double found, int i) {
        const double next = found + kPeakStep;
        return IndexNotAbove(RelativeToStimulus(next)) >= i ? next : StimulusToRelative(StimulusAt(i + 1));
    };
    if (polarity != 2) {
        double p = 0.0, found = 0.0;
        int i = 0;
        while (last < n - 1 && FindPeakRight(polarity == 0, p, start, stop, excursion, found, &i) && i > last) {
            take(i);
            p = beyond(found, i);
        }
        return;
    }
    double pMax = 0.0, pMin = 0.0;
    while (last < n - 1) {
        double rMax = 0.0, rMin = 0.0;
        int iMax = 0, iMin = 0;
        const bool max = FindPeakRight(true, pMax, start, stop, excursion, rMax, &iMax) && iMax > last;
        const bool min = FindPeakRight(false, pMin, start, stop, excursion, rMin, &iMin) && iMin > last;
        if (!max && !min)
            return;
        // The nearer peak is taken, the minimum on a tie. With a maximum at point 7 and a minimum
        // at point 5, point 5 goes first and both searches restart just past it, so 7 comes next.
        const bool takeMin = min && (!max || rMin <= rMax);
        const int i = takeMin ? iMin : iMax;
        take(i);
        pMax = pMin = beyond(takeMin ? rMin : rMax, i);
    }
}

// Strict comparisons keep the leftmost of equal peaks. Polarity 1 takes the least response; 0 and
// 2 take the greatest.
void TMeasurement::AnalysisPeak()
{
    AnalysisAllPeaks();
    if (AnalysisResults.empty())
        return;
    const bool least = FunctionPeakPolarity == 1;
    TComplex best = AnalysisResults.front();
    for (const TComplex& r : AnalysisResults)
        if (least ? r.real() < best.real() : r.real() > best.real())
            best = r;
    AnalysisResults.assign(1, best);
}

void TMeasurement::AnalysisAllTargets()
{
    AnalysisResults.clear();
    double start = 0.0, stop = 0.0;
    FunctionDomain(start, stop);
    const int n = static_cast<int>(displayData_.size());
    // A millionth of the span carries the search past a crossing: 0.002 MHz for a sweep from 1000
    // to 3000 MHz.
    const double step = 1e-6 * (StimulusAt(n - 1) - StimulusAt(0));
    double x = start, found = 0.0;
    while (FindTargetRight(FunctionTargetTransition, x, start, stop, FunctionTarget, found)) {
        AnalysisResults.emplace_back(ResponseToSI(FunctionTarget), StimulusToSI(found));
        // A zero span (or a step lost in rounding) would find the same crossing forever.
        const double next = found + step;
        if (!(next > found))
            return;
        x = next;
    }
}

} // namespace zl
