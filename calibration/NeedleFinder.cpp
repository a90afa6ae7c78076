/*
 * Finds spikes in a trace by comparing each point's distance from the mean with the RMS deviation,
 * then merges close ones into groups that keep their largest deviation. The mean and RMS need a
 * full pass each before any point can be tested. A small formatter prepares the numbers for the
 * result table.
 */
#include "calibration/NeedleFinder.h"

#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>

namespace zl {

std::vector<TNeedleGroup> FindNeedles(std::span<const double> values, std::span<const double> stimuli,
                                      const TNeedleTest& test)
{
    std::vector<TNeedleGroup> groups;
    const size_t n = std::min(values.size(), stimuli.size());
    if (n == 0)
        return groups;
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += values[i];
    const double mean = sum / static_cast<double>(n);
    double squares = 0;
    for (size_t i = 0; i < n; ++i)
        squares += (values[i] - mean) * (values[i] - mean);
    const double rms = std::sqrt(squares / static_cast<double>(n));
    // The negated test also catches a NaN, which a NaN among the values would produce.
    if (!(rms > 0))
        return groups;
    // |d| / rms > t, without dividing.
    const double threshold = std::pow(10.0, test.NoiseRatioDb * 0.05) * rms;
    double groupStart = 0;
    double maxSquare = 0;
    // Skipped leading points still count in the mean and RMS.
    for (size_t i = static_cast<size_t>(std::max(0, test.MissPoints)); i < n; ++i) {
        const double d = values[i] - mean;
        if (!test.Signed && d < 0)
            continue;
        if (!(std::abs(d) > threshold))
            continue;
        // With a Clearance of 0.1, needles at 100.00, 100.08 and 100.15 make two groups: the third
        // is 0.07 from the second but 0.15 from the first. This expects ascending stimuli.
        const double f = stimuli[i];
        // Groups are measured from their first needle, not chained.
        if (groups.empty() || f - groupStart > test.Clearance) {
            groups.push_back({});
            groupStart = f;
            maxSquare = 0;
        }
        TNeedleGroup& group = groups.back();
        ++group.Count;
        // Strictly greater, so the first of equal peaks is kept.
        if (d * d > maxSquare) {
            group.Level = test.Signed ? d : values[i];
            group.Frequency = f;
            maxSquare = d * d;
        }
    }
    return groups;
}

std::string NeedleGridNumber(double value)
{
    if (!std::isfinite(value))
        return FormatFloatGeneral(value, 12);
    const std::optional<double> rounded = TryParseFloat(FormatFloatGeneral(value, 12));
    return FormatFixed(rounded.value_or(value), 6);
}

} // namespace zl
