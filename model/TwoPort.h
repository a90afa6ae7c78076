#pragma once

#include "model/Complex.h"

namespace zl {

// A 2x2 complex matrix of S or T parameters, elements 11, 12, 21, 22.
struct TwoPortMatrix {
    TComplex p11, p12, p21, p22;
};

// The result is always a separate object from the operands. A zero divisor
// (both parts within 1e-12) is replaced by 1e-9 so nothing divides by zero.
void MulTwoPort(const TwoPortMatrix& a, const TwoPortMatrix& b, TwoPortMatrix& result);
void SubTwoPort(const TwoPortMatrix& a, const TwoPortMatrix& b, TwoPortMatrix& result);
void InvertTwoPort(const TwoPortMatrix& m, TwoPortMatrix& result);
void SToTParams(const TwoPortMatrix& s, TwoPortMatrix& t);
void TToSParams(const TwoPortMatrix& t, TwoPortMatrix& s);

} // namespace zl
