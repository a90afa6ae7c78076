/*
 * Tests the Bessel function I0 and the Kaiser window built on it, with the standard library's
 * cyl_bessel_i as the reference. A window is empty until BuildWindow(n, beta) fills its
 * coefficients and their sum, and a later call rebuilds it when the size or beta differs. The
 * tests cover the shape, the smallest sizes, the kept window and the range beta is held to.
 */
#include "traces/KaiserWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zl {
namespace {

TEST(BesselI0Test, MatchesTheLibraryFunction)
{
    EXPECT_EQ(BesselI0(0.0), 1.0);
    for (double x : {1e-8, 0.5, 1.0, 4.3, 6.53, 13.0, -6.0, 50.0, 700.0}) {
        // The library function is defined for arguments from 0 up; I0 is even, so the magnitude
        // serves for -6. At 700 the result, about 1.5e302, is still just within a double.
        const double ref = std::cyl_bessel_i(0.0, std::fabs(x));
        EXPECT_NEAR(BesselI0(x), ref, 1e-14 * ref) << x;
    }
}

TEST(BesselI0Test, EndsForEveryInput)
{
    // I0 grows almost like e^x, so these overflow to infinity; the call must still return instead
    // of adding terms without end.
    EXPECT_EQ(BesselI0(1e6), std::numeric_limits<double>::infinity());
    EXPECT_EQ(BesselI0(std::numeric_limits<double>::max()), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(BesselI0(std::numeric_limits<double>::quiet_NaN())));
}

TEST(KaiserWindowTest, CoefficientsBySize)
{
    struct Case {
        int n;
        double beta;
    };
    const Case cases[] = {{5, 0.0}, {5, 6.0}, {2, 6.0}, {6, 4.3}, {201, 13.0}, {402, 6.53}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " beta " << c.beta);
        TKaiserWindow w;
        w.BuildWindow(c.n, c.beta);
        ASSERT_EQ(w.Count(), c.n);
        // The position e runs from -1 to 1 across the window: for n = 5, h is 2 and e is -1, -0.5,
        // 0, 0.5, 1. A size of 1 would divide by 0 here, so it is tested separately.
        const double h = (c.n - 1) / 2.0;
        double sum = 0.0;
        for (int i = 0; i < c.n; ++i) {
            const double e = (i - h) / h;
            const double ref = std::cyl_bessel_i(0.0, c.beta * std::sqrt(1.0 - e * e)) / std::cyl_bessel_i(0.0, c.beta);
            EXPECT_NEAR(w.GetCoefficient(i), ref, 1e-14) << i;
            // Mirrored coefficients must be equal to the last bit, not just close.
            EXPECT_EQ(w.GetCoefficient(i), w.GetCoefficient(c.n - 1 - i)) << i;
            sum += w.GetCoefficient(i);
        }
        EXPECT_NEAR(w.Sum(), sum, 1e-12 * sum);
        if (c.n % 2 == 1) {
            EXPECT_EQ(w.GetCoefficient(c.n / 2), 1.0);
        }
    }
}

TEST(KaiserWindowTest, BetaZeroAndShortWindowsAreAllOnes)
{
    TKaiserWindow w;
    EXPECT_EQ(w.Count(), 0);
    // An empty window reports a sum of 1 and not 0, so dividing by the sum stays defined.
    EXPECT_EQ(w.Sum(), 1.0);
    w.BuildWindow(5, 0.0);
    EXPECT_EQ(w.Coefficients(), std::vector<double>(5, 1.0));
    EXPECT_EQ(w.Sum(), 5.0);
    w.BuildWindow(1, 6.0);
    EXPECT_EQ(w.Coefficients(), std::vector<double>(1, 1.0));
    EXPECT_EQ(w.Sum(), 1.0);
    w.BuildWindow(0, 6.0);
    EXPECT_EQ(w.Count(), 0);
    EXPECT_EQ(w.Sum(), 1.0);
}

TEST(KaiserWindowTest, RebuildsOnlyWhenSizeOrBetaChange)
{
    TKaiserWindow w;
    w.BuildWindow(9, 6.0);
    const double edge = w.GetCoefficient(0);
    // Within the near-equality tolerance the held window stays as it is.
    w.BuildWindow(9, 6.0 * (1.0 + 1e-13));
    // The exact 6.0 shows that the window was kept, since a rebuild would have stored the slightly
    // larger beta.
    EXPECT_EQ(w.Beta(), 6.0);
    w.BuildWindow(9, 5.0);
    EXPECT_EQ(w.Beta(), 5.0);
    // The edge is 1 / I0(beta), so a smaller beta raises it: about 0.015 for 6 and 0.037 for 5.
    EXPECT_GT(w.GetCoefficient(0), edge);
    w.BuildWindow(11, 5.0);
    EXPECT_EQ(w.Count(), 11);
}

TEST(KaiserWindowTest, BetaIsTakenWithinItsRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double beta;
        double taken;
    };
    // Finite values are clamped to 0..13, but non-finite ones become 0, so infinity gives 0 where
    // 1e300 gives 13.
    const Case cases[] = {{-1.0, 0.0}, {20.0, 13.0}, {1e300, 13.0}, {nan, 0.0}, {inf, 0.0}, {-inf, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beta);
        TKaiserWindow w;
        w.BuildWindow(7, c.beta);
        TKaiserWindow ref;
        ref.BuildWindow(7, c.taken);
        EXPECT_EQ(w.Beta(), c.taken);
        EXPECT_EQ(w.Coefficients(), ref.Coefficients());
        EXPECT_TRUE(std::isfinite(w.Sum()));
    }
}

} // namespace
} // namespace zl
