/*
 * Checks the sorted table of fractions N/D and the index that finds fractions by the frequency
 * they contribute. The table is compared with a plain sort-and-deduplicate reference, and the
 * index is walked bucket by bucket against the table. An index is built from a finished table and
 * one frequency, so the table has to come first. The large start-up pair is built once per process
 * and shared, and tests that change a table or an index use their own.
 */
#include "acquisition/AddressBase.h"
#include "acquisition/MultiplierBase.h"
#include "tests/acquisition/StartupTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zl {
namespace {

// The table as first described: every N/D per denominator, sorted by value,
// equal values dropped.
std::vector<double> ReferenceRatios(double minDen, double maxDen, double upper, double lower)
{
    // With denominators 50 to 50 and limits 0.9 and 0.1, n runs from 45 down to 5 and gives 41
    // ratios.
    std::vector<double> all;
    for (double d = std::floor(minDen); d <= std::floor(maxDen); d += 1) {
        const double lowest = std::ceil(d * lower);
        for (double n = std::floor(d * upper); n >= lowest; n -= 1) {
            const double r = n / d;
            // The product d * upper is rounded, so its floor may be one too high. The quotient
            // decides, and the same holds for the lower limit.
            if (r > upper)
                continue;
            if (r < lower)
                break;
            all.push_back(r);
        }
    }
    std::sort(all.begin(), all.end());
    // Exact comparison is enough to drop duplicates: equal fractions such as 15/30 and 30/60
    // divide to the same double.
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

TEST(MultiplierBaseTest, StartupTableHasEveryValueOnceInOrder)
{
    const TMultiplierBase& table = test::StartupTables().Multipliers;
    ASSERT_TRUE(table.Built());
    EXPECT_EQ(table.Count(), 1845501);
    // Both limits are hit exactly, for example by 682/3100 and 2418/3100.
    EXPECT_EQ(table.Ratio(0), 0.22);
    EXPECT_EQ(table.Ratio(table.Count() - 1), 0.78);
    for (int i = 0; i < table.Count(); ++i) {
        const CMult& m = table[i];
        ASSERT_GE(m.Denominator, 3095) << i;
        ASSERT_LE(m.Denominator, 4095) << i;
        if (i > 0) {
            // Strictly rising values prove the order and the absence of duplicates in one check.
            ASSERT_LT(table.Ratio(i - 1), table.Ratio(i)) << i;
        }
    }
    // Compact: four bytes a fraction.
    EXPECT_LE(table.MemoryBytes(), 4u * 1845501u + 64u);
}

TEST(MultiplierBaseTest, MatchesTheSortedListForOtherArguments)
{
    struct Case {
        double minDen, maxDen, upper, lower;
    } cases[] = {
        {30, 60, 0.78, 0.22},  {1, 40, 1.0, 0.0},    {97, 131, 0.5, 0.25}, {200.7, 240.2, 0.61, 0.33},
        {50, 50, 0.9, 0.1},    {2000, 2100, 0.3, 0.29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minDen << ".." << c.maxDen << " [" << c.lower << ", " << c.upper << "]");
        TMultiplierBase table;
        table.BuildMultiplierTable(c.minDen, c.maxDen, c.upper, c.lower);
        const std::vector<double> expected = ReferenceRatios(c.minDen, c.maxDen, c.upper, c.lower);
        ASSERT_TRUE(table.Built());
        ASSERT_EQ(table.Count(), static_cast<int>(expected.size()));
        for (int i = 0; i < table.Count(); ++i) {
            ASSERT_EQ(table.Ratio(i), expected[static_cast<size_t>(i)]) << i;
            ASSERT_GE(table[i].Denominator, std::floor(c.minDen));
            ASSERT_LE(table[i].Denominator, std::floor(c.maxDen));
        }
        EXPECT_EQ(table.MinDenominator(), std::floor(c.minDen));
        EXPECT_EQ(table.UpperRatio(), c.upper);
    }
}

TEST(MultiplierBaseTest, SameArgumentsKeepTheTableAndBadOnesLeaveItUnbuilt)
{
    TMultiplierBase table;
    EXPECT_FALSE(table.Built());
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.UpperRatio(), 1.0);
    EXPECT_EQ(table.LowerRatio(), 0.0);

    table.BuildMultiplierTable(300, 400, 0.78, 0.22);
    const CMult* entries = table.CMults().data();
    table.BuildMultiplierTable(300, 400, 0.78, 0.22);
    // An unchanged buffer address is the sign that the second call with equal arguments kept the
    // table.
    EXPECT_EQ(table.CMults().data(), entries);

    // A NaN argument also discards the table that was there before, instead of leaving the old one
    // in use.
    table.BuildMultiplierTable(300, std::numeric_limits<double>::quiet_NaN(), 0.78, 0.22);
    EXPECT_FALSE(table.Built());
    EXPECT_EQ(table.Count(), 0);

    // No denominator in range: built and empty.
    table.BuildMultiplierTable(400, 300, 0.78, 0.22);
    EXPECT_TRUE(table.Built());
    EXPECT_EQ(table.Count(), 0);
}

class AddressBaseTest : public testing::Test {
protected:
    const TMultiplierBase& fractions = test::StartupTables().Multipliers;
};

// Every fraction is found in the bucket of its contribution, and walking a
// bucket down from its last index visits exactly that bucket's fractions.
void ExpectBucketWalk(const TMultiplierBase& fractions, const TAddressBase& index)
{
    const double f = index.Frequency();
    int visited = 0;
    int largest = 0;
    for (int64_t b = 0; b < index.BucketCount(); ++b) {
        const CAdr bucket = index.Bucket(b);
        if (bucket.Count == 0) {
            ASSERT_EQ(bucket.LastIndex, -1);
            continue;
        }
        largest = std::max(largest, bucket.Count);
        for (int e = bucket.LastIndex; e > bucket.LastIndex - bucket.Count; --e) {
            ASSERT_EQ(static_cast<int64_t>(f * fractions.Ratio(e) / index.Step()), b) << e;
            ++visited;
        }
    }
    // A fraction belongs to one bucket only and each walk stays in its own, so a matching total
    // means that every fraction was visited exactly once.
    EXPECT_EQ(visited, fractions.Count());
    // Bounds the work of a lookup, which may have to try a whole bucket.
    EXPECT_LE(largest, 10);
}

TEST_F(AddressBaseTest, StartupIndexAtTenMegahertz)
{
    const TAddressBase& index = test::StartupTables().Addresses;
    ASSERT_TRUE(index.Built());
    EXPECT_EQ(index.Frequency(), 10e6);
    // The step is twice the mean spacing of the contributions: the ratio span 0.78 - 0.22 = 0.56
    // at 10 MHz over 1845500 gaps gives about 6.07 Hz. A bucket within the span thus holds two
    // fractions on average.
    EXPECT_NEAR(index.Step(), 2 * 0.56 * 10e6 / 1845500, 1e-9);
    EXPECT_NEAR(index.LowestFrequency(), 2.2e6, 1e-6);
    EXPECT_NEAR(index.HighestFrequency(), 7.8e6, 1e-6);
    EXPECT_NEAR(static_cast<double>(index.BucketCount()), 10e6 / index.Step(), 2);
    ExpectBucketWalk(fractions, index);

    // Buckets are counted from a contribution of 0 Hz, not from the lowest one. The first filled
    // bucket is therefore near 2.2e6 / 6.07, about 362500, and those below it are empty.
    const int64_t first = static_cast<int64_t>(index.LowestFrequency() / index.Step());
    const int64_t last = static_cast<int64_t>(index.HighestFrequency() / index.Step());
    // Numbers outside the index, negative or huge, have to read as empty buckets just like the
    // unfilled ones inside it.
    for (int64_t b : {int64_t{0}, first - 1, last + 1, index.BucketCount() - 1, int64_t{-1}, index.BucketCount(),
                      std::numeric_limits<int64_t>::max()}) {
        SCOPED_TRACE(b);
        EXPECT_EQ(index.Bucket(b).Count, 0);
        EXPECT_EQ(index.Bucket(b).LastIndex, -1);
    }
    EXPECT_GT(index.Bucket(first).Count, 0);
    EXPECT_GT(index.Bucket(last).Count, 0);
}

TEST_F(AddressBaseTest, RebuiltForANewFrequency)
{
    TAddressBase index;
    index.BuildAddressTable(&fractions, 10e6);
    // A change of only 100 Hz still counts as a new frequency and must replace the index on the
    // same object.
    index.BuildAddressTable(&fractions, 10.0001e6);
    EXPECT_EQ(index.Frequency(), 10.0001e6);
    ExpectBucketWalk(fractions, index);
}

TEST_F(AddressBaseTest, WaitsForItsFractionTable)
{
    TMultiplierBase later;
    TAddressBase index;
    // An unbuilt table leaves the index unbuilt but usable: lookups find nothing, and the same
    // call succeeds once the table exists.
    index.BuildAddressTable(&later, 10e6);
    EXPECT_FALSE(index.Built());
    EXPECT_EQ(index.BucketCount(), 0);
    EXPECT_EQ(index.Bucket(0).LastIndex, -1);

    later.BuildMultiplierTable(300, 400, 0.78, 0.22);
    index.BuildAddressTable(&later, 10e6);
    EXPECT_TRUE(index.Built());
    ExpectBucketWalk(later, index);

    for (double bad : {0.0, -1e6, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        // The first of these calls meets a working index and must drop it, since keeping it would
        // answer for the wrong frequency.
        index.BuildAddressTable(&later, bad);
        EXPECT_FALSE(index.Built()) << bad;
        EXPECT_EQ(index.BucketCount(), 0);
    }
}

} // namespace
} // namespace zl
