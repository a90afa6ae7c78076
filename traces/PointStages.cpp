/*
 * Carries single complex points through two steps that keep no state of their own. CorrectPoint
 * rotates a measured value by phase offset and delay, then hands it to ConvertPoint; FormatPoint
 * takes a whole source vector and returns one display entry. Expand Phase builds on the caller's
 * previous output entry and Group Delay on a neighbouring source point, so those two need more
 * than the point itself.
 */
#include "traces/PointStages.h"

#include "traces/MeasMode.h"
#include "traces/TraceFormat.h"

#include <cmath>
#include <numbers>

namespace zl {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegrees = 180.0 / kPi;

double AngleOf(const TComplex& v) { return IsZero(v) ? 0.0 : std::arg(v); }

// A difference of two angles brought into -pi..pi.
double FoldAngle(double d)
{
    if (d > kPi)
        return d - 2.0 * kPi;
    // Two arguments differ by at most one full turn, so one correction is enough: from 170 to -170
    // degrees the raw step of -340 becomes 20.
    if (d < -kPi)
        return d + 2.0 * kPi;
    return d;
}

// The phase step from a to b: 0 when either value is zero.
double PhaseStep(const TComplex& a, const TComplex& b)
{
    if (IsZero(a) || IsZero(b))
        return 0.0;
    return FoldAngle(std::arg(b) - std::arg(a));
}

TComplex Reciprocal(const TComplex& v) { return IsZero(v) ? TComplex() : SmithDivide(TComplex(1.0, 0.0), v); }

double PhaseDegrees(const TComplex& v)
{
    const double degrees = AngleOf(v) * kDegrees;
    // An argument of exactly -180 is shown as 180, so a half turn has one reading.
    return degrees <= -180.0 ? degrees + 360.0 : degrees;
}

double GroupDelay(std::span<const TComplex> source, std::span<const double> frequencies, size_t i)
{
    // The step ending at point i; the first point repeats the second.
    const size_t k = i >= 1 ? i : 1;
    if (k >= source.size() || k >= frequencies.size())
        return 0.0;
    // Radians per MHz over 2 pi are microseconds, hence the 1000 for ns: a step of -0.0628 rad
    // over 1 MHz gives 10 ns.
    const double df = frequencies[k] - frequencies[k - 1];
    if (IsZero(df))
        return 0.0;
    // A falling phase is a positive delay.
    return -PhaseStep(source[k - 1], source[k]) / df / (2.0 * kPi) * 1000.0;
}

double Swr(const TComplex& v, double limit)
{
    // Above 1 the terms swap to keep the ratio positive: 0.5 and 2 both give 3.
    const double g = std::abs(v);
    if (g < 1.0)
        return (1.0 + g) / (1.0 - g);
    if (g > 1.0)
        return (g + 1.0) / (g - 1.0);
    return limit;
}

} // namespace

TComplex ConvertPoint(TComplex v, int measMode, int conversionType, double z0)
{
    switch (conversionType) {
    case kConvImpedance:
    case kConvAdmittance:
        if (measMode == kMeasS11) {
            // With z0 = 50, v = 0.5 gives 75 / 0.5 = 150 ohm.
            const TComplex denominator = TComplex(1.0, 0.0) - v;
            v = IsZero(denominator) ? TComplex() : SmithDivide(z0 * (1.0 + v), denominator);
        } else if (measMode == kMeasS21) {
            // With z0 = 50, v = 0.5 gives 100 * (2 - 1) = 100 ohm.
            v = IsZero(v) ? TComplex() : 2.0 * z0 * (SmithDivide(TComplex(1.0, 0.0), v) - 1.0);
        }
        return conversionType == kConvAdmittance ? Reciprocal(v) : v;
    case kConvInverse:
        return Reciprocal(v);
    case kConvConjugate:
        return std::conj(v);
    default:
        return v;
    }
}

TComplex CorrectPoint(TComplex v, double frequency, const TPointCorrections& c)
{
    // Both rotations must precede the conversion, which is not linear in v.
    if (c.PhaseOn)
        v *= c.PhaseRotation;
    if (!IsZero(c.ElectricalDelay))
        v *= std::polar(1.0, 2.0 * kPi * frequency * 1e6 * c.ElectricalDelay);
    if (c.ConversionOn)
        v = ConvertPoint(v, c.MeasMode, c.ConversionType, c.Z0);
    return v;
}

TComplex FormatPoint(const TFormatStage& stage, std::span<const TComplex> source, std::span<const double> frequencies,
    std::span<const TComplex> formatted, size_t i)
{
    const TComplex v = source[i];
    switch (stage.Format) {
    case kFormatLogMag:
        // The test keeps log10 away from 0; a magnitude of 0.1 gives -20, or -10 with PowerLevels.
        if (IsZero(v))
            return {};
        return {(stage.PowerLevels ? 10.0 : 20.0) * std::log10(std::abs(v)), 0.0};
    case kFormatPhase:
        return {PhaseDegrees(v), 0.0};
    case kFormatExpandPhase:
        if (i == 0)
            return {PhaseDegrees(v), 0.0};
        // The folded step extends the running sum: 170 then -170 degrees is stored as 170, 190. A
        // zero value adds no step, so the curve stays level there.
        return {formatted[i - 1].real() + PhaseStep(source[i - 1], v) * kDegrees, formatted[i - 1].imag()};
    case kFormatGroupDelay:
        return {GroupDelay(source, frequencies, i), 0.0};
    case kFormatSwr:
        return {Swr(v, stage.SwrLimit), 0.0};
    case kFormatReal:
        return {v.real(), 0.0};
    case kFormatImag:
        return {v.imag(), 0.0};
    case kFormatLinMag:
        return {std::abs(v), 0.0};
    default:
        return IsComplexFormat(stage.Format) ? v : TComplex();
    }
}

} // namespace zl
