#pragma once

#include <string>

namespace zl {

// Why the error terms of a calibration were not computed, and the first
// calibration point (MHz) where it showed (0 for standards of two sweeps).
struct CalRefusal {
    enum class Reason {
        Alike,       // the standards cannot be told apart: the solution is singular or nearly so
        NotFinite,   // a term came out infinite or NaN
        MixedSweeps, // the standards were not all measured over one sweep's points
    };
    Reason reason = Reason::Alike;
    double frequency = 0.0;

    bool operator==(const CalRefusal&) const = default;
};

// "Calibration not applied: the standards cannot be told apart at 0.3 MHz"
// and its kin, in English or Russian.
std::string CalRefusalText(const CalRefusal& refusal, bool english);

} // namespace zl
