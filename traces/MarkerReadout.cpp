/*
 * Turns a marker into the two texts of its readout, the stimulus and the value. Both methods first
 * subtract the reference marker where one is on, and the value text then depends on the trace
 * format: a scalar with its unit, a complex number as magnitude and angle or as two parts, or an
 * impedance or admittance with its equivalent capacitance or inductance. Nothing is stored; each
 * call works from the marker's current fields.
 */
#include "calibration/CalKitsModule.h"
#include "display/LangModule.h"
#include "display/ViewProperties.h"
#include "model/MeasureUnits.h"
#include "model/Range.h"
#include "model/TextRoutines.h"
#include "traces/Marker.h"
#include "traces/MarkerList.h"
#include "traces/Measurement.h"

#include <cmath>
#include <numbers>

namespace zl {
namespace {

// The angle lies within -180..180 degrees and is not unwrapped: -1 gives 180, -j gives -90.
double Degrees(const TComplex& z) { return std::atan2(z.imag(), z.real()) * 180.0 / std::numbers::pi; }

// A reactive part as the readout writes it: scaled into the table's unit.
std::string WithUnit(int digits, double value, TMeasureUnits table)
{
    // FormatWithUnit works on the local copy of the value and sets the index of the unit that fits
    // it, so both must be used after the call.
    unsigned index = 0;
    FormatWithUnit(value, index, table, true);
    const TMeasureUnit& unit = table[index];
    return FormatValue(digits, PickText(unit.english, unit.russian), value);
}

// The reflection as impedance, 0 for an open end.
TComplex Impedance(const TComplex& gamma)
{
    // Z = Z0 * (1 + gamma) / (1 - gamma): with Z0 = 50 a reflection of 0.5 gives 50 * 1.5 / 0.5 =
    // 150. At gamma = 1 the divisor vanishes.
    const TComplex denominator = TComplex(1.0, 0.0) - gamma;
    if (IsZero(denominator))
        return {};
    return CurrentSystemZ0() * (TComplex(1.0, 0.0) + gamma) / denominator;
}

} // namespace

std::string TMarker::MarkerStimulusText() const
{
    double stimulus = Argument;
    // The reference marker itself keeps its absolute stimulus. With the reference at 1000, a
    // marker at 1500 reads 500.
    if (list_->EnableReference && Tag != kReferenceMarker)
        if (const TMarker* reference = list_->GetReferenceMarker())
            stimulus -= reference->Argument;
    return FormatValue(ViewOrDefaults().GetArgumentDigits(), trace_->GetStimulusUnit(), stimulus);
}

std::string TMarker::MarkerValueText() const
{
    double value = Value;
    TComplex z = ComplexValue;
    if (list_->EnableReference && Tag != kReferenceMarker)
        if (const TMarker* reference = list_->GetReferenceMarker()) {
            // Scalar formats subtract finished values: -3 dB against -1 dB reads -2 dB. Complex
            // formats subtract the numbers before any magnitude is taken, so 0.5 against 0.5j
            // reads about 0.707, not 0.
            value -= reference->Value;
            z -= reference->ComplexValue;
        }
    const int vd = ViewOrDefaults().GetValueDigits();
    auto f = [vd](std::string_view unit, double x) { return FormatValue(vd, unit, x); };

    // The frequency of the reactive parts: the CW frequency in a power sweep.
    const TRange& range = trace_->Range();
    const double mhz = range.Params().SweepMode == kSweepPow ? range.Params().FixedFreq : Argument;
    const double omega = 2.0 * std::numbers::pi * mhz * 1e6;
    // Guards the divisions by omega below. The frequency is the marker's own, never the difference
    // to the reference.
    const bool reactive = mhz > 0.0;

    switch (trace_->Settings().TraceFormat) {
    case kFormatLogMag:
    case kFormatPhase:
    case kFormatExpandPhase:
    case kFormatGroupDelay:
    case kFormatSwr:
    case kFormatReal:
    case kFormatLinMag:
        return f(trace_->GetResponseUnit(), value);
    case kFormatImag:
        return f("j", value);
    case kFormatSmithLin:
    case kFormatPolarLin:
        if (IsZero(z))
            return {};
        return f("", std::abs(z)) + " " + f("°", Degrees(z));
    case kFormatSmithLog:
    case kFormatPolarLog:
        // The logarithm of a zero magnitude would be minus infinity, so the text stays empty.
        if (IsZero(z))
            return {};
        return f(PickText("dB", "дБ"), 20.0 * std::log10(std::abs(z))) + " " + f("°", Degrees(z));
    case kFormatSmithReIm:
    case kFormatPolarReIm:
        return f("", z.real()) + " " + f("j", z.imag());
    case kFormatSmithRX: {
        const TComplex impedance = Impedance(z);
        const char* ohm = PickText("Ohm", "Ом");
        std::string text = f(ohm, impedance.real()) + " " + f(ohm, impedance.imag());
        // A negative reactance reads as a capacitor, C = -1 / (omega * X), any other as an
        // inductor, L = X / omega. At 100 MHz omega is about 6.283e8, so -50 Ohm gives 31.8 pF and
        // +50 Ohm 79.6 nH. Zero takes the inductor branch, which does not divide by it.
        if (reactive)
            text += " " + (impedance.imag() < 0.0 ? WithUnit(vd, -1.0 / (omega * impedance.imag()), CapacitanceUnits)
                                                  : WithUnit(vd, impedance.imag() / omega, InductanceUnits));
        return text;
    }
    case kFormatSmithGB: {
        const TComplex impedance = Impedance(z);
        // Impedance returns 0 for an open end too, so that case also ends here with admittance 0
        // instead of a division by zero.
        const TComplex admittance = IsZero(impedance) ? TComplex() : TComplex(1.0, 0.0) / impedance;
        const char* siemens = PickText("Sm", "См");
        std::string text = f(siemens, admittance.real()) + " " + f(siemens, admittance.imag());
        // The signs swap roles against the impedance case: a negative susceptance is an inductor,
        // any other a capacitor.
        if (reactive)
            text += " " + (admittance.imag() < 0.0
                               ? WithUnit(vd, -1.0 / (omega * admittance.imag()), InductanceUnits)
                               : WithUnit(vd, admittance.imag() / omega, CapacitanceUnits));
        return text;
    }
    default:
        return {};
    }
}

} // namespace zl
