#pragma once

#include "model/Complex.h"

namespace zl {

class TCalKit;

// Error terms of one port's three-term reflection model
// (measured = ED + ER * G / (1 - ES * G)).
struct ReflectionTerms {
    TComplex ER; // reflection tracking
    TComplex ED; // directivity
    TComplex ES; // source match
};

// The solvers of the error model at one calibration point: measured values
// in, the actual standards taken from `kit` at `mhz` (MHz). They do not
// guard against degenerate standards; their caller checks the results.
ReflectionTerms SolveThreeStandards(const TCalKit& kit, const TComplex& mL, const TComplex& mO, const TComplex& mS,
                                    double mhz);
// ER and ED; ES is 0.
ReflectionTerms SolveOpenLoad(const TCalKit& kit, const TComplex& mL, const TComplex& mO, double mhz);
ReflectionTerms SolveShortLoad(const TCalKit& kit, const TComplex& mL, const TComplex& mS, double mhz);
// ER alone.
TComplex SolveOpen(const TCalKit& kit, const TComplex& mO, double mhz);
TComplex SolveShort(const TCalKit& kit, const TComplex& mS, double mhz);
// ET from the Thru's transmission.
TComplex SolveThru(const TCalKit& kit, const TComplex& mT, double mhz);
// ET with the source match of the reflection port taken out of the Thru's
// transmission `s21`, using the reflection `s11` measured with it.
TComplex SolveThruOnePath(const TCalKit& kit, const ReflectionTerms& reflection, const TComplex& s21,
                          const TComplex& s11, double mhz);

} // namespace zl
