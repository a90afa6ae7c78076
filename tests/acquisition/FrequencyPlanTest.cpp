#include "acquisition/FS_ZL2650.h"
#include "tests/acquisition/StartupTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace zl {
namespace {

constexpr double kFcomp = 10e6;
constexpr double kIF = 5.037e6;

class FrequencyPlanTest : public testing::Test {
protected:
    void SetUp() override
    {
        TSynthesizerBase& tables = test::StartupTables();
        planner.Prepare(&tables.Multipliers, &tables.Addresses, kFcomp, 2, kIF);
        ASSERT_TRUE(planner.Prepared());
    }

    // What the registers make, from the registers alone.
    static double Output(const TFS_ZL2650::TRegisters& r, double fcomp = kFcomp)
    {
        const double wb = (r.HighInt + static_cast<double>(r.HighFrac) / r.HighMod) * fcomp;
        const double nb = (r.LowInt + static_cast<double>(r.LowFrac) / r.LowMod) * fcomp;
        return wb - nb;
    }

    TFS_ZL2650 planner;
};

TEST_F(FrequencyPlanTest, LowBandIntFollowsTheBandTarget)
{
    struct Case {
        double f, shift;
        int ni;
    } cases[] = {
        {100e6, 0, 230},    // 2.3 GHz
        {1000e6, 0, 190},   // 2.9 GHz - f
        {1200e6, 0, 160},   // 1.6 GHz
        {1097.5e6, 0, 160}, // 1.6 GHz from 1097.5 MHz on
        {1097.4e6, 0, 180}, // 1.8026 GHz
        {600e6, 0, 230},    // 2.3 GHz at 600 MHz
        {100e6, 20e6, 232},
        {300e6, 4.9e6, 230}, // rounds to the nearest INT
        {300e6, 5e6, 231},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        EXPECT_EQ(TFS_ZL2650::LowBandInt(c.f, c.shift, kFcomp), c.ni);
        ASSERT_TRUE(planner.PlanChannel(0, c.f, c.shift, 1.0));
        EXPECT_EQ(planner.Result().LowInt, c.ni);
    }
}

// Seeded frequencies across the instrument's range, planned as the signal
// (1 Hz) and the heterodyne (0.2 Hz) channel do.
TEST_F(FrequencyPlanTest, EverySuccessfulPlanMeetsItsTolerance)
{
    std::mt19937_64 random(2650);
    std::uniform_real_distribution<double> band(0.3e6, 1300e6);
    TNeedleParams needles;
    int failures = 0;
    for (int n = 0; n < 2000; ++n) {
        const bool signal = n % 2 == 0;
        const double f = std::round(band(random)) + (signal ? 0.0 : kIF);
        const double tol = signal ? 1.0 : 0.2;
        const double shift = signal ? 20e6 : 0.0;
        SCOPED_TRACE(testing::Message() << "f = " << f);
        if (!planner.PlanChannel(0, f, shift, tol)) {
            ++failures;
            continue;
        }
        const TFS_ZL2650::TRegisters& r = planner.Result();
        ASSERT_LE(std::fabs(Output(r) - f), tol);
        ASSERT_EQ(r.Div, 2);
        for (double ratio : {static_cast<double>(r.LowFrac) / r.LowMod, static_cast<double>(r.HighFrac) / r.HighMod}) {
            ASSERT_GE(ratio, 0.22);
            ASSERT_LE(ratio, 0.78);
        }
        ASSERT_EQ(r.LowInt, TFS_ZL2650::LowBandInt(f, shift, kFcomp));
        const double wb = (r.HighInt + static_cast<double>(r.HighFrac) / r.HighMod) * kFcomp;
        const double nb = (r.LowInt + static_cast<double>(r.LowFrac) / r.LowMod) * kFcomp;
        ASSERT_FALSE(NeedleTest1(needles, wb, nb));
        ASSERT_FALSE(NeedleTest2(needles, wb, nb, kIF));
        ASSERT_FALSE(NeedleTest3(needles, wb, nb, kIF));
    }
    EXPECT_LT(failures, 20);
    RecordProperty("failures", failures);
}

// A caller that rejects plans gets a new position every time, in the pass
// that the fractional part h of f / Fcomp allows; once the allowed positions
// are used up the plan fails, and a fresh plan starts over.
TEST_F(FrequencyPlanTest, RetriesNeverRepeatAPosition)
{
    struct Case {
        double f;
        std::set<int> passes;
        bool exhaust;
    } cases[] = {
        {100e6, {1}, false},    // h = 0: pass 1 only
        {103e6, {1}, false},    // h = 0.3
        {105e6, {1, 2}, false}, // h = 0.5: both
        {106e6, {2}, true},     // h = 0.6: pass 2 only
        {733.7e6, {1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        std::set<std::pair<int, int>> seen;
        std::set<int> passes;
        ASSERT_TRUE(planner.PlanChannel(0, c.f, 0, 1.0));
        int retry = 0;
        bool more = true;
        while (more) {
            const std::pair<int, int> at{planner.LastPass(), planner.LastPosition()};
            ASSERT_TRUE(seen.insert(at).second) << "pass " << at.first << " position " << at.second;
            passes.insert(at.first);
            ASSERT_LE(std::fabs(Output(planner.Result()) - c.f), 1.0);
            if (!c.exhaust && seen.size() >= 60)
                break;
            ++retry;
            ASSERT_LT(retry, 1100);
            more = planner.PlanChannel(retry % 2 ? retry : -retry, c.f, 0, 1.0);
        }
        EXPECT_EQ(passes, c.passes);
        if (c.exhaust) {
            EXPECT_GT(seen.size(), 100u);
            for (int p = 0; p < TFS_ZL2650::Positions; ++p) {
                EXPECT_EQ(planner.Excluded(2, p), seen.count({2, p}) == 1) << p;
                EXPECT_FALSE(planner.Excluded(1, p)) << p;
            }
        }
        // A fresh plan clears the exclusions.
        ASSERT_TRUE(planner.PlanChannel(0, c.f, 0, 1.0));
        EXPECT_FALSE(planner.Excluded(planner.LastPass(), planner.LastPosition()));
    }
}

TEST_F(FrequencyPlanTest, AnUnpreparedPlannerPlansNothing)
{
    TFS_ZL2650 fresh;
    EXPECT_FALSE(fresh.Prepared());
    EXPECT_FALSE(fresh.PlanChannel(0, 100e6, 0, 1.0));
    const TFS_ZL2650::TRegisters& r = fresh.Result();
    EXPECT_EQ(std::vector<int>({r.Div, r.LowInt, r.LowFrac, r.LowMod, r.HighInt, r.HighFrac, r.HighMod}),
              std::vector<int>({1, 1, 0, 1, 1, 0, 1}));

    TMultiplierBase unbuilt;
    TAddressBase index;
    fresh.Prepare(&unbuilt, &index, kFcomp, 2, kIF);
    EXPECT_FALSE(fresh.Prepared());
    TSynthesizerBase& tables = test::StartupTables();
    for (double fcomp : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        fresh.Prepare(&tables.Multipliers, &tables.Addresses, fcomp, 2, kIF);
        EXPECT_FALSE(fresh.Prepared()) << fcomp;
    }
    // The divider is a whole number from 1 to 15.
    fresh.Prepare(&tables.Multipliers, &tables.Addresses, kFcomp, 40.7, kIF);
    EXPECT_EQ(fresh.Result().Div, 15);
    EXPECT_FALSE(planner.PlanChannel(0, std::numeric_limits<double>::quiet_NaN(), 0, 1.0));
}

// An index built for another comparison frequency gives wrong buckets, but
// no lookup ever reads outside it.
TEST_F(FrequencyPlanTest, AStaleIndexIsNeverReadOutside)
{
    TSynthesizerBase& tables = test::StartupTables();
    TAddressBase coarse;
    coarse.BuildAddressTable(&tables.Multipliers, 1e6);
    for (double fcomp : {20e6, 2e6}) {
        TFS_ZL2650 stale;
        stale.Prepare(&tables.Multipliers, &coarse, fcomp, 2, kIF);
        ASSERT_TRUE(stale.Prepared());
        for (double f : {1e6, 350.123e6, 1299e6}) {
            if (stale.PlanChannel(0, f, 0, 1.0)) {
                EXPECT_LE(std::fabs(Output(stale.Result(), fcomp) - f), 1.0) << f;
            }
        }
    }
}

// Just below a multiple of Fcomp, f + NB rounded up to the multiple and WB's
// INT came out one too high: no fraction lay in the window and every such
// frequency failed after the whole table (an IF of 10 MHz puts the
// heterodyne of every 10 MHz point there).
TEST_F(FrequencyPlanTest, AFrequencyJustBelowAMultipleOfFcompPlans)
{
    struct Side {
        double tolerance, shift;
    } sides[] = {{1.0, 20e6}, {0.2, 0}}; // signal, heterodyne
    for (double multiple : {131e7, 141e7, 1e9, 13e7, 3e7}) {
        double f = multiple;
        for (int ulps = 1; ulps <= 4; ++ulps) {
            f = std::nextafter(f, 0.0);
            for (const Side& side : sides) {
                SCOPED_TRACE(testing::Message() << multiple << " Hz - " << ulps << " ulp, tolerance " << side.tolerance);
                ASSERT_TRUE(planner.PlanChannel(0, f, side.shift, side.tolerance));
                EXPECT_LE(std::fabs(Output(planner.Result()) - f), side.tolerance);
            }
        }
    }
}

// Two fractions of the table that differ do so by at least 1 / 4095^2, 0.6 Hz
// of WB - NB at 10 MHz: a frequency closer than that to a multiple of Fcomp is
// reached only by equal fractions, so only within its tolerance of the multiple.
TEST_F(FrequencyPlanTest, AFrequencyNoPairOfFractionsReachesFailsAndLeavesTheRegisters)
{
    struct Case {
        double f, tolerance;
        bool plans;
    } cases[] = {
        {0.0, 0.0, true},          // WB = NB
        {0.3, 0.35, true},         // equal fractions, 0.3 Hz off
        {100e6 - 0.25, 0.3, true}, // the same below a multiple
        {0.3, 0.1, false},
        {0.15, 0.1, false},
        {0.5, 0.05, false},
        {100e6 + 0.3, 0.1, false},
        {100e6 - 0.3, 0.1, false},
        {-0.3, 0.1, false},
        {100e6 + 3, -1.0, false}, // no distance is negative
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.f << " Hz within " << c.tolerance);
        ASSERT_TRUE(planner.PlanChannel(0, 700e6, 0, 1.0));
        const TFS_ZL2650::TRegisters before = planner.Result();
        ASSERT_EQ(planner.PlanChannel(0, c.f, 0, c.tolerance), c.plans);
        const TFS_ZL2650::TRegisters& r = planner.Result();
        if (c.plans) {
            EXPECT_LE(std::fabs(Output(r) - c.f), c.tolerance + 1e-6);
            continue;
        }
        EXPECT_EQ(std::vector<int>({r.LowInt, r.LowFrac, r.LowMod, r.HighInt, r.HighFrac, r.HighMod}),
                  std::vector<int>({before.LowInt, before.LowFrac, before.LowMod, before.HighInt, before.HighFrac,
                                    before.HighMod}));
    }
}

// The spur tests, on pairs built to hit each one: two harmonics meeting, a
// mixing product on the IF, a subharmonic of NB on the output.
TEST(NeedleTest, EachTestFindsItsSpurUnlessSwitchedOff)
{
    TNeedleParams on, off;
    off.NeedleOff1 = off.NeedleOff2 = off.NeedleOff3 = true;
    // 2 x WB - 3 x NB = 0.2 MHz.
    const double nb1 = 2000e6, wb1 = 3000.1e6;
    EXPECT_TRUE(NeedleTest1(on, wb1, nb1));
    EXPECT_FALSE(NeedleTest1(off, wb1, nb1));
    EXPECT_FALSE(NeedleTest1(on, wb1 + 1e6, nb1));
    // |WB - 2 x NB| - (WB - NB) = 3 x NB - 2 x WB lies 0.1 MHz off the IF.
    const double nb2 = 2000e6, wb2 = (3 * nb2 - kIF - 0.1e6) / 2;
    EXPECT_TRUE(NeedleTest2(on, wb2, nb2, kIF));
    EXPECT_FALSE(NeedleTest2(off, wb2, nb2, kIF));
    // The output lies 5 kHz above NB / 3.
    const double nb3 = 2100e6, wb3 = nb3 + nb3 / 3 + 0.005e6;
    EXPECT_TRUE(NeedleTest3(on, wb3, nb3, kIF));
    EXPECT_FALSE(NeedleTest3(off, wb3, nb3, kIF));
    EXPECT_FALSE(NeedleTest3(on, wb3 + 1e6, nb3, kIF));
}

} // namespace
} // namespace zl
