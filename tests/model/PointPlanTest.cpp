/*
 * Swaps in a scripted planner, lets a range work out its sweep, and checks which points come out,
 * at what frequency and power, and which planning requests were made on the way. A test sets which
 * frequencies the planner refuses, changes the range through Apply, which makes it plan again, and
 * then reads the points, FailedPoints and the recorded requests. Planner and range belong to the
 * fixture, so edits and requests build up over the Apply calls of one test.
 */
#include "model/PlainPointPlanner.h"
#include "model/Range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace zl {
namespace {

// Plans what `accept` allows and records every request. The settings carry
// the request's number, so points can be told apart.
class ScriptedPlanner : public TPlainPointPlanner {
public:
    // The request is recorded before accept is asked, so refused attempts are counted too, and
    // settings is filled in whatever the answer.
    bool PlanPointSettings(const TRange&, double f, double accuracy, TPortReach, TPointSettings& settings) override
    {
        requests.push_back({f, accuracy});
        settings = PresetPointSettings();
        settings[0] = static_cast<int32_t>(requests.size());
        return accept ? accept(f, accuracy) : true;
    }

    struct Request {
        double f, accuracy;
    };
    std::function<bool(double f, double accuracy)> accept;
    std::vector<Request> requests;
};

// The order of the members matters: the planner must be installed before the range is created,
// because a new range plans its points at once. Destruction runs the other way, so the range goes
// first and the planner last.
struct PointPlanTest : testing::Test {
    ScriptedPlanner planner;
    ScopedPointPlanner installed{&planner};
    FOwned<TRange> range = CreateOwned<TRange>(nullptr);

    // The edit starts from the range's present parameters and segments, so a test names only what
    // it changes and earlier edits stay in force.
    void Apply(const std::function<void(RangeParam&, TSegments&)>& edit)
    {
        RangeParam p;
        TSegments s;
        range->GetParams(p, s);
        edit(p, s);
        range->ApplyParams(true, s, p);
    }

    std::vector<double> Frequencies() const
    {
        std::vector<double> f;
        for (int i = 0; i < range->PointCount(); ++i)
            f.push_back(range->Point(i)->Frequency);
        return f;
    }

