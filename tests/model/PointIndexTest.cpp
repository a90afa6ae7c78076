/*
 * Checks the lookup from a frequency or power to the index k of the interval between points k and
 * k + 1. Values outside the sweep go to the first or last interval, so the highest index is the
 * point count minus 2. Fixed cases come first, then a scan that compares the result with the
 * points themselves, and finally a sweep type for which the lookup gives -1.
 */
#include "model/PointIndex.h"
#include "tests/model/SweepRange.h"

#include <gtest/gtest.h>

#include <limits>

namespace zl {
namespace {

using test::SweepRange;

TEST(FindPointIndexTest, KnownIntervals)
{
    // Points 0 to 10 cover 100 to 200 and points 11 to 21 cover 300 to 400, in steps of 10. So 315
    // gives 11 + 1 = 12, and 250, in the gap, gives 11, the start of the second segment.
    const TSegments twoSegments = {{100, 200, 11}, {300, 400, 11}};
    struct Case {
        const char* name;
        uint8_t mode;
        double start;
        double stop;
        int points;
        TSegments segments;
        double x;
        int index;
    };
    // The linear points are 10 apart: 155 lies in interval 5, while 200, itself point 10, belongs
    // to the last interval, 9. The log points are 1, 10, 100 and 1000, so 100 gives 2 and 99 gives
    // 1.
    const Case cases[] = {
        {"linear middle", kSweepLin, 100, 200, 11, {}, 150, 5},
        {"linear inside", kSweepLin, 100, 200, 11, {}, 155, 5},
        {"linear last point", kSweepLin, 100, 200, 11, {}, 200, 9},
        {"linear above", kSweepLin, 100, 200, 11, {}, 250, 9},
        {"linear below", kSweepLin, 100, 200, 11, {}, 50, 0},
        {"two points inside", kSweepLin, 100, 200, 2, {}, 150, 0},
        {"two points above", kSweepLin, 100, 200, 2, {}, 250, 0},
        {"zero span", kSweepLin, 100, 100, 11, {}, 100, 0},
        {"log point", kSweepLog, 1, 1000, 4, {}, 100, 2},
        {"log inside", kSweepLog, 1, 1000, 4, {}, 99, 1},
        {"power point", kSweepPow, -20, 0, 5, {}, -10, 2},
        {"power above", kSweepPow, -20, 0, 5, {}, 3, 3},
        {"power below", kSweepPow, -20, 0, 5, {}, -30, 0},
        {"segment gap", kSweepSegm, 0, 0, 0, twoSegments, 250, 11},
        {"segment first stop", kSweepSegm, 0, 0, 0, twoSegments, 200, 10},
        {"segment last stop", kSweepSegm, 0, 0, 0, twoSegments, 400, 20},
        {"segment second", kSweepSegm, 0, 0, 0, twoSegments, 315, 12},
        {"segment below", kSweepSegm, 0, 0, 0, twoSegments, 50, 0},
        {"not a number", kSweepLin, 100, 200, 11, {}, std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FOwned<TRange> range = SweepRange(c.mode, c.start, c.stop, c.points, c.segments);
        EXPECT_EQ(FindPointIndex(*range, c.x), c.index);
    }
}

TEST(FindPointIndexTest, TheIntervalHoldsTheValueInEverySweepType)
{
    struct Case {
        uint8_t mode;
        double start;
        double stop;
        int points;
    };
    const Case cases[] = {{kSweepLin, 0.3, 1300, 201}, {kSweepLog, 0.3, 1300, 57}, {kSweepPow, -55, 3, 30},
        {kSweepCalGrid, 0.3, 1300, 401}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sweep type " << int(c.mode));
        FOwned<TRange> range = SweepRange(c.mode, c.start, c.stop, c.points);
        auto value = [&](int i) {
            // A power sweep is searched by power, the others by frequency.
            return c.mode == kSweepPow ? range->BasePoint(i)->Power : range->BasePoint(i)->Frequency;
        };
        const int last = range->PointCount() - 1;
        for (int step = 0; step <= 1000; ++step) {
            const double x = value(0) + (value(last) - value(0)) * step / 1000.0;
            const int k = FindPointIndex(*range, x);
            // These two stop the test on failure, because k is used as a point index right after.
            ASSERT_GE(k, 0);
            ASSERT_LE(k, last - 1);
            EXPECT_LE(value(k), x) << x;
            // The last interval includes its upper end: at step 1000 x is the last point itself,
            // and a strict comparison would fail.
            if (k < last - 1) {
                EXPECT_LT(x, value(k + 1)) << x;
            }
        }
    }
}

TEST(FindPointIndexTest, SweepTypeWithoutEstimate)
{
    FOwned<TRange> range = SweepRange(2, 100, 200, 11);
    EXPECT_EQ(FindPointIndex(*range, 150), -1);
    // A value below the first point gives 0 even for this sweep type.
    EXPECT_EQ(FindPointIndex(*range, 50), 0);
}

} // namespace
} // namespace zl
