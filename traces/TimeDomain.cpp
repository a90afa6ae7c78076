/*
 * Gates a trace in time and transforms it to a time-domain view. Both functions derive a time
 * range from the sweep, check it before writing anything, and pass the input through unchanged
 * when it is unusable. They build their result in the Work buffer of the state, which lets the
 * output be the input itself; the state must therefore not be shared by calls running at once.
 */
#include "traces/TimeDomain.h"

#include "traces/Fft.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zl {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

void CopyThrough(std::span<const TComplex> input, std::vector<TComplex>& output)
{
    // Data already in place must not reach std::copy, whose destination may not start inside its
    // source.
    if (output.data() == input.data() && output.size() == input.size())
        return;
    output.resize(input.size());
    std::copy(input.begin(), input.end(), output.begin());
}

} // namespace

void ApplyGating(std::span<const TComplex> input, std::vector<TComplex>& output, const TTimeDomainSweep& sweep,
    const TTimeDomainSettings& settings, TTimeDomainState& state)
{
    const size_t n = input.size();
    // The alias-free time range: the inverse of the frequency step.
    const double range = (static_cast<double>(n) - 1.0) / (sweep.Span() * 1e6);
    // The width is a fraction of the range: 201 points over 1000 MHz give 2e-7 s, so a gate from
    // -1e-8 to 1e-8 has width 0.1. As a notch it becomes 0.9, centred half a range away.
    double width = (settings.GatingStop - settings.GatingStart) / range;
    double centre = (settings.GatingStart + settings.GatingStop) / 2.0;
    if (GateTypeOf(settings.GatingType) == 1) {
        // A notch keeps the complement of the band on the circular time range.
        width = 1.0 - width;
        centre += range / 2.0;
    }
    // The divisions above may yield infinity or NaN for a zero span, so the checks come after them
    // and before any buffer is touched.
    if (n < 2 || sweep.Frequencies.size() != n || !std::isfinite(range) || range <= 0.0 || !std::isfinite(width)
        || !std::isfinite(centre)) {
        CopyThrough(input, output);
        return;
    }

    std::vector<TComplex>& w = state.Work;
    std::vector<TComplex>& rotation = state.Rotation;
    w.resize(2 * n);
    rotation.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // Frequencies are in MHz and the centre in seconds, hence the 1e6. The same factors,
        // conjugated, undo the shift at the end.
        rotation[i] = std::polar(1.0, kTwoPi * sweep.Frequencies[i] * 1e6 * centre);
        w[i] = input[i] * rotation[i];
        // The mirror image makes the sequence meet itself without a jump at both seams; only the
        // first n entries are read back.
        w[2 * n - 1 - i] = w[i];
    }
    ChirpZTransform(w, true);
    state.Gate.BuildGate(static_cast<int>(2 * n), settings.GatingShape, width);
    std::span<const TComplex> kernel = state.Gate.Kernel();
    for (size_t k = 0; k < 2 * n; ++k)
        w[k] *= kernel[k];
    ChirpZTransform(w, false);

    output.resize(n);
    // Offsets the gain of 2n from transforming 2n entries there and back.
    const double scale = 1.0 / (2.0 * static_cast<double>(n));
    for (size_t i = 0; i < n; ++i)
        output[i] = w[i] * std::conj(rotation[i]) * scale;
}

void TransformToTimeDomain(std::span<const TComplex> input, std::vector<TComplex>& output,
    const TTimeDomainSweep& sweep, const TTimeDomainSettings& settings, TTimeDomainState& state,
    TChirpZScratch& scratch)
{
    const size_t n = input.size();
    const int type = TransformTypeOf(settings.ResponseType);
    const double dn = static_cast<double>(n);
    // Time range of the transform and the index of its first frequency.
    double range;
    double k0;
    if (type == 0) {
        range = (dn - 1.0) / (sweep.Span() * 1e6);
        // The start frequency counted in steps of span / n: 100 to 300 MHz with 201 points gives
        // 100.5.
        k0 = dn * sweep.Start / sweep.Span();
    } else {
        range = dn / (sweep.Stop * 1e6);
        // The extended grid begins at harmonic -n, which sits at index 0 of u.
        k0 = -dn;
    }
    const double start = settings.TransformStart;
    const double stop = settings.TransformStop;
    // Phase advance from one output time to the next, for one step of the frequency index.
    const double step = kTwoPi * (stop - start) / ((dn - 1.0) * range);
    if (n < 2 || !std::isfinite(range) || range <= 0.0 || !std::isfinite(k0) || !std::isfinite(step)
        || !std::isfinite(start)) {
        CopyThrough(input, output);
        return;
    }

    // Saved now because output may be the input, and the step response needs x0 again after output
    // is overwritten.
    const double x0 = input[0].real();
    std::vector<TComplex>& u = state.Work;
    TKaiserWindow& window = state.Window;
    if (type == 0) {
        u.resize(n);
        window.BuildWindow(static_cast<int>(n), settings.Beta);
        // Dividing by the window's sum gives a constant input of 1 a bandpass peak of 1 at time 0,
        // whatever beta is.
        const double norm = 1.0 / window.Sum();
        for (size_t i = 0; i < n; ++i)
            u[i] = input[i] * (window.GetCoefficient(static_cast<int>(i)) * norm);
    } else {
        // The lowpass grid extended to negative frequencies: conjugates
        // mirrored below a DC value at index n.
        u.resize(2 * n + 1);
        window.BuildWindow(static_cast<int>(2 * n + 1), settings.Beta);
        if (type == 1) {
            const double norm = 1.0 / window.Sum();
            for (size_t i = 0; i < n; ++i) {
                u[n + 1 + i] = input[i] * (window.GetCoefficient(static_cast<int>(n + 1 + i)) * norm);
                u[n - 1 - i] = std::conj(input[i]) * (window.GetCoefficient(static_cast<int>(n - 1 - i)) * norm);
            }
            u[n] = TComplex(x0 * window.GetCoefficient(static_cast<int>(n)) * norm, 0.0);
        } else {
            // The step integrates the impulse: every harmonic h divided by
            // j 2 pi h, half the DC value at the centre, its ramp added below.
            for (size_t i = 0; i < n; ++i) {
                // Point i is harmonic i + 1, so the divisor is never zero.
                const TComplex v = input[i] / TComplex(0.0, kTwoPi * static_cast<double>(i + 1));
                u[n + 1 + i] = v * window.GetCoefficient(static_cast<int>(n + 1 + i));
                u[n - 1 - i] = std::conj(v) * window.GetCoefficient(static_cast<int>(n - 1 - i));
            }
            u[n] = TComplex(0.5 * x0 * window.GetCoefficient(static_cast<int>(n)), 0.0);
        }
    }

    output.resize(n);
    const TComplex w = std::polar(1.0, -step);
    const TComplex a = std::polar(1.0, kTwoPi * start / range);
    ChirpZForTimeDomain(u, output, k0, a, w, scratch);

    // The DC part integrates to a straight line, x0 * t / range, added to the real part at each
    // output time t.
    if (type == 2) {
        const double dt = (stop - start) / (dn - 1.0);
        for (size_t k = 0; k < n; ++k)
            output[k].real(output[k].real() + (start + static_cast<double>(k) * dt) * x0 / range);
    }
}

} // namespace zl