    // Refuses the frequencies given (to 1 mHz).
    void Refuse(std::vector<double> frequencies)
    {
        // The list is captured by value because the function outlives this call. It replaces
        // earlier refusals and counts only from the next plan on.
        planner.accept = [frequencies](double f, double) {
            for (double bad : frequencies)
                if (std::fabs(f - bad) < 1e-9)
                    return false;
            return true;
        };
    }
};

TEST_F(PointPlanTest, EveryPointPlansInALinearSweep)
{
    ASSERT_EQ(range->PointCount(), 201);
    EXPECT_EQ(range->Point(0)->Frequency, 0.3);
    EXPECT_EQ(range->Point(200)->Frequency, 1300.0);
    for (int i = 0; i < 201; ++i)
        EXPECT_NEAR(range->Point(i)->Frequency, 0.3 + i * (1300 - 0.3) / 200, 1e-9) << i;
    EXPECT_TRUE(range->FailedPoints.empty());
    // The ends at the IF accuracy, every other point at the resolution.
    EXPECT_EQ(planner.requests.front().accuracy, TRange::GetIFAccuracy());
    // The last request is one at the resolution, so the stop is planned before the middle points,
    // not in its place at the end of the sweep.
    EXPECT_EQ(planner.requests.back().accuracy, TRange::GetFrequencyResolution());
}

// Each run of points without settings is left out and recorded as the
// index of the last point built before it.
TEST_F(PointPlanTest, UnplannablePointsAreGaps)
{
    // A gap index counts built points, not requested ones. In the first case points 0 to 9 are
    // built, 110 and 111 fail and give 9; 112 to 119 become 10 to 17, 120 fails and gives 17. That
    // leaves 201 - 3 = 198 points.
    struct Case {
        const char* what;
        std::function<void(RangeParam&, TSegments&)> setup;
        std::vector<double> refused;
        int points;
        std::vector<int> gaps;
    } cases[] = {
        {"LIN points 10, 11 and 20",
         [](RangeParam& p, TSegments&) {
             p.MinFrequency = 100;
             p.MaxFrequency = 300;
             p.NPoints = 201;
         },
         {110, 111, 120},
         198,
         {9, 17}},
        {"LIN from point 1 to the stop, which moves",
         [](RangeParam& p, TSegments&) {
             // The middle points 101 to 103 fail as one run after index 0. The stop at 104 is
             // refused too but is searched, so it moves slightly above 104 and becomes point 1.
             p.MinFrequency = 100;
             p.MaxFrequency = 104;
             p.NPoints = 5;
         },
         {101, 102, 103, 104},
         2,
         {0}},
        {"SEGM across segments",
         [](RangeParam& p, TSegments& s) {
             // Only the first point of the list is searched, so 200 and 210 fail like middle
             // points. Built are 100 to 104 (last index 4), 107 to 110 (last index 8) and 201 to
             // 209 (last index 17), 18 of 22.
             p.SweepMode = kSweepSegm;
             s = {Segment{100, 110, 11, 10000, 0, -10}, Segment{200, 210, 11, 10000, 0, -10}};
         },
         {105, 106, 200, 210},
         18,
         {4, 8, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Refuse(c.refused);
        Apply(c.setup);
        EXPECT_EQ(range->PointCount(), c.points);
        EXPECT_EQ(range->FailedPoints, c.gaps);
        for (double f : Frequencies())
            for (double bad : c.refused)
                EXPECT_GT(std::fabs(f - bad), 1e-9);
    }
}

// The ends are searched: a refused end moves away from the sweep by the
// growing accuracy, and a middle point at the same frequency would be a gap.
TEST_F(PointPlanTest, EndsMoveAwayInsteadOfFailing)
{
    Refuse({100, 200});
    Apply([](RangeParam& p, TSegments&) {
        p.MinFrequency = 100;
        p.MaxFrequency = 200;
        p.NPoints = 101;
        p.PowerSlope = 1;
    });
    // Each widening multiplies the accuracy by 1.1, so the first adds a tenth of it. Only the
    // exact frequency is refused, hence one step is enough.
    const double step = 0.1 * TRange::GetIFAccuracy(); // the first widening
    ASSERT_EQ(range->PointCount(), 101);
    EXPECT_DOUBLE_EQ(range->Point(0)->Frequency, 100 - step);
    EXPECT_DOUBLE_EQ(range->Point(100)->Frequency, 200 + step);
    EXPECT_TRUE(range->FailedPoints.empty());
    // The slope adds 0.001 per MHz above the start, here 0.1, giving -9.9. It is reckoned to the
    // nominal 200 MHz, not to the moved frequency.
    EXPECT_DOUBLE_EQ(range->Point(100)->Power, -10 + 100 * 0.001); // the stop frequency's level

    Refuse({100, 150});
    Apply([](RangeParam& p, TSegments&) { p.MaxFrequency = 150; });
    EXPECT_EQ(range->FailedPoints, std::vector<int>{});
    EXPECT_DOUBLE_EQ(range->Point(range->PointCount() - 1)->Frequency, 150 + step);
    Apply([](RangeParam& p, TSegments&) { p.MaxFrequency = 200; });
    Refuse({150});
    // Three points from 100 to 200 MHz put 150 in the middle, where no search is made: two points
    // remain and the gap comes after index 0.
    Apply([](RangeParam& p, TSegments&) { p.NPoints = 3; });
    EXPECT_EQ(range->PointCount(), 2);
    EXPECT_EQ(range->FailedPoints, std::vector<int>{0});
}

// A synthesizer pair that makes 0.2 to 1300.15 MHz at either port.
class ReachPlanner final : public TPlainPointPlanner {
public:
    bool PlanPointSettings(const TRange& range, double f, double accuracy, TPortReach reach,
                           TPointSettings& settings) override
    {
        // The base class is called for the settings only; its answer is dropped. The decision
        // rests on where both ports end up for the given reach, so a point refused at first can
        // pass once it is asked for as held to the limits.
        TPlainPointPlanner::PlanPointSettings(range, f, accuracy, reach, settings);
        const auto made = [](double port) { return port >= 0.2 && port <= 1300.15; };
        return made(range.AdjustedPortFrequency(0, f, reach)) && made(range.AdjustedPortFrequency(1, f, reach));
    }
};

// An adjustment that takes an end point's source or receiver past what the
// synthesizers make: the point keeps its place with that port held at the
// limit, whatever the sweep type; a middle point out of reach is left out.
TEST_F(PointPlanTest, AnEndPointPastTheSynthesizersReachKeepsItsPlace)
{
    ReachPlanner reachable;
    ScopedPointPlanner installed{&reachable};
    struct Case {
        const char* what;
        int port;
        double adjustment;
        std::function<void(RangeParam&, TSegments&)> sweep;
        std::vector<double> frequencies; // the first, second, last but one and last point
        std::vector<int> gaps;
        // Indexes among the built points, not the requested ones. At the stop 1300 + 0.3 = 1300.3
        // lies above 1300.15, and at the start 0.3 - 0.3 = 0 lies below 0.2, so one end is held in
        // each of the first three cases.
        std::vector<int> held;
    } cases[] = {
        {"stop, source", 0, 0.3, [](RangeParam&, TSegments&) {}, {0.3, 6.7985, 1293.5015, 1300}, {}, {200}},
        {"stop, receiver", 1, 0.3, [](RangeParam&, TSegments&) {}, {0.3, 6.7985, 1293.5015, 1300}, {}, {200}},
        {"start, source", 0, -0.3, [](RangeParam&, TSegments&) {}, {0.3, 6.7985, 1293.5015, 1300}, {}, {0}},
        {"LOG",
         0,
         0.3,
         [](RangeParam& p, TSegments&) {
             p.SweepMode = kSweepLog;
             p.MinFrequency = 1;
             p.MaxFrequency = 1300;
         },
         {1, 1.036501, 1254.21975, 1300},
         {},
         {200}},
        {"CW",
         0,
         0.3,
         [](RangeParam& p, TSegments&) {
             p.SweepMode = kSweepPow;
             p.FixedFreq = 1300;
             p.NPoints = 4;
         },
         {1300, 1300, 1300, 1300},
         {},
         {0, 1, 2, 3}},
        {"first segment point",
         0,
         -0.3,
         [](RangeParam& p, TSegments& s) {
             p.SweepMode = kSweepSegm;
             s = {Segment{0.3, 100.3, 11, 10000, 0, -10}};
         },
         {0.3, 10.3, 90.3, 100.3},
         {},
         {0}},
        // 1299.9 MHz puts the source at 1300.2 MHz.
        {"middle",
         0,
         0.3,
         [](RangeParam& p, TSegments&) {
             // The step is 0.1 MHz: 1299.8 still gives 1300.1, within reach, and point 9 at 1299.9
             // is dropped after index 8. The stop then takes index 9 and is the one held.
             p.MinFrequency = 1299;
             p.MaxFrequency = 1300;
             p.NPoints = 11;
         },
         {1299, 1299.1, 1299.8, 1300},
         {8},
         {9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Apply([&](RangeParam& p, TSegments& s) {
            p = RangeParam{};
            p.FOMState = true;
            p.FOMAdjust = true;
            p.FOMAdjPort = c.port;
            p.FOMAdjValue[static_cast<size_t>(c.port)] = c.adjustment;
            c.sweep(p, s);
        });
        const std::vector<double> f = Frequencies();
        ASSERT_GE(f.size(), 4u);
        const std::vector<double> ends{f[0], f[1], f[f.size() - 2], f.back()};
        for (size_t i = 0; i < ends.size(); ++i)
            EXPECT_NEAR(ends[i], c.frequencies[i], 1e-4) << i;
        // Compared exactly, as the 1e-4 above would hide a small move: a held end stays at its
        // nominal frequency and is not searched away from it.
        EXPECT_EQ(f.front(), c.frequencies.front());
        EXPECT_EQ(f.back(), c.frequencies.back());
        EXPECT_EQ(range->FailedPoints, c.gaps);
        std::vector<int> held;
        for (int i = 0; i < range->PointCount(); ++i)
            if (range->Point(i)->Reach == TPortReach::HeldToLimits)
                held.push_back(i);
        EXPECT_EQ(held, c.held);
    }
}

// A frequency that never plans ends its search after kMaxWidenings.
TEST_F(PointPlanTest, AnUnplannableEndGivesUp)
{
    planner.accept = [](double, double) { return false; };
    struct Case {
        const char* what;
        std::function<void(RangeParam&, TSegments&)> setup;
        // An end takes one first attempt and kMaxWidenings wider ones, a middle point a single
        // one. With 150 widenings the 11-point LIN sweep makes 2 * 151 + 9 = 311 requests, the
        // power sweep 151 for its one frequency, and the segment 151 + 10 = 161.
        size_t requests;
        std::vector<int> gaps;
    } cases[] = {
        {"LIN", [](RangeParam& p, TSegments&) { p.NPoints = 11; }, 2 * (TRange::kMaxWidenings + 1) + 9, {-1}},
        {"POW", [](RangeParam& p, TSegments&) { p.SweepMode = kSweepPow; }, TRange::kMaxWidenings + 1, {-1}},
        {"SEGM",
         [](RangeParam& p, TSegments& s) {
             p.SweepMode = kSweepSegm;
             s = {Segment{100, 110, 11, 10000, 0, -10}};
         },
         TRange::kMaxWidenings + 1 + 10,
         {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the requests of the plan before, so the count is this case's own. After the loop
        // the list still holds the segment case, whose entries 0 to kMaxWidenings are the search
        // for its first point.
        planner.requests.clear();
        Apply(c.setup);
        EXPECT_EQ(range->PointCount(), 0);
        EXPECT_EQ(planner.requests.size(), c.requests);
        EXPECT_EQ(range->FailedPoints, c.gaps);
    }
    // The last attempt took an accuracy 1.1^150 times the first.
    EXPECT_NEAR(planner.requests[TRange::kMaxWidenings].accuracy / planner.requests[0].accuracy,
                std::pow(1.1, TRange::kMaxWidenings), 1e-6 * std::pow(1.1, TRange::kMaxWidenings));
}

TEST_F(PointPlanTest, PowerSweepSharesTheCWPoint)
{
    Refuse({400});
    planner.requests.clear();
    Apply([](RangeParam& p, TSegments&) {
        p.SweepMode = kSweepPow;
        p.NPoints = 5;
        p.MinPower = -20;
        p.MaxPower = 0;
        p.FixedFreq = 400;
    });
    ASSERT_EQ(range->PointCount(), 5);
    const double powers[] = {-20, -15, -10, -5, 0};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(range->Point(i)->Power, powers[i]);
        EXPECT_DOUBLE_EQ(range->Point(i)->Frequency, 400 + 0.1 * TRange::GetIFAccuracy());
        // The planner numbers its settings, so equality shows that the points share one request.
        EXPECT_EQ(range->Point(i)->Settings, range->Point(0)->Settings);
        EXPECT_EQ(range->Point(i)->IFBW, range->Params().CommonIFBW);
    }
    // One request refused at 400 MHz and one granted a step above it, however many points the
    // sweep has.
    EXPECT_EQ(planner.requests.size(), 2u);
}

TEST_F(PointPlanTest, PowerFollowsTheSlope)
{
    Apply([](RangeParam& p, TSegments&) {
        p.NPoints = 3;
        p.OutputPower = -10;
        p.PowerSlope = 1;
        p.MinFrequency = 100;
        p.MaxFrequency = 600;
    });
    ASSERT_EQ(range->PointCount(), 3);
    EXPECT_DOUBLE_EQ(range->Point(0)->Power, -10);
    EXPECT_DOUBLE_EQ(range->Point(1)->Frequency, 350);
    // The middle lies 250 MHz above the start: -10 + 250 * 0.001 = -9.75. The slope counts from
    // the start frequency, not from zero.
    EXPECT_DOUBLE_EQ(range->Point(1)->Power, -9.75);
    EXPECT_DOUBLE_EQ(range->Point(2)->Power, -9.5);
}

TEST_F(PointPlanTest, SegmentPointsTakeTheirSegmentsSettings)
{
    Apply([](RangeParam& p, TSegments& s) {
        p.SweepMode = kSweepSegm;
        p.SegmentListIFBW = true;
        p.CommonIFBW = 1000;
        p.OutputPower = -7;
        s = {Segment{100, 100, 1, 30, 0, -20}, Segment{200, 300, 3, 300, 0, -30}};
    });
    ASSERT_EQ(range->PointCount(), 4);
    const double f[] = {100, 200, 250, 300};
    const int ifbw[] = {30, 300, 300, 300};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(range->Point(i)->Frequency, f[i]);
        EXPECT_EQ(range->Point(i)->IFBW, ifbw[i]);
        // The list's own levels of -20 and -30 are ignored until SegmentListPower is set below,
        // while its IF bandwidths already win over the common 1000.
        EXPECT_EQ(range->Point(i)->Power, -7);
    }
    Apply([](RangeParam& p, TSegments&) { p.SegmentListPower = true; });
    EXPECT_EQ(range->Point(0)->Power, -20);
    EXPECT_EQ(range->Point(3)->Power, -30);
}

TEST_F(PointPlanTest, CalibrationGridHasItsFixedFrequencies)
{
    std::vector<double> expected;
    for (int k = 0; k < 14; ++k)
        expected.push_back(0.3 + 0.05 * k); // 0.3 .. 0.95
    for (int k = 0; k < 20; ++k)
        expected.push_back(1.0 + 0.1 * k); // 1.0 .. 2.9
    for (int mhz = 3; mhz <= 99; ++mhz)
        expected.push_back(mhz);
    for (int mhz = 100; mhz <= 298; mhz += 2)
        expected.push_back(mhz);
    for (int mhz = 300; mhz <= 1300; mhz += 5)
        expected.push_back(mhz);
    // 14 + 20 + 97 + 100 + 201 = 432, which checks the list above before it is used.
    ASSERT_EQ(expected.size(), 432u);

    Apply([](RangeParam& p, TSegments&) {
        p.SweepMode = kSweepCalGrid;
        p.NPoints = 432;
    });
    const std::vector<double> f = Frequencies();
    ASSERT_EQ(f.size(), 432u);
    for (size_t i = 0; i < f.size(); ++i)
        EXPECT_NEAR(f[i], expected[i], 1e-9) << i;
    EXPECT_EQ(f.front(), 0.3);
    EXPECT_EQ(f.back(), 1300.0);
}

TEST_F(PointPlanTest, LogarithmicAndOtherSweepTypes)
{
    Apply([](RangeParam& p, TSegments&) {
        p.SweepMode = kSweepLog;
        p.MinFrequency = 1;
        p.MaxFrequency = 1000;
        p.NPoints = 4;
    });
    const std::vector<double> f = Frequencies();
    ASSERT_EQ(f.size(), 4u);
    EXPECT_NEAR(f[1], 10, 1e-9);
    EXPECT_NEAR(f[2], 100, 1e-9);
    EXPECT_EQ(f[3], 1000);
    // A code without a sweep type of its own sweeps like LIN.
    Apply([](RangeParam& p, TSegments&) { p.SweepMode = 2; });
    EXPECT_NEAR(Frequencies()[1], 334, 1e-9);
    EXPECT_NEAR(range->GetPointFrequency(2), 667, 1e-9);
    // Point frequencies never leave the limits.
    Apply([](RangeParam& p, TSegments&) { p.SweepMode = kSweepCalGrid; });
    // Index 500 lies past the grid's 432 frequencies and past the 4 points asked for.
    EXPECT_EQ(range->GetPointFrequency(500), 1300.0);
}

} // namespace
} // namespace zl
