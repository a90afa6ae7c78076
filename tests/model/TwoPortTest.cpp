/*
 * Checks the conversions between S and T parameters and the two-by-two complex arithmetic behind
 * them, by round trips, identities and one cascade worked by hand.
 */
#include "model/TwoPort.h"

#include <gtest/gtest.h>

namespace zl {
namespace {

// The comparison is strict, so tol must be above zero even for exact equality, and a NaN fails.
void ExpectNear(const TwoPortMatrix& a, const TwoPortMatrix& b, double tol)
{
    EXPECT_LT(std::abs(a.p11 - b.p11), tol);
    EXPECT_LT(std::abs(a.p12 - b.p12), tol);
    EXPECT_LT(std::abs(a.p21 - b.p21), tol);
    EXPECT_LT(std::abs(a.p22 - b.p22), tol);
}

// All four elements differ, so a swapped pair cannot pass unnoticed.
const TwoPortMatrix kS{{0.1, -0.2}, {0.7, 0.1}, {0.6, -0.3}, {-0.25, 0.05}};

TEST(TwoPortTest, ConversionsAreEachOthersInverse)
{
    TwoPortMatrix t, back;
    SToTParams(kS, t);
    TToSParams(t, back);
    ExpectNear(back, kS, 1e-14);
}

TEST(TwoPortTest, ProductInverseAndDifference)
{
    TwoPortMatrix inv, product, diff;
    InvertTwoPort(kS, inv);
    MulTwoPort(kS, inv, product);
    ExpectNear(product, TwoPortMatrix{1.0, 0.0, 0.0, 1.0}, 1e-14);
    SubTwoPort(kS, kS, diff);
    ExpectNear(diff, TwoPortMatrix{}, 0.0 + 1e-300);
    // Cascading two thru lines of 90 degrees each gives a 180-degree thru.
    TwoPortMatrix thru{0.0, {0.0, -1.0}, {0.0, -1.0}, 0.0}, t, tt, s;
    SToTParams(thru, t);
    // T matrices multiply along a cascade, S matrices do not. Here (-j) times (-j) gives the
    // expected -1.
    MulTwoPort(t, t, tt);
    TToSParams(tt, s);
    ExpectNear(s, TwoPortMatrix{0.0, -1.0, -1.0, 0.0}, 1e-14);
}

TEST(TwoPortTest, ZeroDivisorsAreReplaced)
{
    TwoPortMatrix s{0.5, 0.0, 0.0, 0.5}, t;
    SToTParams(s, t);
    EXPECT_DOUBLE_EQ(t.p11.real(), 1e9);
    EXPECT_TRUE(std::isfinite(t.p22.real()));
    TwoPortMatrix singular{1.0, 1.0, 1.0, 1.0}, inv;
    InvertTwoPort(singular, inv);
    // The determinant is 1 - 1 = 0; with 1e-9 in its place, 1 / 1e-9 gives 1e9.
    EXPECT_DOUBLE_EQ(inv.p11.real(), 1e9);
}

} // namespace
} // namespace zl
