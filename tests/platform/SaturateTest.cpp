/*
 * Checks conversions to integers and double arithmetic that stop at the limit of the type instead
 * of overflowing.
 */
#include "platform/Saturate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zl {
namespace {

TEST(SaturateTest, ClampsHugeAndNonFiniteValues)
{
    constexpr int32_t maxInt = std::numeric_limits<int32_t>::max();
    constexpr int32_t minInt = std::numeric_limits<int32_t>::min();
    // Truncation goes toward zero on both sides; SaturateRound below takes halves away from zero,
    // so 2.5 gives 3 and -2.5 gives -3.
    EXPECT_EQ(SaturateToInt(1.9), 1);
    EXPECT_EQ(SaturateToInt(-1.9), -1);
    EXPECT_EQ(SaturateToInt(1e300), maxInt);
    EXPECT_EQ(SaturateToInt(-1e300), minInt);
    EXPECT_EQ(SaturateToInt(std::numeric_limits<double>::infinity()), maxInt);
    // NaN lies near neither limit and gives 0.
    EXPECT_EQ(SaturateToInt(std::nan("")), 0);
    EXPECT_EQ(SaturateRound(2.5), 3);
    EXPECT_EQ(SaturateRound(-2.5), -3);
    EXPECT_EQ(SaturateCast<uint16_t>(70000.0), 65535);
    EXPECT_EQ(SaturateCast<uint16_t>(-3.0), 0);
}

TEST(SaturateTest, AConversionAFiniteValueOverflowsGivesTheLargestDoubleOfItsSign)
{
    constexpr double largest = std::numeric_limits<double>::max();
    constexpr double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(SaturateProduct(0.25, 1000.0), 250.0);
    // The true product, 1e309, lies above the largest double, about 1.8e308, and would become
    // infinity; the quotient 1e300 / 1e-9 below reaches the same size.
    EXPECT_EQ(SaturateProduct(1e306, 1000.0), largest);
    EXPECT_EQ(SaturateProduct(-1e306, 1000.0), -largest);
    EXPECT_EQ(SaturateQuotient(1e300, 1e-9), largest);
    EXPECT_EQ(SaturateQuotient(-1e300, 1e-9), -largest);
    EXPECT_EQ(SaturateQuotient(-0.5, 0.25), -2.0);
    // Values that are not finite stay so, for the caller to refuse.
    EXPECT_EQ(SaturateProduct(inf, 1000.0), inf);
    EXPECT_EQ(SaturateQuotient(-inf, 1e-9), -inf);
    EXPECT_TRUE(std::isnan(SaturateProduct(std::nan(""), 1000.0)));
}

} // namespace
} // namespace zl
