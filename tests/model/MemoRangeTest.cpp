/*
 * Checks the two ways a memo gets its points: copied from a measured range at construction, or
 * decoded from stored bytes by LoadMemoPoints. The copying tests build a sweep, pick a measurement
 * type and compare the memo with its source. The loading tests start from such a memo and replace
 * its points with packed float records. Points are read back through MemoPoint and
 * GetPointFrequency.
 */
#include "model/MemoRange.h"
#include "platform/ByteCodec.h"
#include "tests/model/SweepRange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zl {
namespace {

using test::SweepRange;

// Distinct values in every receiver field of every point.
void FillPoints(TRange& range)
{
    // The real part identifies the point and the imaginary part the field, so a value taken from
    // the wrong place shows up in the comparison: point 7's RefValue is (7, 5).
    for (int i = 0; i < range.PointCount(); ++i) {
        TFPoint* p = range.Point(i);
        p->SParam = {TComplex(i, 1), TComplex(i, 2)};
        p->AbsValue = {TComplex(i, 3), TComplex(i, 4)};
        p->RefValue = TComplex(i, 5);
        p->PowerLevel = -i;
    }
}

TEST(MemoRangeTest, StoresTheValueOfItsMeasurementType)
{
    FOwned<TRange> source = SweepRange(kSweepLin, 100, 200, 11);
    FillPoints(*source);
    struct Case {
        int type;
        double imag; // the field's mark; -1 for the power level
    };
    // Types 0 and 1 select the two SParam entries, 2 and 3 the two AbsValue entries, 4 the power
    // level and 6 the reference.
    const Case cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, -1}, {6, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        FOwned<TMemoRange> memo = CreateOwned<TMemoRange>(nullptr, c.type, *source);
        ASSERT_EQ(memo->PointCount(), 11);
        EXPECT_EQ(memo->Params().MaxFrequency, 200.0);
        for (int i = 0; i < 11; ++i) {
            const TMemoPoint* p = memo->MemoPoint(i);
            // The memo keeps the stimulus in single precision, so the double from the source is
            // narrowed before an exact comparison.
            EXPECT_EQ(p->Stimulus, static_cast<float>(source->Point(i)->Frequency));
            EXPECT_EQ(memo->GetPointFrequency(i), static_cast<float>(source->Point(i)->Frequency));
            EXPECT_EQ(p->Value, c.imag < 0 ? TComplex(-i, 0) : TComplex(i, c.imag)) << i;
        }
    }
    // These types have no field to copy, and the memo must come out empty instead of holding
    // placeholder points.
    for (int type : {5, 7, -1})
        EXPECT_EQ(CreateOwned<TMemoRange>(nullptr, type, *source)->PointCount(), 0) << "type " << type;
}

TEST(MemoRangeTest, APowerSweepStoresPowersAndAnswersItsFixedFrequency)
{
    FOwned<TRange> source = SweepRange(kSweepPow, -20, 0, 5, {}, 433.5);
    FOwned<TMemoRange> memo = CreateOwned<TMemoRange>(nullptr, 0, *source);
    ASSERT_EQ(memo->PointCount(), 5);
    for (int i = 0; i < 5; ++i) {
        // Five points from -20 to 0 are 5 apart, so the last is -20 + 5 * 4 = 0. The stimulus is
        // the power here, and the frequency has to come from the sweep's fixed 433.5.
        EXPECT_EQ(memo->MemoPoint(i)->Stimulus, static_cast<float>(-20 + 5 * i));
        EXPECT_EQ(memo->GetPointFrequency(i), 433.5);
    }
}

TEST(MemoRangeTest, KeepsItsPointsThroughSettingChanges)
{
    FOwned<TRange> source = SweepRange(kSweepLin, 100, 200, 11);
    FOwned<TMemoRange> memo = CreateOwned<TMemoRange>(nullptr, 1, *source);
    memo->SetPoints(3);
    memo->SetStartFrequency(50.0);
    EXPECT_EQ(memo->PointCount(), 11);
    EXPECT_EQ(memo->GetPointFrequency(10), 200.0);
    // With 11 points the valid indices are 0 to 10; one past either end answers 0.
    EXPECT_EQ(memo->GetPointFrequency(11), 0.0);
    EXPECT_EQ(memo->GetPointFrequency(-1), 0.0);
}

// Packs each record as three consecutive floats, 12 bytes in all: stimulus, magnitude in decibels,
// phase in radians.
std::vector<uint8_t> Records(std::initializer_list<std::array<float, 3>> records)
{
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    for (const auto& r : records)
        for (float v : r)
            w.F32(v);
    return bytes;
}

TEST(MemoRangeTest, LoadsStoredRecords)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::array<float, 3> record;
        float stimulus;
        TComplex value;
    };
    // The magnitude converts as 10^(dB/20): -20 gives 0.1, and a phase of pi turns it into -0.1.
    // 3e38 is itself finite, but its power of ten overflows, so the value becomes 0. A bad
    // stimulus becomes 0 without disturbing the value.
    const Case cases[] = {
        {{100.0f, 0.0f, 0.0f}, 100.0f, 1.0},
        {{100.0f, -20.0f, 3.14159265f}, 100.0f, -0.1},
        {{-12.5f, 6.0205999f, 1.5707963f}, -12.5f, TComplex(0, 2)},
        // a magnitude of 0 is stored as minus infinity
        {{100.0f, -inf, 0.0f}, 100.0f, 0.0},
        // nothing that is not a finite number gets in
        {{100.0f, nan, 0.0f}, 100.0f, 0.0},
        {{100.0f, 0.0f, inf}, 100.0f, 0.0},
        {{100.0f, 3e38f, 0.0f}, 100.0f, 0.0},
        {{nan, 0.0f, 0.0f}, 0.0f, 1.0},
        {{-inf, 0.0f, 0.0f}, 0.0f, 1.0},
    };
    FOwned<TRange> source = SweepRange(kSweepLin, 100, 200, 11);
    FOwned<TMemoRange> memo = CreateOwned<TMemoRange>(nullptr, 0, *source);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.record[0] << " " << c.record[1] << " " << c.record[2]);
        memo->LoadMemoPoints(Records({c.record}));
        ASSERT_EQ(memo->PointCount(), 1);
        EXPECT_EQ(memo->MemoPoint(0)->Stimulus, c.stimulus);
        EXPECT_NEAR(memo->MemoPoint(0)->Value.real(), c.value.real(), 1e-6);
        EXPECT_NEAR(memo->MemoPoint(0)->Value.imag(), c.value.imag(), 1e-6);
    }
}

TEST(MemoRangeTest, LoadingReplacesThePointsAndIgnoresAPartialRecord)
{
    FOwned<TRange> source = SweepRange(kSweepLin, 100, 200, 11);
    FOwned<TMemoRange> memo = CreateOwned<TMemoRange>(nullptr, 0, *source);
    std::vector<uint8_t> bytes = Records({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    // Makes 36 + 11 = 47 bytes, one short of a fourth record, so only three points may load.
    bytes.resize(bytes.size() + 11, 0x7F);
    memo->LoadMemoPoints(bytes);
    ASSERT_EQ(memo->PointCount(), 3);
    EXPECT_EQ(memo->GetPointFrequency(2), 3.0);
    // Less than one record still clears the three earlier points.
    memo->LoadMemoPoints(std::vector<uint8_t>(11, 0));
    EXPECT_EQ(memo->PointCount(), 0);
    memo->LoadMemoPoints({});
    EXPECT_EQ(memo->PointCount(), 0);
}

} // namespace
} // namespace zl
