#pragma once

#include "model/Complex.h"

#include <span>

namespace zl {

// The per-point stages of the processing pipeline that a trace and its
// memory traces share. "Zero" is IsZero: both parts within 1e-12 of 0; a
// zero value gives 0 for its logarithm, angle and quotient.

// Phase offset, electrical delay and impedance conversion of a measured
// value (after data math).
struct TPointCorrections {
    bool PhaseOn = false;
    TComplex PhaseRotation{1.0, 0.0}; // exp(j PhaseOffset)
    double ElectricalDelay = 0.0;     // s; 0 is off
    bool ConversionOn = false;
    int ConversionType = 0;
    int MeasMode = 0;
    double Z0 = 50.0; // ohm
};

// v with the corrections applied; `frequency` in MHz (the delay's rotation).
TComplex CorrectPoint(TComplex v, double frequency, const TPointCorrections& corrections);

// The impedance conversion alone: Z of a reflection (S11) or of a series
// element in the through path (S21), its admittance, the inverse, or the
// conjugate; other parameters pass Z unchanged. Poles give 0.
TComplex ConvertPoint(TComplex v, int measMode, int conversionType, double z0);

// The display-format step.
struct TFormatStage {
    int Format = 0;
    bool PowerLevels = false; // Log Mag of a power in mW gives dBm (10 log10)
    double SwrLimit = 1001.0; // the SWR of |v| = 1
};

// Entry i of the formatted values of `source`: a real result r as (r, 0),
// Smith and polar formats the value itself. Expand Phase adds to entry i - 1
// of `formatted`, so points are formatted from 0 upward; Group Delay reads
// the point frequencies (MHz) and gives ns.
TComplex FormatPoint(const TFormatStage& stage, std::span<const TComplex> source, std::span<const double> frequencies,
    std::span<const TComplex> formatted, size_t i);

} // namespace zl
