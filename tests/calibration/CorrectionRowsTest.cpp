/*
 * Checks that correcting a reading through precomputed rows of error terms gives the same result
 * as interpolating the terms at the reading's frequency. Random but repeatable terms are put into
 * the factory and user sets, then each point of a sweep is corrected twice, once with the sweep
 * and index given and once with the frequency alone. The first test varies the sweep type, the
 * second changes the sweep and the terms between comparisons. The module under test is published
 * through the global CalibratorModule while a fixture exists.
 */
#include "calibration/CalibratorModule.h"
#include "calibration/CorrectionRows.h"

#include "tests/calibration/CalFixture.h"

#include <gtest/gtest.h>

#include <numbers>
#include <random>

namespace zl {
namespace {

struct CorrectionRowsTest : test::CalFixture {
    TCalibratorModule cal;
    // The seed is fixed and each test has its own generator, so a failure repeats on the next run.
    // Adding or moving a draw changes all the values after it.
    std::mt19937 rng{2650};

    // The global must point at this module while the test runs and is reset before the member is
    // destroyed.
    CorrectionRowsTest() { CalibratorModule = &cal; }
    ~CorrectionRowsTest() override { CalibratorModule = nullptr; }

    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
    // The magnitude is at least 0.05, so a value is never 0 by chance; zeros come from GiveTerms
    // alone.
    TComplex Value() { return std::polar(Uniform(0.05, 1.2), Uniform(-std::numbers::pi, std::numbers::pi)); }

    // Seeded terms on every point of `sweep`; some of them exactly 0, which
    // the interpolation blends linearly.
    void GiveTerms(TCalibr& set, const TRange& sweep)
    {
        // The terms object is replaced directly, without ComputeErrorTerms, so both reference
        // flags have to be set by hand.
        set.ErrorTerms = CreateOwned<TCalRange>(nullptr, sweep);
        set.ReferenceOk = {true, true};
        for (int i = 0; i < set.ErrorTerms->PointCount(); ++i) {
            TCalPoint& p = *set.ErrorTerms->CalPoint(i);
            for (int k = 0; k < 2; ++k) {
                p.SetReflectionTracking(k, Value());
                // Points 3, 10, 17 and so on get a directivity of exactly 0, for both ports.
                p.SetDirectivity(k, i % 7 == 3 ? TComplex() : Value() * 0.1);
                p.SetSourceMatch(k, Value() * 0.2);
                p.SetTransmissionTracking(k, Value());
                p.SetAbsNormA(k, Value());
                p.SetAbsNormB(k, Value());
            }
            p.SetAbsNormR(Value());
        }
    }

