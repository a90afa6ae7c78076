/*
 * Covers how a calibration range copies the points of a source range and works out error and
 * normalization terms at any frequency. The tests store terms in single points, then ask
 * CalTermsAt or NormTermsAt for values at a point, between points, beyond the ends, in a gap
 * between segments, and with one point or none. Terms that were not set, or whose index is not
 * valid, come back as zero.
 */
#include "model/CalRange.h"
#include "tests/model/SweepRange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zl {
namespace {

using test::SweepRange;

// The imaginary unit: magnitude 1, phase 90 degrees.
const TComplex j(0.0, 1.0);

void ExpectNear(const TComplex& a, const TComplex& b, const char* what)
{
    EXPECT_NEAR(a.real(), b.real(), 1e-12) << what;
    EXPECT_NEAR(a.imag(), b.imag(), 1e-12) << what;
}

TEST(CalPointTest, FreshTermsAreZeroAndSettersStoreOneIndex)
{
    FOwned<TRange> source = SweepRange(kSweepLin, 100, 200, 11);
    FOwned<TCalRange> cal = CreateOwned<TCalRange>(nullptr, *source);
    TCalPoint* p = cal->CalPoint(3);
    ASSERT_NE(p, nullptr);
    // Eleven points from 100 to 200 lie 10 apart, so index 3 is at 130.
    EXPECT_EQ(p->Frequency, 130.0);
    EXPECT_EQ(p->Power, 0.0);
    EXPECT_EQ(p->IFBW, 0);
    for (const auto* terms : {&p->ReflectionTracking, &p->Directivity, &p->SourceMatch, &p->TransmissionTracking,
             &p->AbsNormA, &p->AbsNormB})
        EXPECT_EQ(*terms, (std::array<TComplex, 2>{}));
    EXPECT_EQ(p->AbsNormR, TComplex());

    p->SetDirectivity(1, j);
    // The arrays have two entries; indices 2 and -1 must be ignored and leave both entries as they
    // were.
    p->SetDirectivity(2, 5.0);
    p->SetDirectivity(-1, 5.0);
    EXPECT_EQ(p->Directivity[0], TComplex());
    EXPECT_EQ(p->Directivity[1], j);
}

struct CalRangeTest : testing::Test {
    FOwned<TRange> source = SweepRange(kSweepLin, 100, 200, 11);
    FOwned<TCalRange> cal = CreateOwned<TCalRange>(nullptr, *source);
};

TEST_F(CalRangeTest, OnePointPerSourcePointAndNoRebuild)
{
    ASSERT_EQ(cal->PointCount(), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(cal->CalPoint(i)->Frequency, source->Point(i)->Frequency);
    // Point() answers null although CalPoint(0) exists, so code that works on calibration points
    // has to use CalPoint().
    EXPECT_EQ(cal->Point(0), nullptr);
    EXPECT_EQ(cal->Params().MinFrequency, 100.0);
    // A settings change keeps the terms' points.
    cal->SetPoints(5);
    EXPECT_EQ(cal->PointCount(), 11);
    EXPECT_EQ(cal->CalPoint(10)->Frequency, 200.0);
}

TEST_F(CalRangeTest, TermsInterpolateInMagnitudeAndPhase)
{
    // Reflection tracking 1 at 140 MHz and j at 150 MHz; transmission tracking
    // 1, 2 at the two ends of the sweep, 1 and 1.1 on its first interval.
    cal->CalPoint(4)->SetReflectionTracking(0, 1.0);
    cal->CalPoint(5)->SetReflectionTracking(0, j);
    cal->CalPoint(4)->SetDirectivity(0, 0.5);
    cal->CalPoint(5)->SetDirectivity(0, 0.5);
    cal->CalPoint(0)->SetTransmissionTracking(1, 1.0);
    cal->CalPoint(1)->SetTransmissionTracking(1, 1.1);
    // The last interval rises from 1 to 2 over 10 MHz, so 250 MHz, 50 above its end, gives 2 + 5 =
    // 7. The first rises by 0.1 over 10 MHz, so 50 MHz gives 1 - 0.5 = 0.5.
    cal->CalPoint(9)->SetTransmissionTracking(1, 1.0);
    cal->CalPoint(10)->SetTransmissionTracking(1, 2.0);

    const TCalTerms half = cal->CalTermsAt(0, 1, 145.0);
    // Halfway between 1 and j the magnitude stays 1 and the phase is 45 degrees. Averaging real
    // and imaginary parts would give a magnitude of about 0.707.
    EXPECT_NEAR(std::abs(half.ReflectionTracking), 1.0, 1e-12);
    EXPECT_NEAR(std::arg(half.ReflectionTracking), std::numbers::pi / 4, 1e-12);
    ExpectNear(half.Directivity, 0.5, "directivity");
    ExpectNear(half.Isolation, 0.0, "isolation");

    ExpectNear(cal->CalTermsAt(0, 1, 150.0).ReflectionTracking, j, "at a point");
    // Beyond the points, from the end intervals.
    ExpectNear(cal->CalTermsAt(0, 1, 250.0).TransmissionTracking, 7.0, "above");
    ExpectNear(cal->CalTermsAt(0, 1, 50.0).TransmissionTracking, 0.5, "below");
}

TEST_F(CalRangeTest, NegativeOrUnknownIndicesLeaveTheirTermsZero)
{
    // Equal values in all points keep interpolation out of the result, so only the choice of index
    // matters.
    for (int i = 0; i < 11; ++i) {
        TCalPoint* p = cal->CalPoint(i);
        p->SetReflectionTracking(0, 1.0);
        p->SetDirectivity(0, 1.0);
        p->SetSourceMatch(0, 1.0);
        p->SetTransmissionTracking(1, 2.0);
        p->SetAbsNormA(0, 3.0);
        p->SetAbsNormB(1, 4.0);
        p->SetAbsNormR(5.0);
    }
    // The first index selects the reflection terms, the second the transmission terms; -1 leaves
    // its group at zero.
    const TCalTerms onlyTransmission = cal->CalTermsAt(-1, 1, 120.0);
    EXPECT_EQ(onlyTransmission.ReflectionTracking, TComplex());
    EXPECT_EQ(onlyTransmission.Directivity, TComplex());
    EXPECT_EQ(onlyTransmission.SourceMatch, TComplex());
    ExpectNear(onlyTransmission.TransmissionTracking, 2.0, "transmission");
    const TCalTerms outside = cal->CalTermsAt(2, -1, 120.0);
    EXPECT_EQ(outside.ReflectionTracking, TComplex());
    EXPECT_EQ(outside.TransmissionTracking, TComplex());

    // The third index is 2 and R is still found: a point holds a single AbsNormR, so a valid index
    // only switches it on and -1 leaves it out.
    const TNormTerms all = cal->NormTermsAt(0, 1, 2, 120.0);
    ExpectNear(all.A, 3.0, "A");
    ExpectNear(all.B, 4.0, "B");
    ExpectNear(all.R, 5.0, "R");
    const TNormTerms none = cal->NormTermsAt(-1, 5, -1, 120.0);
    EXPECT_EQ(none.A, TComplex());
    EXPECT_EQ(none.B, TComplex());
    EXPECT_EQ(none.R, TComplex());
}

TEST(CalRangePowerSweepTest, EveryFrequencyGetsTheFirstPointsTerms)
{
    FOwned<TRange> source = SweepRange(kSweepPow, -20, 0, 5);
    FOwned<TCalRange> cal = CreateOwned<TCalRange>(nullptr, *source);
    cal->CalPoint(0)->SetSourceMatch(1, TComplex(0.1, 0.2));
    // A different value in the second point would show up if the terms were interpolated or taken
    // from there.
    cal->CalPoint(1)->SetSourceMatch(1, TComplex(0.9, 0.9));
    for (double f : {0.3, 100.0, 1300.0})
        ExpectNear(cal->CalTermsAt(1, -1, f).SourceMatch, TComplex(0.1, 0.2), "source match");
}

TEST(CalRangeSegmentsTest, AGapBetweenSegmentsUsesTheNextSegment)
{
    FOwned<TRange> source = SweepRange(kSweepSegm, 0, 0, 0, {{100, 200, 11}, {300, 400, 11}});
    FOwned<TCalRange> cal = CreateOwned<TCalRange>(nullptr, *source);
    // Eleven points per segment, so the second segment begins at index 11.
    ASSERT_EQ(cal->PointCount(), 22);
    // Must not count at 250 MHz: interpolating across the gap from 1 to 2 would give 1.5. The
    // second segment's first interval grows by 1 per 10 MHz, and five steps back from 2 is -3.
    cal->CalPoint(10)->SetReflectionTracking(0, 1.0); // 200 MHz
    cal->CalPoint(11)->SetReflectionTracking(0, 2.0); // 300 MHz
    cal->CalPoint(12)->SetReflectionTracking(0, 3.0); // 310 MHz
    // 250 MHz lies 5 steps before the second segment's first interval.
    ExpectNear(cal->CalTermsAt(0, -1, 250.0).ReflectionTracking, -3.0, "in the gap");
}

TEST(CalRangeSizeTest, EmptyAndSinglePointRangesAreSafe)
{
    FOwned<TRange> source = SweepRange(kSweepLin, 100, 200, 11);
    FOwned<TCalRange> cal = CreateOwned<TCalRange>(nullptr, *source);
    // With no points left, lookups must return zero terms and not touch a neighbour.
    cal->Clear();
    const TCalTerms none = cal->CalTermsAt(0, 1, 150.0);
    EXPECT_EQ(none.ReflectionTracking, TComplex());
    EXPECT_EQ(none.TransmissionTracking, TComplex());
    EXPECT_EQ(cal->NormTermsAt(0, 0, 0, 150.0).R, TComplex());

    // A lone point has no interval to interpolate in, so its terms hold below, at and above its
    // frequency.
    TCalPoint* only = TFObject::Create<TCalPoint>(cal.get(), 120.0);
    only->SetReflectionTracking(0, j);
    only->SetAbsNormR(2.0);
    for (double f : {50.0, 120.0, 300.0}) {
        ExpectNear(cal->CalTermsAt(0, 1, f).ReflectionTracking, j, "one point");
        ExpectNear(cal->NormTermsAt(0, 0, 0, f).R, 2.0, "one point");
    }
}

} // namespace
} // namespace zl
