#pragma once

#include <cmath>
#include <complex>

namespace zl {

// A complex value as two doubles: points, error terms, fixture and trace data.
using TComplex = std::complex<double>;

constexpr double kZeroTolerance = 1e-12;

// A value is zero when |x| <= 1e-12; a complex value when both parts are.
inline bool IsZero(double x) { return std::fabs(x) <= kZeroTolerance; }
inline bool IsZero(const TComplex& z) { return IsZero(z.real()) && IsZero(z.imag()); }
inline bool IsFinite(const TComplex& z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

// Near equality: |a - b| <= 1e-12 * min(|a|, |b|); so only an exact 0 equals 0.
inline bool NearlyEqual(double a, double b)
{
    return std::fabs(a - b) <= kZeroTolerance * std::fmin(std::fabs(a), std::fabs(b));
}

// a / b with the larger part of the divisor divided out first (Smith), so
// that large or small parts neither overflow nor underflow on the way.
TComplex SmithDivide(const TComplex& a, const TComplex& b);

// The divisor itself, or 1e-9 + j0 when it is zero.
inline TComplex SafeDivisor(const TComplex& d) { return IsZero(d) ? TComplex(1e-9, 0.0) : d; }

} // namespace zl
