#include "acquisition/IFSpurCheck.h"
#include "acquisition/SynthPointPlanner.h"
#include "acquisition/SynthesizerZL2650.h"
#include "model/Range.h"
#include "tests/acquisition/StartupTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace zl {
namespace {

class SynthPointPlanTest : public testing::Test {
protected:
    void SetUp() override
    {
        plan = std::make_unique<test::InstalledSynthPlan>();
        synth = plan->synth.get();
        range = CreateOwned<TRange>(nullptr);
    }
    void TearDown() override
    {
        range.reset();
        plan.reset();
    }

    void Apply(const std::function<void(RangeParam&)>& edit)
    {
        RangeParam p;
        TSegments s;
        range->GetParams(p, s);
        edit(p);
        range->ApplyParams(true, s, p);
    }

    static TSynthSetting Part(const TPointSettings& settings, int first)
    {
        TSynthSetting s;
        std::copy(settings.begin() + first, settings.begin() + first + 10, s.begin());
        return s;
    }

    using Mapping = std::function<double(double)>;
    static double Same(double f) { return f; }

    // Each point's signal plan gives the `source` frequency of the point
    // (the IF accuracy at the ends, the resolution elsewhere), the
    // heterodyne's lies one IF above the `receiver` frequency of what the
    // signal gives, and the pair puts no spur on the IF.
    void ExpectPointsPlanned(const Mapping& source = Same, const Mapping& receiver = Same)
    {
        const double intermediate = synth->GetIntermediateFrequency();
        for (int i = 0; i < range->PointCount(); ++i) {
            SCOPED_TRACE(i);
            const TFPoint& point = *range->Point(i);
            const TSynthSetting signal = Part(point.Settings, 0);
            const TSynthSetting heterodyne = Part(point.Settings, 10);
            const bool end = i == 0 || i == range->PointCount() - 1;
            const double tolerance = end ? synth->IFAccuracy : synth->MinStep;
            ASSERT_NEAR(synth->OutputFrequency(signal), source(point.Frequency), tolerance * 1.0001);
            ASSERT_NEAR(synth->OutputFrequency(heterodyne), receiver(synth->OutputFrequency(signal)) + intermediate,
                        synth->IFAccuracy * 1.0001);
            ASSERT_FALSE(IFSpurCheck(*synth, synth->WbsFrequency(signal), synth->NbsFrequency(signal),
                                     synth->WbhFrequency(heterodyne), synth->NbhFrequency(heterodyne)));
            ASSERT_EQ(signal[0], 2);
            ASSERT_EQ(heterodyne[5], 2);
            ASSERT_EQ(point.Settings[23], 220); // the preset blocks follow
            ASSERT_EQ(point.Settings[40], 0);
        }
    }

