#pragma once

#include <span>
#include <string>
#include <vector>

namespace zl {

// How a finished spur-search sweep is judged.
struct TNeedleTest {
    // A point is a needle when its deviation from the sweep's mean is more
    // than this many dB times the sweep's RMS deviation (20 dB: ten times).
    double NoiseRatioDb = 20.0;
    // Needles within this width (MHz) of the first needle of a group join it.
    double Clearance = 0.1;
    // Leading points that are not tested.
    int MissPoints = 0;
    // Both signs count (a normalised trace); otherwise only rises do.
    bool Signed = true;
};

// One group of needles: its largest deviation, where it lies, how many.
struct TNeedleGroup {
    double Level = 0;     // the deviation (signed test) or the measured value
    double Frequency = 0; // MHz of the largest deviation
    int Count = 0;
};

// The groups of needles of one sweep; `values` and `stimuli` are the
// trace's points (dB and MHz). A flat sweep (RMS 0) has none.
std::vector<TNeedleGroup> FindNeedles(std::span<const double> values, std::span<const double> stimuli,
                                      const TNeedleTest& test);

// A grid number: fixed with 6 decimals after rounding to 12 significant digits.
std::string NeedleGridNumber(double value);

} // namespace zl
