#pragma once

#include <cmath>
#include <numbers>

namespace zl {

namespace detail {

// Sine and cosine within a quarter turn (|x| <= pi/4 and a little beyond):
// the minimax polynomials of the classic fdlibm kernels, under 1 ulp there.
inline double QuarterSine(double x)
{
    constexpr double s1 = -1.66666666666666324348e-01, s2 = 8.33333333332248946124e-03,
                     s3 = -1.98412698298579493134e-04, s4 = 2.75573137070700676789e-06,
                     s5 = -2.50507602534068634195e-08, s6 = 1.58969099521155010221e-10;
    const double z = x * x;
    const double r = s2 + z * (s3 + z * (s4 + z * (s5 + z * s6)));
    return x + z * x * (s1 + z * r);
}

inline double QuarterCosine(double x)
{
    constexpr double c1 = 4.16666666666666019037e-02, c2 = -1.38888888888741095749e-03,
                     c3 = 2.48015872894767294178e-05, c4 = -2.75573143513906633035e-07,
                     c5 = 2.08757232129817482790e-09, c6 = -1.13596475577881948265e-11;
    const double z = x * x;
    const double r = z * (c1 + z * (c2 + z * (c3 + z * (c4 + z * (c5 + z * c6)))));
    const double half = 0.5 * z;
    const double w = 1.0 - half;
    return w + (((1.0 - w) - half) + z * r);
}

} // namespace detail

// The sine and cosine of an angle in degrees. Whole quarter turns come off
// exactly in degrees, so 90 and 180 give exact zeros; within 1e-15 of the
// true values for any angle a file may hold, and faster than converting to
// radians for the library's sincos. Inline: data files call it per value.
inline void SinCosDegrees(double degrees, double& sine, double& cosine)
{
    if (!(std::fabs(degrees) <= 1e9)) {
        ::sincos(degrees * (std::numbers::pi / 180.0), &sine, &cosine);
        return;
    }
    // Adding and taking away 1.5 * 2^52 rounds to the nearest quarter turn.
    const double quarters = (degrees * (1.0 / 90.0) + 6755399441055744.0) - 6755399441055744.0;
    // Exact: both are multiples of the angle's last place and the difference
    // is no larger than the angle.
    const double rest = degrees - quarters * 90.0;
    const double x = rest * (std::numbers::pi / 180.0);
    const double s = detail::QuarterSine(x);
    const double c = detail::QuarterCosine(x);
    // Selected without jumps: phases from a sweep cross quadrants at random.
    const auto quadrant = static_cast<long long>(quarters);
    const bool swap = (quadrant & 1) != 0;
    const double sign = (quadrant & 2) != 0 ? -1.0 : 1.0;
    sine = (swap ? c : s) * sign;
    cosine = (swap ? -s : c) * sign;
}

} // namespace zl
