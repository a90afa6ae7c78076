/*
 * Checks the longest time a sweep can show, its conversion to display units and back, and the
 * limits taken from a channel's range. The limit is the number of steps divided by the span in Hz,
 * and the minimum is its negative.
 */
#include "tests/model/SweepRange.h"
#include "traces/TimeLimits.h"

#include <gtest/gtest.h>

#include <limits>

namespace zl {
namespace {

// Metres per second, so time times this is a distance in metres.
constexpr double kLight = 299792458.0;

TEST(TimeDomainLimitTest, ByPointsAndSpan)
{
    struct Case {
        int points;
        double span;
        double limit;
    };
    // 201 points over 100 MHz give 200 / 100e6 = 2e-6 s. A span of zero or NaN gives the fixed 1e5
    // instead of a division, and fewer than two points give 0.
    const Case cases[] = {
        {201, 100.0, 2e-6}, {201, 0.0, 1e5}, {10001, 1299.7, 10000 / 1299.7e6}, {2, 1.0, 1e-6},
        {1, 100.0, 0.0}, {0, 100.0, 0.0}, {201, std::numeric_limits<double>::quiet_NaN(), 1e5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TimeDomainLimit(c.points, c.span), c.limit) << c.points << " points over " << c.span;
}

TEST(TimeDisplayTest, SecondsToEachUnitAndBack)
{
    struct Case {
        int metricSystem;
        double velocityFactor;
        double seconds;
        double shown;
    };
    // Unit 0 is nanoseconds, 1 metres and 2 feet: 2 us at factor 0.66 is about 395.7 m or 1298 ft.
    // Factors are held between 0.001 and 1 in both directions.
    const Case cases[] = {
        {0, 1.0, 2e-6, 2000.0},
        {1, 0.66, 2e-6, 2e-6 * kLight * 0.66},
        {2, 0.66, 2e-6, 2e-6 * kLight * 0.66 / 0.3048},
        {1, 0.66, 1.0 / (kLight * 0.66), 1.0},
        // the velocity factor as its setter keeps it
        {1, 0.0, 1e-9, 1e-9 * kLight * 0.001},
        {1, 5.0, 1e-9, 1e-9 * kLight},
        // an unknown unit shows nanoseconds
        {7, 1.0, 1e-9, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.metricSystem << " factor " << c.velocityFactor);
        EXPECT_DOUBLE_EQ(TimeToDisplay(c.seconds, c.metricSystem, c.velocityFactor), c.shown);
        EXPECT_DOUBLE_EQ(TimeFromDisplay(c.shown, c.metricSystem, c.velocityFactor), c.seconds);
    }
}

TEST(TimeLimitsTest, FromTheChannelsSweep)
{
    FOwned<TRange> range = test::SweepRange(kSweepLin, 100, 200, 201);
    EXPECT_DOUBLE_EQ(GetTimeMax(*range), 2e-6);
    EXPECT_DOUBLE_EQ(GetTimeMin(*range), -2e-6);
    EXPECT_DOUBLE_EQ(GetTimeMaxDisplay(*range, 0, 1.0), 2000.0);
    EXPECT_DOUBLE_EQ(GetTimeMaxDisplay(*range, 1, 0.66), 2e-6 * kLight * 0.66);
    EXPECT_DOUBLE_EQ(GetTimeMinDisplay(*range, 2, 0.66), -2e-6 * kLight * 0.66 / 0.3048);

    FOwned<TRange> zeroSpan = test::SweepRange(kSweepLin, 100, 100, 201);
    EXPECT_EQ(GetTimeMax(*zeroSpan), 1e5);
    EXPECT_EQ(GetTimeMin(*zeroSpan), -1e5);
}

} // namespace
} // namespace zl
