#pragma once

#include <cstdint>

namespace zl {

// The measured parameters of a trace (5 is not used: a state file may
// hold it, or another code, and such a trace takes no value from a point).
enum MeasModeCode : uint8_t {
    kMeasS11 = 0,
    kMeasS21 = 1,
    kMeasAbsA = 2,
    kMeasAbsB = 3,
    kMeasPower = 4, // the external power meter
    kMeasAbsR = 6,
};

inline bool IsMeasModeCode(int code) { return code >= kMeasS11 && code <= kMeasAbsR && code != 5; }

// Impedance conversions of a trace.
enum ConversionCode : uint8_t {
    kConvImpedance = 0,
    kConvAdmittance = 1,
    kConvInverse = 2,
    kConvConjugate = 3,
};

inline bool IsConversionCode(int code) { return code >= kConvImpedance && code <= kConvConjugate; }

// Data math against the active memory trace.
enum DataMathCode : uint8_t {
    kMathDivide = 0,
    kMathMultiply = 1,
    kMathSubtract = 2,
    kMathAdd = 3,
    kMathOff = 4, // NORM
};

inline bool IsDataMathCode(int code) { return code >= kMathDivide && code <= kMathOff; }
// What a stored code runs as: a state may hold one past NORM, which
// combines nothing and reads as NORM everywhere.
inline int DataMathOf(int code) { return IsDataMathCode(code) ? code : kMathOff; }

} // namespace zl
