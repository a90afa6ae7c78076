/*
 * Turns a wanted frequency into register plans for the signal and heterodyne synthesizers, and
 * passes on the synthesizer's limits. For a measured point it searches pairs of plans until one
 * passes the spur check; for a directly given pair it plans once without that check. Both ways set
 * the tolerance of the shared signal channel before planning, and write the result only on
 * success.
 */
#include "acquisition/SynthPointPlanner.h"

#include "acquisition/IFSpurCheck.h"
#include "acquisition/SynthesizerZL2650.h"
#include "model/Complex.h"
#include "model/Range.h"

#include <algorithm>

namespace zl {

double TSynthPointPlanner::LowerFrequencyLimit() const { return synth_.MinFrequency; }
double TSynthPointPlanner::UpperFrequencyLimit() const { return synth_.MaxFrequency; }
double TSynthPointPlanner::FrequencyResolution() const { return synth_.MinStep; }
double TSynthPointPlanner::IFAccuracy() const { return synth_.IFAccuracy; }
double TSynthPointPlanner::IntermediateFrequency() const { return synth_.GetIntermediateFrequency(); }

bool TSynthPointPlanner::PlanPointSettings(const TRange& range, double f, double accuracy, TPortReach reach,
                                           TPointSettings& settings)
{
    const RangeParam& p = range.Params();
    const double intermediate = synth_.GetIntermediateFrequency();
    // What the signal synthesizer must produce.
    const double fs = range.AdjustedPortFrequency(0, f, reach);
    // The tolerance never exceeds half the frequency itself: with fs = 0.3 and an accuracy of 1 it
    // becomes 0.15.
    accuracy = std::min(accuracy, fs / 2);
    // The source on the IF, or on twice the IF, would go straight into the receiver.
    if (NearlyEqual(fs, intermediate) || NearlyEqual(fs, 2 * intermediate))
        return false;
    synth_.SignalChannel->Tolerance = accuracy;

    // At most 7 x 7 = 49 pairs are tried, and the first without a spur wins. Position 0 is the
    // normal plan, signal retries count 1 to 6 and heterodyne retries -1 to -6. A plan that cannot
    // be made at all ends the whole search.
    for (int i = 0; i < kSignalPlans; ++i) {
        const TSynthSetting signal = i == 0 ? synth_.PlanSignalSynth(fs) : synth_.PlanSignalSynthRetry(i, fs);
        if (!synth_.SignalChannel->Succeeded)
            return false;
        // The heterodyne follows the frequency the signal plan really gives.
        double base = f;
        // With a multiplier of 0 the signal does not follow the base frequency, so the requested f
        // stays the base.
        if (p.FOMMultiplier[0] != 0)
            base = range.FOMBaseFrequency(0, synth_.OutputFrequency(signal));
        const double fh = range.AdjustedPortFrequency(1, base, reach) + intermediate;
        for (int j = 0; j < kHeterodynePlans; ++j) {
            const TSynthSetting heterodyne =
                j == 0 ? synth_.PlanHeterodyneSynth(fh) : synth_.PlanHeterodyneSynthRetry(-j, fh);
            if (!synth_.HeterodyneChannel->Succeeded)
                return false;
            if (!IFSpurCheck(synth_, synth_.WbsFrequency(signal), synth_.NbsFrequency(signal),
                             synth_.WbhFrequency(heterodyne), synth_.NbhFrequency(heterodyne))) {
                settings = PresetPointSettings();
                // The signal plan fills entries 0 to 9 and the heterodyne plan 10 to 19; the rest
                // keeps its preset.
                std::copy(signal.begin(), signal.end(), settings.begin());
                std::copy(heterodyne.begin(), heterodyne.end(), settings.begin() + signal.size());
                return true;
            }
        }
    }
    return false;
}

// Takes both frequencies as they are: no offset mapping, no IF added and no retries.
bool TSynthPointPlanner::PlanSynthesizerPair(double fs, double fh, double accuracy, TPointSettings& settings)
{
    synth_.SignalChannel->Tolerance = std::min(accuracy, fs / 2);
    const TSynthSetting signal = synth_.PlanSignalSynth(fs);
    if (!synth_.SignalChannel->Succeeded)
        return false;
    const TSynthSetting heterodyne = synth_.PlanHeterodyneSynth(fh);
    if (!synth_.HeterodyneChannel->Succeeded)
        return false;
    settings = PresetPointSettings();
    std::copy(signal.begin(), signal.end(), settings.begin());
    std::copy(heterodyne.begin(), heterodyne.end(), settings.begin() + signal.size());
    return true;
}

} // namespace zl
