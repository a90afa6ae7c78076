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

// What the kit's Short, Open and Load reflect at one frequency.
struct ActualReflections {
    TComplex S;
    TComplex O;
    TComplex L;
};

// The solvers of the error model at one calibration point: measured values
// in, with the actual standards (from `kit` at `mhz`, MHz, or given). They
// do not guard against degenerate standards; their caller checks the
// conditions below and the results.
ReflectionTerms SolveThreeStandards(const ActualReflections& actual, const TComplex& mL, const TComplex& mO,
                                    const TComplex& mS);
ReflectionTerms SolveThreeStandards(const TCalKit& kit, const TComplex& mL, const TComplex& mO, const TComplex& mS,
                                    double mhz);
// ER and ED from the Load and one other standard (measured m, actual a); ES is 0.
ReflectionTerms SolveWithLoad(const TComplex& mL, const TComplex& L, const TComplex& m, const TComplex& a);
ReflectionTerms SolveOpenLoad(const TCalKit& kit, const TComplex& mL, const TComplex& mO, double mhz);
ReflectionTerms SolveShortLoad(const TCalKit& kit, const TComplex& mL, const TComplex& mS, double mhz);
// ER alone.
TComplex SolveOpen(const TCalKit& kit, const TComplex& mO, double mhz);
TComplex SolveShort(const TCalKit& kit, const TComplex& mS, double mhz);
// ET from the Thru's transmission.
TComplex SolveThru(const TCalKit& kit, const TComplex& mT, double mhz);
// ET with the source match of the reflection port taken out of the Thru's
// transmission `s21`, using the reflection `s11` measured with it (actual
// transmission T).
TComplex SolveThruOnePath(const TComplex& T, const ReflectionTerms& reflection, const TComplex& s21,
                          const TComplex& s11);
TComplex SolveThruOnePath(const TCalKit& kit, const ReflectionTerms& reflection, const TComplex& s21,
                          const TComplex& s11, double mhz);

// The standards of a calibration point count as told apart while their
// solution magnifies relative errors of the readings at most this much.
// The three-standard solution is the linear system
// [1, G*m, -G] . (ED, ES, ED*ES - ER) = m, one row per standard (G actual,
// m measured). With the readings scaled to 1 its condition number is about
// 4 |ED| / |ER| for standards that differ (5 for a good bridge, 2000 behind
// 40 dB of loss each way) and about 3.5 / d for readings that differ by a
// fraction d of their size. The demo instrument answers every standard
// alike: d stays below 1e-4 even at its widest IF bandwidth, a condition of
// 3.5e4 and more. An instrument's noise is orders of magnitude below what
// separates Open, Short and Load.
inline constexpr double kMaxStandardsCondition = 1e4;

// The condition number (Frobenius norm) of that system, with the readings
// scaled to the largest of them: infinite when it is singular (readings or
// actual standards alike), NaN when a reading is not finite.
double ThreeStandardsCondition(const ActualReflections& actual, const TComplex& mL, const TComplex& mO,
                               const TComplex& mS);
// The same measure for ER and ED from the Load and one other standard
// (measured m, actual a): the larger of |x| + |y| over |x - y| for the two
// readings and for the two actual standards.
double WithLoadCondition(const TComplex& mL, const TComplex& L, const TComplex& m, const TComplex& a);

} // namespace zl