    // Every correction of every point of `pass`, once through the rows and
    // once interpolated at the frequency alone, for both port orders.
    void ExpectRowsEqualInterpolation(const TRange& pass)
    {
        ASSERT_GT(pass.PointCount(), 1);
        const auto same = [](const TComplex& rows, const TComplex& interpolated) {
            // The limit is relative and amounts to a few units in the last place of a double,
            // leaving room for rounding but not for another way of interpolating.
            EXPECT_LE(std::abs(rows - interpolated), 1e-15 * std::abs(interpolated))
                << rows << " against " << interpolated;
        };
        for (int i = 0; i < pass.PointCount(); ++i) {
            const double f = pass.BasePoint(i)->Frequency;
            // Ports 0 and 1 change places between the two orders; the third entry stays 2.
            const int order[2][3] = {{0, 1, 2}, {1, 0, 2}};
            for (const auto& rx : order) {
                const TComplex m11 = Value(), m21 = Value(), a = Value(), b = Value(), r = Value();
                TComplex s11[2] = {m11, m11}, s21[2] = {m21, m21};
                TComplex ma[2] = {a, a}, mb[2] = {b, b}, mr[2] = {r, r};
                // The first entry names the sweep and the index, which lets a row be found. The
                // second has the frequency alone, for which Find gives no row, so its terms are
                // interpolated.
                const TCorrectionPoint at[2] = {{f, &pass, i}, {f}};
                // The corrections work in place, so each path has its own copies. The user
                // correction takes what the system correction left, and a difference in either
                // shows in the result.
                for (int k = 0; k < 2; ++k) {
                    cal.ApplySystemCorrection(rx[0], s11[k], s21[k], rx[1], at[k]);
                    cal.ApplyUserCorrection(rx[0], s11[k], s21[k], rx[1], at[k]);
                    cal.ApplyReceiverCorrection(rx[0], ma[k], mr[k], rx[2], mb[k], rx[1], at[k]);
                }
                SCOPED_TRACE(testing::Message() << "point " << i << " at " << f << " MHz");
                same(s11[0], s11[1]);
                same(s21[0], s21[1]);
                same(ma[0], ma[1]);
                same(mb[0], mb[1]);
                same(mr[0], mr[1]);
                // Without this check the two paths would also agree if neither did anything.
                EXPECT_NE(s11[1], m11) << "the point was corrected at all";
            }
        }
    }
};

TEST_F(CorrectionRowsTest, RowsGiveThePerPointInterpolationOverEverySweepType)
{
    GiveTerms(*cal.FactoryCalibration, *test::SweepRange(kSweepCalGrid, 0.3, 1300, 432));
    // The ranges keep lo at least 300 below hi, so the user terms always span a real interval,
    // narrower than the factory grid.
    const double lo = Uniform(1, 300), hi = Uniform(600, 1200);
    GiveTerms(*cal.UserCalibration, *Sweep(static_cast<int>(Uniform(30, 400)), lo, hi));

    struct Case {
        const char* what;
        FOwned<TRange> pass;
    };
    // The frequencies jump from 80 to 150 and on to 400 or more, so neighbouring points can lie
    // many calibration points apart.
    const TSegments gaps{{Uniform(0.3, 50), 80, 17, 10000, 0, -10},
                         {150, 150, 1, 10000, 0, -10},
                         {Uniform(400, 500), 1250, 41, 10000, 0, -10}};
    FOwned<TRange> offset = Sweep(301, lo - 50, hi + 50);
    // The rows must match at the base points' frequencies even with a multiplier and an offset set
    // on the sweep.
    offset->SetFOMState(true);
    offset->SetFOMMultiplier(0, 2);
    offset->SetFOMOffset(0, Uniform(-30, 30));
    Case cases[] = {
        {"LIN beyond the calibrated span on both sides", Sweep(static_cast<int>(Uniform(200, 1601)), 0.3, 1300)},
        {"LIN inside", Sweep(static_cast<int>(Uniform(2, 300)), lo + 1, hi - 1)},
        {"LOG", test::SweepRange(kSweepLog, Uniform(0.3, 10), Uniform(900, 1300), 777)},
        {"SEGM with gaps", test::SweepRange(kSweepSegm, 0, 0, 2, gaps)},
        {"POW", test::SweepRange(kSweepPow, -40, 0, 51, {}, Uniform(lo, hi))},
        {"frequency offset", std::move(offset)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRowsEqualInterpolation(*c.pass);
    }
}

TEST_F(CorrectionRowsTest, RowsFollowANewPlanAndNewTermsAndTakeACalibrationPointsOwnTerms)
{
    FOwned<TRange> sweep = Sweep(101, 100, 1100);
    GiveTerms(*cal.UserCalibration, *sweep);
    // This reference is good until GiveTerms puts a new object into the set further down; do not
    // use it after that.
    const TCalRange& terms = *cal.UserCalibration->ErrorTerms;
    // The same points as the calibration: each row is its point's terms, bit for bit.
    for (int i = 0; i < sweep->PointCount(); ++i) {
        const TTermsRow* row =
            TCorrectionRows::Find(TCorrectionRows::User, terms, {sweep->BasePoint(i)->Frequency, sweep.get(), i});
        ASSERT_TRUE(row);
        const TCalPoint& p = *terms.CalPoint(i);
        EXPECT_EQ(row->ReflectionTracking, p.ReflectionTracking);
        EXPECT_EQ(row->Directivity, p.Directivity);
        EXPECT_EQ(row->SourceMatch, p.SourceMatch);
        EXPECT_EQ(row->TransmissionTracking, p.TransmissionTracking);
        EXPECT_EQ(row->AbsNormB, p.AbsNormB);
        EXPECT_EQ(row->AbsNormR, p.AbsNormR);
    }
    // A frequency that is not the point's own is interpolated by the caller.
    EXPECT_FALSE(TCorrectionRows::Find(TCorrectionRows::User, terms, {150.5, sweep.get(), 5}));
    EXPECT_FALSE(TCorrectionRows::Find(TCorrectionRows::User, terms, {100, sweep.get(), 101}));
    EXPECT_FALSE(TCorrectionRows::Find(TCorrectionRows::User, terms, {100}));

    FOwned<TRange> pass = Sweep(201, 50, 1200);
    ExpectRowsEqualInterpolation(*pass);
    // The same sweep object is changed in place, so rows kept from the comparison above must not
    // be used again just because the address is the same.
    pass->SetPoints(333);
    pass->SetStartFrequency(Uniform(1, 200));
    ExpectRowsEqualInterpolation(*pass);
    // Here the sweep stays and the terms are replaced, with another number of points and a
    // narrower span, which must renew the rows too.
    GiveTerms(*cal.UserCalibration, *Sweep(57, 300, 900));
    ExpectRowsEqualInterpolation(*pass);
    cal.UserCalibration->Clear();
    TComplex m11(0.3, 0.1), m21(0.2, 0.2);
    cal.ApplyUserCorrection(0, m11, m21, 1, {pass->BasePoint(3)->Frequency, pass.get(), 3});
    EXPECT_EQ(m11, TComplex(0.3, 0.1)) << "no terms, no correction";
}

} // namespace
} // namespace zl