    std::unique_ptr<test::InstalledSynthPlan> plan;
    TSynthesizerZL2650* synth = nullptr;
    FOwned<TRange> range;
};

TEST_F(SynthPointPlanTest, EveryPointOfTheDefaultSweepPlans)
{
    ASSERT_EQ(range->PointCount(), 201);
    EXPECT_EQ(range->Point(0)->Frequency, 0.3);
    EXPECT_EQ(range->Point(200)->Frequency, 1300.0);
    EXPECT_TRUE(range->FailedPoints.empty());
    ExpectPointsPlanned();
}

TEST_F(SynthPointPlanTest, SignalOnTheIFIsAGapInsideAndMovesAtAnEnd)
{
    struct Case {
        double min, max;
        int points;
        int planned;
        std::vector<int> gaps;
    } cases[] = {
        {5.027, 5.047, 21, 20, {9}},    // point 10 at 5.037 MHz
        {10.064, 10.084, 21, 20, {9}},  // point 10 at twice the IF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.min);
        Apply([&](RangeParam& p) {
            p.MinFrequency = c.min;
            p.MaxFrequency = c.max;
            p.NPoints = c.points;
        });
        EXPECT_EQ(range->PointCount(), c.planned);
        EXPECT_EQ(range->FailedPoints, c.gaps);
        ExpectPointsPlanned();
    }
    Apply([](RangeParam& p) {
        p.MinFrequency = 5.037;
        p.MaxFrequency = 6;
    });
    ASSERT_EQ(range->PointCount(), 21);
    EXPECT_LT(range->Point(0)->Frequency, 5.037);
    EXPECT_GT(range->Point(0)->Frequency, 5.037 - 1e-6);
}

TEST_F(SynthPointPlanTest, FrequencyOffsetModeMovesTheReceiver)
{
    // The receiver at the second harmonic of the source.
    Apply([](RangeParam& p) {
        p.MinFrequency = 100;
        p.MaxFrequency = 600;
        p.NPoints = 101;
        p.FOMState = true;
        p.FOMMultiplier = {1, 2};
        p.FOMDivider = {1, 1};
    });
    ASSERT_EQ(range->PointCount(), 101);
    ExpectPointsPlanned(Same, [](double f) { return 2 * f; });

    // A source offset: the signal runs 10 MHz above the sweep frequency.
    Apply([](RangeParam& p) {
        p.FOMMultiplier = {1, 1};
        p.FOMOffset = {10, 0};
    });
    ASSERT_EQ(range->PointCount(), 101);
    ExpectPointsPlanned([](double f) { return f + 10; }, [](double f) { return f - 10; });
}

// An adjustment left switched on when the mode went off: every point is
// planned at its own frequency, the lowest too, until the mode is on again.
TEST_F(SynthPointPlanTest, AnAdjustmentShiftsThePlanOnlyInFrequencyOffsetMode)
{
    struct Case {
        int port;
        double value;
    } cases[] = {{0, -0.434}, {1, 0.2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        Apply([&](RangeParam& p) {
            p = RangeParam{};
            p.FOMAdjust = true;
            p.FOMAdjPort = c.port;
            p.FOMAdjValue[static_cast<size_t>(c.port)] = c.value;
        });
        ASSERT_EQ(range->PointCount(), 201);
        EXPECT_EQ(range->Point(0)->Frequency, 0.3);
        EXPECT_TRUE(range->FailedPoints.empty());
        ExpectPointsPlanned();

        Apply([](RangeParam& p) {
            p.MinFrequency = 100;
            p.MaxFrequency = 600;
            p.FOMState = true;
        });
        ASSERT_EQ(range->PointCount(), 201);
        const double source = c.port == 0 ? c.value : 0.0;
        const double receiver = c.port == 0 ? -c.value : c.value;
        ExpectPointsPlanned([&](double f) { return f + source; }, [&](double f) { return f + receiver; });
    }
}

// An adjustment that takes the source of an end point below 0 Hz, which no
// plan makes: the end point keeps its place, its source held at the edge of
// the instrument's range, while a middle point the source cannot reach is
// still left out.
TEST_F(SynthPointPlanTest, AnEndPointWhoseSourceCannotGoWhereTheAdjustmentPutsItKeepsItsPlace)
{
    constexpr double kAdjustment = -0.452;
    const auto adjusted = [](RangeParam& p) {
        p = RangeParam{};
        p.FOMState = true;
        p.FOMAdjust = true;
        p.FOMAdjPort = 0;
        p.FOMAdjValue[0] = kAdjustment;
    };
    struct Case {
        const char* what;
        std::function<void(RangeParam&)> sweep;
        int points;
        double first, last;
        // Where the end point's source works: the lower limit, or a point
        // fully adjusted.
        int heldPoint;
        std::vector<int> gaps;
    } cases[] = {
        {"LIN", [](RangeParam&) {}, 201, 0.3, 1300, 0, {}},
        // Points 1 to 9 lie below 0.452 MHz, as do 0.35, 0.4 and 0.45 MHz of the grid.
        {"LOG", [](RangeParam& p) { p.SweepMode = kSweepLog; }, 192, 0.3, 1300, 0, {0}},
        {"grid",
         [](RangeParam& p) {
             p.SweepMode = kSweepCalGrid;
             p.NPoints = 432;
         },
         429, 0.3, 1300, 0, {0}},
        {"POW",
         [](RangeParam& p) {
             p.SweepMode = kSweepPow;
             p.FixedFreq = 0.3;
             p.NPoints = 5;
         },
         5, 0.3, 0.3, 0, {}},
        // The receiver falls as the stimulus rises: the stop point's source
        // is 0.3 MHz before the adjustment.
        {"stop",
         [](RangeParam& p) {
             p.FOMMultiplier = {-1, 1};
             p.FOMOffset = {1300.3, 0};
         },
         201, 0.3, 1300, 200, {}},
        {"middle",
         [](RangeParam& p) {
             p.MaxFrequency = 0.5;
             p.NPoints = 5;
         },
         2, 0.3, 0.5, 0, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Apply([&](RangeParam& p) {
            adjusted(p);
            c.sweep(p);
        });
        ASSERT_EQ(range->PointCount(), c.points);
        EXPECT_EQ(range->Point(0)->Frequency, c.first);
        EXPECT_EQ(range->Point(c.points - 1)->Frequency, c.last);
        EXPECT_EQ(range->FailedPoints, c.gaps);
        const TFPoint& held = *range->Point(c.heldPoint);
        EXPECT_NEAR(synth->OutputFrequency(Part(held.Settings, 0)), TRange::GetLowerFrequencyLimit(), synth->IFAccuracy);
        EXPECT_EQ(range->AdjustedPortFrequency(0, held.Frequency, held.Reach), TRange::GetLowerFrequencyLimit());
    }
    // Every other point of the full span as the adjustment asks.
    Apply(adjusted);
    for (int i = 1; i < range->PointCount(); ++i) {
        SCOPED_TRACE(i);
        const TFPoint& point = *range->Point(i);
        ASSERT_NEAR(synth->OutputFrequency(Part(point.Settings, 0)), point.Frequency + kAdjustment,
                    synth->MinStep * 1.0001);
    }
}

TEST_F(SynthPointPlanTest, LimitsComeFromTheSynthesizer)
{
    synth->MinFrequency = 1;
    synth->MaxFrequency = 1000;
    synth->MinStep = 1e-5;
    EXPECT_EQ(TRange::GetLowerFrequencyLimit(), 1);
    EXPECT_EQ(TRange::GetUpperFrequencyLimit(), 1000);
    EXPECT_EQ(TRange::GetFrequencyResolution(), 1e-5);
    synth->MirrorIF2 = true;
    EXPECT_DOUBLE_EQ(TRange::GetIntermediateFrequency(), 4.963);
    range->Rebuild();
    EXPECT_EQ(range->Params().MinFrequency, 1);
    EXPECT_EQ(range->Params().MaxFrequency, 1000);
    EXPECT_EQ(range->Point(range->PointCount() - 1)->Frequency, 1000);
}

TEST_F(SynthPointPlanTest, WithoutTablesNothingPlansAndTheRebuildEnds)
{
    SynthesizerBase = nullptr;
    auto early = CreateOwned<TSynthesizerZL2650>(nullptr);
    early->UpdateChannels();
    TSynthPointPlanner earlyPlanner(*early);
    ScopedPointPlanner use(&earlyPlanner);
    range->Rebuild();
    EXPECT_EQ(range->PointCount(), 0);
    EXPECT_EQ(range->FailedPoints, std::vector<int>{-1});
}

} // namespace
} // namespace zl
