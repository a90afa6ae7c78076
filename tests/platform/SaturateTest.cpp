#include "platform/Saturate.h"

#include <gtest/gtest.h>

#include <limits>

namespace zl {
namespace {

TEST(SaturateTest, ClampsHugeAndNonFiniteValues)
{
    constexpr int32_t maxInt = std::numeric_limits<int32_t>::max();
    constexpr int32_t minInt = std::numeric_limits<int32_t>::min();
    EXPECT_EQ(SaturateToInt(1.9), 1);
    EXPECT_EQ(SaturateToInt(-1.9), -1);
    EXPECT_EQ(SaturateToInt(1e300), maxInt);
    EXPECT_EQ(SaturateToInt(-1e300), minInt);
    EXPECT_EQ(SaturateToInt(std::numeric_limits<double>::infinity()), maxInt);
    EXPECT_EQ(SaturateToInt(std::nan("")), 0);
    EXPECT_EQ(SaturateRound(2.5), 3);
    EXPECT_EQ(SaturateRound(-2.5), -3);
    EXPECT_EQ(SaturateCast<uint16_t>(70000.0), 65535);
    EXPECT_EQ(SaturateCast<uint16_t>(-3.0), 0);
}

} // namespace
} // namespace zl
