#include "calibration/StandardResponses.h"

#include "calibration/CalKit.h"
#include "calibration/CalKitsModule.h"
#include "calibration/CalStd.h"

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

OffsetLine MakeOffsetLine(double hz, double delay, double z0, double loss, double zr)
{
    if (hz <= 0.0)
        return {TComplex(), (TComplex(z0) - zr) / (TComplex(z0) + zr)};
    const double omega = 2 * std::numbers::pi * hz;
    const double s = std::sqrt(hz * 1e-9);
    const double alpha = s * loss * delay / (2 * z0);
    const double beta = omega * delay + alpha;
    const double k = loss / (2 * omega) * s;
    const TComplex zc(z0 + k, -k);
    return {TComplex(alpha, beta), (zc - zr) / (zc + zr)};
}

TComplex LineReflection(const OffsetLine& line, const TComplex& gammaT)
{
    const TComplex g1 = line.gamma1;
    const TComplex e = std::exp(-2.0 * line.gammaL);
    return g1 + e * (gammaT - g1) * (1.0 - g1 * g1) / (1.0 - g1 * gammaT - g1 * e * (g1 - gammaT));
}

TComplex ModelReflection(const TCalStd& std, double hz, const TComplex& gammaT)
{
    return OffsetLineResponse(hz, gammaT, std.GetOffset(0), std.GetOffset(1), std.GetOffset(2));
}

// The network's S11 (or S21) at the frequency.
TComplex DataResponse(const TCalStd& std, double hz, bool transmission)
{
    TComplex s11, s21, s12, s22;
    std.Network().InterpolateNetwork(hz * 1e-6, s11, s21, s12, s22);
    return transmission ? s21 : s11;
}

double Polynomial(const std::array<double, 4>& c, double f) { return c[0] + f * (c[1] + f * (c[2] + f * c[3])); }

// The response of the kit's standard at `position`: from its data or its model.
template <typename Model>
TComplex Respond(const TCalKit& kit, int position, double hz, Model model)
{
    const TCalStd* std = kit.Standard(position);
    if (!std)
        return {};
    if (std->UseDatabaseStd())
        return DataResponse(*std, hz, position == kKitThru);
    return model(*std);
}

} // namespace

TComplex OffsetLineResponse(double hz, const TComplex& termination, double offsetDelay, double offsetZ0,
                            double offsetLoss)
{
    return LineReflection(MakeOffsetLine(hz, offsetDelay, offsetZ0, offsetLoss, CurrentSystemZ0()), termination);
}

TComplex ShortResponse(const TCalKit& kit, double hz)
{
    return Respond(kit, kKitShort, hz, [hz](const TCalStd& std) {
        const double omega = 2 * std::numbers::pi * hz;
        const double phi = std::atan2(omega * Polynomial(std.Values().L, hz), CurrentSystemZ0());
        return ModelReflection(std, hz, -std::exp(TComplex(0.0, -2 * phi)));
    });
}

TComplex OpenResponse(const TCalKit& kit, double hz)
{
    return Respond(kit, kKitOpen, hz, [hz](const TCalStd& std) {
        const double omega = 2 * std::numbers::pi * hz;
        const double phi = std::atan2(omega * CurrentSystemZ0() * Polynomial(std.Values().C, hz), 1.0);
        return ModelReflection(std, hz, std::exp(TComplex(0.0, -2 * phi)));
    });
}

TComplex LoadResponse(const TCalKit& kit, double hz)
{
    return Respond(kit, kKitLoad, hz, [hz](const TCalStd& std) { return ModelReflection(std, hz, TComplex()); });
}

TComplex ThruResponse(const TCalKit& kit, double hz)
{
    return Respond(kit, kKitThru, hz, [hz](const TCalStd& std) {
        const OffsetLine line =
            MakeOffsetLine(hz, std.GetOffset(0), std.GetOffset(1), std.GetOffset(2), CurrentSystemZ0());
        const TComplex g1sq = line.gamma1 * line.gamma1;
        return (1.0 - g1sq) * std::exp(-line.gammaL) / (1.0 - g1sq * std::exp(-2.0 * line.gammaL));
    });
}

} // namespace zl
