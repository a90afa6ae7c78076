/*
 * Does the matrix arithmetic for chaining two-ports: convert each with SToTParams, multiply in
 * signal order, and turn the product back with TToSParams.
 */
#include "model/TwoPort.h"

namespace zl {

// `r` is written while `a` and `b` are still being read, so sharing an object would spoil the
// later elements.
void MulTwoPort(const TwoPortMatrix& a, const TwoPortMatrix& b, TwoPortMatrix& r)
{
    r.p11 = a.p11 * b.p11 + a.p12 * b.p21;
    r.p12 = a.p11 * b.p12 + a.p12 * b.p22;
    r.p21 = a.p21 * b.p11 + a.p22 * b.p21;
    r.p22 = a.p21 * b.p12 + a.p22 * b.p22;
}

void SubTwoPort(const TwoPortMatrix& a, const TwoPortMatrix& b, TwoPortMatrix& r)
{
    r.p11 = a.p11 - b.p11;
    r.p12 = a.p12 - b.p12;
    r.p21 = a.p21 - b.p21;
    r.p22 = a.p22 - b.p22;
}

void InvertTwoPort(const TwoPortMatrix& m, TwoPortMatrix& r)
{
    TComplex det = SafeDivisor(m.p11 * m.p22 - m.p12 * m.p21);
    r.p11 = SmithDivide(m.p22, det);
    r.p12 = SmithDivide(-m.p12, det);
    r.p21 = SmithDivide(-m.p21, det);
    r.p22 = SmithDivide(m.p11, det);
}

// T relates the waves at port 1 to those at port 2; an ideal through (s21 = s12 = 1, s11 = s22 =
// 0) gives the identity.
void SToTParams(const TwoPortMatrix& s, TwoPortMatrix& t)
{
    TComplex d = SafeDivisor(s.p21);
    t.p11 = SmithDivide(TComplex(1.0, 0.0), d);
    t.p12 = SmithDivide(-s.p22, d);
    t.p21 = SmithDivide(s.p11, d);
    t.p22 = s.p12 - SmithDivide(s.p11 * s.p22, d);
}

// Undoes SToTParams by the same divisions, with t11 = 1 / s21 as the divisor.
void TToSParams(const TwoPortMatrix& t, TwoPortMatrix& s)
{
    TComplex d = SafeDivisor(t.p11);
    s.p11 = SmithDivide(t.p21, d);
    s.p12 = t.p22 - SmithDivide(t.p21 * t.p12, d);
    s.p21 = SmithDivide(TComplex(1.0, 0.0), d);
    s.p22 = SmithDivide(-t.p12, d);
}

} // namespace zl
