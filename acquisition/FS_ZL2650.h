#pragma once

#include "acquisition/AddressBase.h"
#include "acquisition/MultiplierBase.h"
#include "acquisition/NeedleParams.h"

#include <bitset>
#include <cstdint>

namespace zl {

// The planner of one synthesizer channel. The output is the difference of
// two fractional-N loops, WB - NB, each running at Fcomp x (INT + FRAC/MOD).
// For a requested output it picks both loops from the fraction table so that
// NB sits near a band target, WB - NB is within the tolerance and no spur of
// the pair falls near the output or the intermediate frequency. All
// frequencies in Hz. Not reentrant: working values and results are members.
class TFS_ZL2650 {
public:
    static constexpr int Positions = 512;

    // The registers of the last plan: low-band (NB) and high-band (WB) loop.
    struct TRegisters {
        int32_t Div = 1;
        int32_t LowInt = 1, LowFrac = 0, LowMod = 1;
        int32_t HighInt = 1, HighFrac = 0, HighMod = 1;
    };

    // `needles` are read at every spur test; null means the defaults.
    explicit TFS_ZL2650(const TNeedleParams* needles = nullptr);

    // Makes the planner ready and clears both position masks, unless every
    // input equals the last one. Without a built fraction table, or with a
    // comparison frequency that is not positive and finite, it stays not prepared.
    void Prepare(const TMultiplierBase* multipliers, const TAddressBase* addresses, double comparisonFrequency,
                 double referenceDivider, double intermediateFrequency);

    // Plans `frequency` with the low-band target moved by `shift`. Retry 0 is
    // a fresh plan; any other retry number first excludes the position of the
    // last successful plan, so a rejected plan is never offered again until
    // the next fresh plan. On failure the registers hold the closest
    // candidate met, or their old values when none passed the window.
    // A frequency no pair of fractions reaches fails at once, the registers
    // unchanged; any other search gives up after kMaxCandidates fractions in
    // the window or kMaxSpurRejections plans refused for a spur. A frequency
    // that cannot be planned fails in well under a millisecond, not after the
    // whole table.
    bool PlanChannel(int retry, double frequency, double shift, double tolerance);
    static constexpr int kMaxCandidates = 8192;
    static constexpr int kMaxSpurRejections = 1024;

    bool Prepared() const { return prepared_; }
    const TRegisters& Result() const { return result_; }
    int LastPosition() const { return lastPosition_; }
    int LastPass() const { return lastPass_; }
    double ComparisonFrequency() const { return comparisonFrequency_; }
    double IntermediateFrequency() const { return intermediateFrequency_; }
    bool Excluded(int pass, int position) const { return (pass == 1 ? mask1_ : mask2_).test(static_cast<size_t>(position)); }

    // The low-band INT for a requested frequency and band shift.
    static int LowBandInt(double frequency, double shift, double comparisonFrequency);

private:
    // A run of fraction indices, First..Last; empty when Last < First.
    struct TSpan {
        int First = 0;
        int Last = -1;
    };
    bool OutOfReach(double frequency, double tolerance) const;
    double HighBandFrequency(double highInt, int index) const;
    TSpan WindowSpan(double highInt) const;
    bool SearchPass(int pass, double highInt, const TSpan& span, int k, int stride);
    bool Exhausted() const { return candidatesLeft_ <= 0 || spursLeft_ <= 0; }
    static int FirstPositionIn(const TSpan& span, int k, int stride);
    static int LastPositionIn(const TSpan& span, int k, int stride);
    bool TryFraction(int index);
    void Record(TRegisters& registers, int lowIndex, int highIndex) const;
    bool HasNeedle(double wb, double nb) const;

    const TNeedleParams* needles_;
    const TMultiplierBase* multipliers_ = nullptr;
    const TAddressBase* addresses_ = nullptr;
    bool prepared_ = false;
    double referenceDivider_ = 0;
    double comparisonFrequency_ = 0;
    double intermediateFrequency_ = 5037000.0;

    // Working values of the current plan.
    double lowInt_ = 0;
    double lowFrequency_ = 0; // lowInt_ x Fcomp
    double frequency_ = 0;
    double highInt_ = 0;
    double tolerance_ = 0;
    double windowLow_ = 0, windowHigh_ = 0; // where WB may lie
    double smallestDeviation_ = 0;
    bool haveClosest_ = false;
    TRegisters closest_;
    int candidatesLeft_ = 0;
    int spursLeft_ = 0;

    TRegisters result_;
    int lastPosition_ = 0;
    int lastPass_ = 1;
    std::bitset<Positions> mask1_, mask2_;
};

// The spur tests of one plan (WB and NB in Hz); each is false when switched off.
// Harmonics of the two loops that meet each other.
bool NeedleTest1(const TNeedleParams& needles, double wb, double nb);
// Mixing products that land on the output, the IF or twice the IF.
bool NeedleTest2(const TNeedleParams& needles, double wb, double nb, double intermediateFrequency);
// Subharmonics of the low-band loop and its IF products near the output.
bool NeedleTest3(const TNeedleParams& needles, double wb, double nb, double intermediateFrequency);

} // namespace zl
