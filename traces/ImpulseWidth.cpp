/*
 * Converts between a Kaiser window's beta and the width in seconds of the response, by linear
 * interpolation in a tabled column. Both directions choose the column by response type and the
 * interval by the same rule, and widths scale inversely with the span.
 */
#include "traces/ImpulseWidth.h"

#include <algorithm>
#include <array>

namespace zl {
namespace {

constexpr int kRows = 14; // beta 0, 1, ..., 13

// Widths in seconds over a span of 999.7 MHz.
constexpr double kTableSpan = 999.7;
constexpr std::array<double, kRows> kImpulseWidth = {1.203813144e-9, 1.247120136e-9, 1.358985696e-9, 1.5046674e-9,
    1.658551565e-9, 1.808806642e-9, 1.951707512e-9, 2.086808042e-9, 2.214696409e-9, 2.336168851e-9, 2.451991597e-9,
    2.562810843e-9, 2.66919876e-9, 2.771617485e-9};
constexpr std::array<double, kRows> kStepRiseTime = {4.4813444e-10, 4.89146744e-10, 5.88176453e-10, 7.00210063e-10,
    8.05241572e-10, 8.99269781e-10, 9.86295889e-10, 1.074322297e-9, 1.141342403e-9, 1.213364009e-9, 1.283385016e-9,
    1.344403321e-9, 1.404421326e-9, 1.466439932e-9};

constexpr int kLowpassImpulse = 1;
constexpr int kLowpassStep = 2;

const std::array<double, kRows>& Column(int responseType)
{
    // Every type except lowpass step reads the impulse column; the halving for lowpass impulse is
    // left to the callers.
    return responseType == kLowpassStep ? kStepRiseTime : kImpulseWidth;
}

// The upper row of the interval used for x: how many entries are not
// above x, limited to 1..13 (the end intervals extend outward).
int UpperRow(const std::array<double, kRows>& column, double x)
{
    // Needs an ascending column. Beta 2.5 has three entries not above it, so k = 3 and rows 2 and
    // 3 are used; beta 13 counts 14 and is lowered to 13.
    const auto notAbove = std::upper_bound(column.begin(), column.end(), x) - column.begin();
    return std::clamp(static_cast<int>(notAbove), 1, kRows - 1);
}

constexpr std::array<double, kRows> kBetas = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

} // namespace

double ImpulseWidthOfBeta(double beta, int responseType, double spanMHz)
{
    if (spanMHz == 0.0)
        return 0.0;
    const auto& t = Column(responseType);
    const int k = UpperRow(kBetas, beta);
    // For beta 2.5 in the impulse column this is halfway from 1.35899e-9 to 1.50467e-9, about
    // 1.43183e-9.
    const double w = t[k - 1] + (t[k] - t[k - 1]) * (beta - kBetas[k - 1]) / (kBetas[k] - kBetas[k - 1]);
    const double width = w * kTableSpan / spanMHz;
    return responseType == kLowpassImpulse ? width / 2.0 : width;
}

double BetaOfImpulseWidth(double width, int responseType, double spanMHz)
{
    double v = spanMHz * width / kTableSpan;
    // Undoes the halving first, because the column holds full widths.
    if (responseType == kLowpassImpulse)
        v *= 2.0;
    const auto& t = Column(responseType);
    const int k = UpperRow(t, v);
    return kBetas[k - 1] + (kBetas[k] - kBetas[k - 1]) * (v - t[k - 1]) / (t[k] - t[k - 1]);
}

} // namespace zl
