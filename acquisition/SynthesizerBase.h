#pragma once

#include "acquisition/AddressBase.h"
#include "acquisition/MultiplierBase.h"

namespace zl {

// The lookup tables of the frequency plan, built once and shared by both
// synthesizer channels for the whole run.
class TSynthesizerBase {
public:
    // Start-up arguments of the fraction table.
    static constexpr double kMinDenominator = 3095;
    static constexpr double kMaxDenominator = 4095;
    static constexpr double kUpperRatio = 0.78;
    static constexpr double kLowerRatio = 0.22;

    // Builds the fraction table with the start-up arguments (once).
    void BuildStartupTable()
    {
        Multipliers.BuildMultiplierTable(kMinDenominator, kMaxDenominator, kUpperRatio, kLowerRatio);
    }

    // Declared first, freed last: the index points into the fraction table.
    TMultiplierBase Multipliers;
    TAddressBase Addresses;
};

// Set by start-up (or a test); never owned through this pointer.
extern TSynthesizerBase* SynthesizerBase;

} // namespace zl
