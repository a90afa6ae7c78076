#include "calibration/StandardResponses.h"

#include "calibration/CalKit.h"
#include "calibration/CalKitsModule.h"
#include "calibration/CalStd.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zl {

namespace {

// A lossy offset line: its propagation over the whole length and its
// reflection against the system impedance.
struct OffsetLine {
    TComplex gammaL; // attenuation + j phase, over the length
    TComplex gamma1; // (Zc - Zr) / (Zc + Zr)
};

// `gamma1`, when given, is the line's reflection worked out before: a
// lossless line's is the same at every frequency above 0.
OffsetLine MakeOffsetLine(double hz, double delay, double z0, double loss, double zr,
                          const TComplex* gamma1 = nullptr)
{
    if (hz <= 0.0)
        return {TComplex(), (TComplex(z0) - zr) / (TComplex(z0) + zr)};
    const double omega = 2 * std::numbers::pi * hz;
    const double s = std::sqrt(hz * 1e-9);
    const double alpha = s * loss * delay / (2 * z0);
    const double beta = omega * delay + alpha;
    if (gamma1 && hz < HUGE_VAL)
        return {TComplex(alpha, beta), *gamma1};
    const double k = loss / (2 * omega) * s;
    const TComplex zc(z0 + k, -k);
    return {TComplex(alpha, beta), (zc - zr) / (zc + zr)};
}

// rho e^(j theta), with the sine and cosine of one call, as the C
// library's complex exponential makes them.
TComplex Phasor(double rho, double theta)
{
    double sine, cosine;
    sincos(theta, &sine, &cosine);
    return {rho * cosine, rho * sine};
}

// e^z as std::exp gives it, bit for bit, for less work: the unit phasor
// on the imaginary axis (a lossless line, a termination's phase), 1 at 0 (a
// line without length), and elsewhere e^Re z times the phasor, as the C
// library makes it too except where e^Re z could overflow.
TComplex Exp(const TComplex& z)
{
    const double re = z.real(), im = z.imag();
    if (re == 0.0)
        return im == 0.0 ? TComplex(1.0, im) : Phasor(1.0, im);
    if (re <= 709.0 && std::isfinite(re) && std::isfinite(im))
        return Phasor(std::exp(re), im);
    return std::exp(z);
}

TComplex LineReflection(const OffsetLine& line, const TComplex& gammaT)
{
    const TComplex g1 = line.gamma1;
    const TComplex e = Exp(-2.0 * line.gammaL);
    return g1 + e * (gammaT - g1) * (1.0 - g1 * g1) / (1.0 - g1 * gammaT - g1 * e * (g1 - gammaT));
}

double Polynomial(const std::array<double, 4>& c, double f) { return c[0] + f * (c[1] + f * (c[2] + f * c[3])); }

} // namespace

TKitResponses::Standard::Standard(const TCalKit& kit, int position, double zr)
    : position_(position), std_(kit.Standard(position)), zr_(zr)
{
    data_ = std_ && std_->UseDatabaseStd();
    if (!std_ || data_)
        return;
    values_ = std_->Values();
    lossless_ = values_.OffsetLoss == 0.0;
    if (lossless_)
        gamma1_ = MakeOffsetLine(1.0, values_.OffsetDelay, values_.OffsetZ0, values_.OffsetLoss, zr_).gamma1;
    // Without offset length, loss and reactance a standard answers the same
    // at every frequency above 0 while 2 pi f and 2 pi f Zr stay finite: its
    // terms in f are zeros, whose signs do not depend on f.
    auto zero = [](const std::array<double, 4>& c) {
        return std::all_of(c.begin(), c.end(), [](double x) { return x == 0.0; });
    };
    constant_ = lossless_ && values_.OffsetDelay == 0.0 &&
                (position_ == kKitShort ? zero(values_.L) : position_ == kKitOpen ? zero(values_.C) : true);
    if (constant_)
        value_ = Model(1.0);
}

TComplex TKitResponses::Standard::At(double hz) const
{
    if (!std_)
        return {};
    if (data_) {
        TComplex s11, s21, s12, s22;
        std_->Network().InterpolateNetwork(hz * 1e-6, s11, s21, s12, s22);
        return position_ == kKitThru ? s21 : s11;
    }
    if (constant_ && hz > 0.0) {
        const double omega = 2 * std::numbers::pi * hz;
        if (std::isfinite(omega) && std::isfinite(omega * zr_))
            return value_;
    }
    return Model(hz);
}

TComplex TKitResponses::Standard::Model(double hz) const
{
    const CalStdValues& v = values_;
    const OffsetLine line =
        MakeOffsetLine(hz, v.OffsetDelay, v.OffsetZ0, v.OffsetLoss, zr_, lossless_ ? &gamma1_ : nullptr);
    switch (position_) {
    case kKitShort: {
        const double omega = 2 * std::numbers::pi * hz;
        const double phi = std::atan2(omega * Polynomial(v.L, hz), zr_);
        return LineReflection(line, -Exp(TComplex(0.0, -2 * phi)));
    }
    case kKitOpen: {
        const double omega = 2 * std::numbers::pi * hz;
        const double phi = std::atan2(omega * zr_ * Polynomial(v.C, hz), 1.0);
        return LineReflection(line, Exp(TComplex(0.0, -2 * phi)));
    }
    case kKitLoad:
        return LineReflection(line, TComplex());
    default: {
        const TComplex g1sq = line.gamma1 * line.gamma1;
        return (1.0 - g1sq) * Exp(-line.gammaL) / (1.0 - g1sq * Exp(-2.0 * line.gammaL));
    }
    }
}

TKitResponses::TKitResponses(const TCalKit& kit)
    : standards_{Standard(kit, kKitShort, CurrentSystemZ0()), Standard(kit, kKitOpen, CurrentSystemZ0()),
                 Standard(kit, kKitLoad, CurrentSystemZ0()), Standard(kit, kKitThru, CurrentSystemZ0())}
{
}

TComplex TKitResponses::Short(double hz) const { return standards_[kKitShort].At(hz); }
TComplex TKitResponses::Open(double hz) const { return standards_[kKitOpen].At(hz); }
TComplex TKitResponses::Load(double hz) const { return standards_[kKitLoad].At(hz); }
TComplex TKitResponses::Thru(double hz) const { return standards_[kKitThru].At(hz); }

TComplex OffsetLineResponse(double hz, const TComplex& termination, double offsetDelay, double offsetZ0,
                            double offsetLoss)
{
    return LineReflection(MakeOffsetLine(hz, offsetDelay, offsetZ0, offsetLoss, CurrentSystemZ0()), termination);
}

TComplex ShortResponse(const TCalKit& kit, double hz)
{
    return TKitResponses::Standard(kit, kKitShort, CurrentSystemZ0()).At(hz);
}

TComplex OpenResponse(const TCalKit& kit, double hz)
{
    return TKitResponses::Standard(kit, kKitOpen, CurrentSystemZ0()).At(hz);
}

TComplex LoadResponse(const TCalKit& kit, double hz)
{
    return TKitResponses::Standard(kit, kKitLoad, CurrentSystemZ0()).At(hz);
}

TComplex ThruResponse(const TCalKit& kit, double hz)
{
    return TKitResponses::Standard(kit, kKitThru, CurrentSystemZ0()).At(hz);
}

} // namespace zl
