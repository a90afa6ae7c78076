/*
 * Edits the segment table of a range through its setters, or hands over whole tables, and checks
 * that the result is always an ordered, non-overlapping, bounded table. The range starts on a
 * linear sweep, where edits touch only the table; once it is on a segment sweep the same edits
 * also rebuild or keep the measured points, so tests pick the sweep type first. KeepsInvariants
 * judges the table after an edit, Held and Unmeasured tell whether measurements survived, and a
 * RangeEventLog shows which events an edit raised. Taking the log empties it, so tests take it
 * once before the edit of interest to drop the events of the setup.
 */
#include "model/Range.h"

#include "tests/model/RangeEventLog.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace zl {
namespace {

using test::RangeEventLog;

// Written out here rather than asked of the range, so that a changed frequency limit in the model
// fails these tests instead of moving along with them.
constexpr double kLower = 0.3;
constexpr double kUpper = 1300.0;

// The table's invariants, checked on their own terms.
testing::AssertionResult KeepsInvariants(const TSegments& table)
{
    if (table.empty())
        return testing::AssertionFailure() << "empty table";
    // Wider than the int counts it adds, so a table with absurd counts is reported as too large
    // and cannot wrap round to a small total.
    long long total = 0;
    double lower = kLower;
    for (size_t i = 0; i < table.size(); ++i) {
        const Segment& s = table[i];
        // A segment may reach as far as the start of the next one, the last as far as the upper
        // limit. Equality is allowed, so neighbours may touch: 100..200 followed by 200..200
        // passes.
        const double upper = i + 1 < table.size() ? table[i + 1].Start : kUpper;
        // Written as a negated "all in order" because every comparison with NaN is false: a NaN
        // start or stop fails here, while the tests turned round (start < lower and so on) would
        // let it through.
        if (!(s.Start >= lower && s.Start <= s.Stop && s.Stop <= upper))
            return testing::AssertionFailure() << "segment " << i << " " << s.Start << ".." << s.Stop
                                               << " outside " << lower << ".." << upper;
        const bool zeroSpan = s.Start == s.Stop;
        // One point is enough only for a segment without span that has neighbours. {50, 50, 1
        // point} passes in a table of three and fails as the only segment, which needs two points.
        const int minimum = table.size() > 1 && zeroSpan ? 1 : 2;
        if (s.Points < minimum)
            return testing::AssertionFailure() << "segment " << i << " has " << s.Points << " points";
        if (s.Points == 1 && !zeroSpan)
            return testing::AssertionFailure() << "segment " << i << " has 1 point and a span";
        // Delay and power use the negated form to catch NaN; the bandwidth is an integer and needs
        // only a plain comparison.
        if (s.IFBW < 10 || !(s.Delay >= 0 && s.Delay <= 320) || !(s.Power >= -55 && s.Power <= 3))
            return testing::AssertionFailure() << "segment " << i << " values out of range";
        total += s.Points;
        lower = s.Stop;
    }
    if (total > 10001)
        return testing::AssertionFailure() << total << " points";
    return testing::AssertionSuccess();
}

struct SegmentTableTest : testing::Test {
    FOwned<TRange> range = CreateOwned<TRange>(nullptr);

    // Starts from the range's current parameters, so the column switches and other settings stay
    // as they were and only the sweep type and the table change. The table read back into s is
    // discarded. With the default mode the points are rebuilt from the new table at once.
    void SetTable(TSegments table, uint8_t mode = kSweepSegm)
    {
        RangeParam p;
        TSegments s;
        range->GetParams(p, s);
        p.SweepMode = mode;
        range->ApplyParams(false, std::move(table), p);
    }
    // What a point measured.
    struct HeldPoint {
        double frequency;
        std::array<TComplex, 2> absolute, measured;
        TComplex reference;
        // Exact comparison with no tolerance: a kept point must hold the very same values, not
        // ones computed again.
        bool operator==(const HeldPoint&) const = default;
    };
    // Copies the values out, so the snapshot stays valid when a later edit rebuilds or clears the
    // points.
    std::vector<HeldPoint> Held() const
    {
        std::vector<HeldPoint> held;
        for (int i = 0; i < range->PointCount(); ++i) {
            const TFPoint& p = *range->Point(i);
            held.push_back({p.Frequency, p.AbsValue, p.MeasuredSParam, p.RefValue});
        }
        return held;
    }
    // True when the first S-parameter of every point is no larger than a fresh point's value. A
    // range without points gives false, so a sweep that lost its points can't pass as freshly
    // started.
    bool Unmeasured() const
    {
        for (int i = 0; i < range->PointCount(); ++i)
            if (std::abs(range->Point(i)->SParam[0]) > kFreshPointValue)
                return false;
        return range->PointCount() > 0;
    }
    // 50..100, 100..200 (the segment under test), 400..500.
    void SetThreeSegments()
    {
        // Gives 1 + 11 + 11 = 23 points: index 0 is the single point at 50, 1 to 11 belong to the
        // segment under test and 12 to 22 to the last. The segment under test can therefore move
        // between 50 and 400.
        SetTable({{50, 50, 1, 1000, 0, -10}, {100, 200, 11, 1000, 0, -10}, {400, 500, 11, 1000, 0, -10}});
    }
};

TEST_F(SegmentTableTest, FrequencyEditsStayBetweenTheNeighbours)
{
    // Start and stop edits are clipped to 50..400 and push the other end along when they cross it:
    // start 450 becomes 400 and the stop follows from 200 to 400. A centre edit shrinks the span
    // to fit: centre 60 leaves 10 below it, hence 50..70. A span of 400 exceeds the room of 350,
    // so the segment fills 50..400 and its centre moves from 150 to 225.
    const struct {
        const char* name;
        std::function<void(TRange&)> edit;
        double start, stop;
        bool centerPriority;
    } cases[] = {
        {"start above its stop", [](TRange& r) { r.SetSegmentStart(1, 300); }, 300, 300, false},
        {"start beyond the next segment", [](TRange& r) { r.SetSegmentStart(1, 450); }, 400, 400, false},
        {"start below the segment before", [](TRange& r) { r.SetSegmentStart(1, 10); }, 50, 200, false},
        {"stop below its start", [](TRange& r) { r.SetSegmentStop(1, 70); }, 70, 70, false},
        {"stop beyond the next segment", [](TRange& r) { r.SetSegmentStop(1, 1000); }, 100, 400, false},
        {"centre at the limit keeps the span", [](TRange& r) { r.SetSegmentCenter(1, 100); }, 50, 150, true},
        {"centre near the limit shrinks the span", [](TRange& r) { r.SetSegmentCenter(1, 60); }, 50, 70, true},
        {"span keeps the centre", [](TRange& r) { r.SetSegmentSpan(1, 50); }, 125, 175, true},
        {"span wider than the room", [](TRange& r) { r.SetSegmentSpan(1, 400); }, 50, 400, true},
        {"negative span", [](TRange& r) { r.SetSegmentSpan(1, -5); }, 150, 150, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        range = CreateOwned<TRange>(nullptr);
        SetThreeSegments();
        // Set to the opposite of what is expected, so the check below passes only if the edit
        // itself switched it: start and stop edits turn it off, centre and span edits turn it on.
        range->SetSegmentCenterPriority(!c.centerPriority);
        c.edit(*range);
        EXPECT_DOUBLE_EQ(range->GetSegmentStart(1), c.start);
        EXPECT_DOUBLE_EQ(range->GetSegmentStop(1), c.stop);
        EXPECT_EQ(range->Params().SegmentCenterPriority, c.centerPriority);
        EXPECT_TRUE(KeepsInvariants(range->Segments()));
    }
}

TEST_F(SegmentTableTest, OnePointSegmentKeepsZeroSpan)
{
    SetThreeSegments();
    ASSERT_EQ(range->GetSegmentPoints(0), 1);
    // With one point, start and stop have to stay equal, so moving either end moves both, and the
    // span asked for below is ignored.
    range->SetSegmentStart(0, 20);
    EXPECT_EQ(range->GetSegmentStop(0), 20.0);
    range->SetSegmentStop(0, 30);
    EXPECT_EQ(range->GetSegmentStart(0), 30.0);
    range->SetSegmentSpan(0, 10);
    EXPECT_EQ(range->GetSegmentSpan(0), 0.0);
}

TEST_F(SegmentTableTest, PointsBetweenTheMinimumAndWhatIsLeft)
{
    EXPECT_EQ(range->GetSegmentMinPoints(0), 2);
    range->SetSegmentPoints(0, 1);
    EXPECT_EQ(range->GetSegmentPoints(0), 2); // the only segment

    SetThreeSegments();
    EXPECT_EQ(range->GetSegmentMinPoints(0), 1); // zero span among several
    EXPECT_EQ(range->GetSegmentMinPoints(1), 2);
    range->SetSegmentPoints(1, 1);
    EXPECT_EQ(range->GetSegmentPoints(1), 2);
    // The maximum is what the other segments leave of the 10001 points: 10001 - 1 - 11 = 9989.
    // Asking for 20000 is cut to that, which fills the table exactly.
    EXPECT_EQ(range->GetSegmentMaxPoints(1), 10001 - 1 - 11);
    range->SetSegmentPoints(1, 20000);
    EXPECT_EQ(range->GetSegmentPoints(1), 9989);
    EXPECT_EQ(range->GetSegmentTotalPoints(), 10001);
    EXPECT_EQ(range->PointCount(), 10001);
}

TEST_F(SegmentTableTest, ValuesRoundAndIFBandwidthSnapsToTheList)
{
    // The nearest bandwidth in the list wins, and a value exactly halfway goes to the lower one:
    // 200 lies midway between 100 and 300 and gives 100, 201 gives 300. Values beyond either end,
    // zero and negatives included, take the end of the list.
    const struct {
        int asked, stored;
    } bandwidths[] = {{20, 10}, {65, 30}, {45000, 30000}, {100000, 30000}, {0, 10}, {-7, 10},
                      {200, 100}, {201, 300}, {6500, 3000}, {6501, 10000}, {1000, 1000}};
    for (const auto& c : bandwidths) {
        range->SetSegmentIFBW(0, c.asked);
        EXPECT_EQ(range->GetSegmentIFBW(0), c.stored) << c.asked;
    }
    // Rounded to the nearest step: 2.97 is 0.02 from 2.95 and 0.03 from 3.00. The delay 0.0126
    // below likewise goes to 0.015 rather than 0.010. Clamped values are compared exactly, since
    // the limit itself is stored.
    range->SetSegmentPower(0, 2.97);
    EXPECT_DOUBLE_EQ(range->GetSegmentPower(0), 2.95);
    range->SetSegmentPower(0, 10);
    EXPECT_EQ(range->GetSegmentPower(0), 3.0);
    range->SetSegmentPower(0, -70);
    EXPECT_EQ(range->GetSegmentPower(0), -55.0);
    range->SetSegmentDelay(0, 0.0126);
    EXPECT_DOUBLE_EQ(range->GetSegmentDelay(0), 0.015);
    range->SetSegmentDelay(0, 1000);
    EXPECT_EQ(range->GetSegmentDelay(0), 320.0);
}

TEST_F(SegmentTableTest, InsertionNeedsRoomForAPoint)
{
    // 5000 + 5001 points use up all 10001, so there is no point left for a new segment and the
    // insertion has to be refused without an event.
    SetTable({{100, 200, 5000, 300, 1.5, -20}, {300, 400, 5001, 1000, 0, -10}});
    RangeEventLog log(*range);
    EXPECT_FALSE(range->InsertSegment(0));
    EXPECT_EQ(range->GetSegmentCount(), 2);
    EXPECT_TRUE(log.Take().empty());

    range->SetSegmentPoints(1, 5000);
    log.Take();
    ASSERT_TRUE(range->InsertSegment(0));
    ASSERT_EQ(range->GetSegmentCount(), 3);
    // The new segment goes in after the given one, at its stop frequency, with one point and no
    // span, and copies its bandwidth, delay and power. The one point freed above is thus enough.
    EXPECT_EQ(range->Segments()[1], (Segment{200, 200, 1, 300, 1.5, -20}));
    EXPECT_EQ(range->GetSegmentTotalPoints(), 10001);
    EXPECT_EQ(log.Take(), RangeEventLog::ChangeOnly()); // the range is not enabled
    EXPECT_TRUE(KeepsInvariants(range->Segments()));
}

TEST_F(SegmentTableTest, DeletionKeepsOneSegmentWithTwoPoints)
{
    RangeEventLog log(*range);
    // The only segment can't be deleted, as the table may never be empty.
    range->DeleteSegment(0);
    EXPECT_EQ(range->GetSegmentCount(), 1);
    EXPECT_TRUE(log.Take().empty());

    SetThreeSegments();
    range->DeleteSegment(1);
    ASSERT_EQ(range->GetSegmentCount(), 2);
    EXPECT_EQ(range->GetSegmentStart(1), 400.0); // a gap, nothing stretched
    // Leaves the one-point segment at 50 on its own, where one point is no longer allowed, so its
    // count is raised from 1 to 2.
    range->DeleteSegment(1);
    ASSERT_EQ(range->GetSegmentCount(), 1);
    EXPECT_EQ(range->GetSegmentPoints(0), 2);
}

TEST_F(SegmentTableTest, EditsRebuildOnlyASegmentSweep)
{
    // Plan events come only from an enabled range; without this, each edit would log no more than
    // the change.
    range->SetEnabled(true);
    RangeEventLog log(*range);
    range->SetSegmentStop(0, 100); // LIN: the table changes, the points do not
    EXPECT_EQ(log.Take(), RangeEventLog::ChangeOnly());
    EXPECT_EQ(range->PointCount(), 201);

    range->SetSweepType(kSweepSegm);
    log.Take();
    range->SetSegmentPoints(0, 7);
    EXPECT_EQ(log.Take(), RangeEventLog::PlanEvents());
    ASSERT_EQ(range->PointCount(), 7);
    EXPECT_EQ(range->Point(6)->Frequency, 100.0);

    // Only changes how the table is shown, so the points event is raised but no new plan.
    // Switching a column below alters what the points are measured with and does raise the plan
    // events.
    range->SetSegmentCenterPriority(true);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"points", "change"}));
    range->SetSegmentListIFBW(true);
    EXPECT_EQ(log.Take(), RangeEventLog::PlanEvents());
}

// A segment's level, IF bandwidth or delay, and the switches of those
// columns, move no point: a held segment sweep keeps what its points
// measured, to be measured again at the new values, and the average starts
// over, as after a new IF bandwidth of a linear sweep. An edit that moves a
// point, and a power sweep's levels (its stimulus), start from unmeasured
// points.
TEST_F(SegmentTableTest, ALevelBandwidthOrDelayEditKeepsWhatThePointsMeasured)
{
    SetThreeSegments();
    range->SetEnabled(true);
    range->SetAverageFactor(8);
    range->SetAverageEnabled(true);
    RangeEventLog log(*range);
    // Gives each point and channel different values, so a point that was shifted, swapped or
    // cleared shows up in the comparison. ProcessPoint comes last because it works on the values
    // set before it.
    const auto measure = [&] {
        for (int i = 0; i < range->PointCount(); ++i) {
            range->SetPointAbsValue(0, i, TComplex(0.9, i));
            range->SetPointAbsValue(1, i, TComplex(0.2, -i));
            range->SetPointSParam(0, i, std::polar(0.3 + 0.01 * i, -0.5 * i));
            range->SetPointSParam(1, i, std::polar(0.8 - 0.01 * i, 0.3 * i));
            range->SetPointRefValue(i, TComplex(1.0, 0.1 * i));
            range->ProcessPoint(i);
        }
        return Held();
    };
    // Point 5 lies in the second segment.
    constexpr int kPoint = 5;
    // The cases build on one another, so their order matters: the bandwidth of 300 set in the
    // second case is still expected until the columns go off. Then the point falls back to the
    // sweep's own 10000 and -10, although the table keeps its values.
    const struct {
        const char* name;
        std::function<void(TRange&)> edit;
        bool keeps;
        int ifbw;
        double power, delay;
    } cases[] = {
        {"the IF bandwidth column on", [](TRange& r) { r.SetSegmentListIFBW(true); }, true, 1000, -10, 0},
        {"a segment's IF bandwidth", [](TRange& r) { r.SetSegmentIFBW(1, 300); }, true, 300, -10, 0},
        {"the power column on", [](TRange& r) { r.SetSegmentPower(1, -20); r.SetSegmentListPower(true); }, true, 300,
         -20, 0},
        {"a segment's power", [](TRange& r) { r.SetSegmentPower(1, -25); }, true, 300, -25, 0},
        {"the delay column on", [](TRange& r) { r.SetSegmentListDelay(true); }, true, 300, -25, 0},
        {"a segment's delay", [](TRange& r) { r.SetSegmentDelay(1, 2); }, true, 300, -25, 2},
        {"the columns off",
         [](TRange& r) {
             r.SetSegmentListIFBW(false);
             r.SetSegmentListPower(false);
             r.SetSegmentListDelay(false);
         },
         true, 10000, -10, 0},
        {"a segment's points", [](TRange& r) { r.SetSegmentPoints(1, 12); }, false, 10000, -10, 0},
        {"a segment's stop", [](TRange& r) { r.SetSegmentStop(1, 250); }, false, 10000, -10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Measured again for each case, since a case that moves points leaves them unmeasured for
        // the next one.
        const std::vector<HeldPoint> held = measure();
        // A count other than zero, so that the reset to 0 can be seen after the edit.
        range->SetAverageCount(3);
        log.Take();
        c.edit(*range);
        // Some cases make several edits and log several events; only the last one is fixed for all
        // of them.
        EXPECT_EQ(log.Take().back(), "change");
        EXPECT_EQ(range->AverageCount(), 0);
        EXPECT_EQ(range->Point(kPoint)->IFBW, c.ifbw);
        EXPECT_EQ(range->Point(kPoint)->Power, c.power);
        EXPECT_EQ(range->GetPointDelay(kPoint), c.delay);
        if (c.keeps) {
            // Shown as measured: no fixture simulation is on.
            EXPECT_EQ(Held(), held);
            for (int i = 0; i < range->PointCount(); ++i)
                EXPECT_EQ(range->Point(i)->SParam, held[static_cast<size_t>(i)].measured) << i;
        } else {
            EXPECT_TRUE(Unmeasured());
        }
    }

    // Here the level is the stimulus itself, so a new stop power moves the points and nothing
    // measured may be kept.
    range->SetSweepType(kSweepPow);
    measure();
    range->SetStopPower(-5);
    EXPECT_TRUE(Unmeasured());
}

TEST_F(SegmentTableTest, OutOfTableIndicesChangeNothing)
{
    RangeEventLog log(*range);
    // The fresh table has one segment, so these are just before it, just past it and far beyond.
    // Setters and deletion ignore such an index, insertion returns false and the getter returns 0.
    for (int i : {-1, 1, 1000}) {
        range->SetSegmentStart(i, 100);
        range->SetSegmentPoints(i, 5);
        range->SetSegmentIFBW(i, 100);
        EXPECT_FALSE(range->InsertSegment(i));
        range->DeleteSegment(i);
        EXPECT_EQ(range->GetSegmentPoints(i), 0);
    }
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(range->Segments()[0], DefaultSegment(kLower));
}

TEST_F(SegmentTableTest, RandomEditsKeepTheInvariants)
{
    // A linear sweep keeps the edits cheap (no rebuilds); the table rules are the same.
    std::mt19937 random(2650);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    auto frequency = [&] { return std::uniform_real_distribution<double>(-100.0, 1500.0)(random); };

    for (int step = 0; step < 5000; ++step) {
        // Reaches one past each end of the table, so invalid indices are mixed in with the valid
        // ones.
        const int i = pick(-1, range->GetSegmentCount());
        // Two of the eleven kinds insert and one deletes, so the table tends to grow and the edits
        // meet neighbours on both sides.
        const int kind = pick(0, 10);
        switch (kind) {
        case 0: range->SetSegmentStart(i, frequency()); break;
        case 1: range->SetSegmentStop(i, frequency()); break;
        case 2: range->SetSegmentCenter(i, frequency()); break;
        case 3: range->SetSegmentSpan(i, frequency() / 4); break;
        case 4: range->SetSegmentPoints(i, pick(-5, 4000)); break;
        case 5: range->SetSegmentIFBW(i, pick(-100, 50000)); break;
        case 6: range->SetSegmentPower(i, frequency() / 10 - 60); break;
        case 7: range->SetSegmentDelay(i, frequency() / 3); break;
        case 8:
        case 9: range->InsertSegment(i); break;
        default: range->DeleteSegment(i); break;
        }
        // Checked after every step and stops at the first failure, so the message names the edit
        // that broke the table.
        ASSERT_TRUE(KeepsInvariants(range->Segments())) << "step " << step << " edit " << kind << " index " << i;
    }
    EXPECT_GT(range->GetSegmentCount(), 3); // the sequence really grew a table

    // Switching to the segment sweep must take the table as it stands: nothing is adjusted, and
    // the points built match its total.
    const TSegments table = range->Segments();
    range->SetSweepType(kSweepSegm);
    EXPECT_EQ(range->Segments(), table);
    EXPECT_EQ(range->PointCount(), range->GetSegmentTotalPoints());
}

TEST_F(SegmentTableTest, TablesFromOutsideAreBroughtIntoOrder)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // Only the invariants and the point count are checked, not which repair was chosen. The 12000
    // one-point segments exceed 10001 points even at the minimum of one each, so lowering counts
    // can't be enough and segments have to go.
    const struct {
        const char* name;
        TSegments table;
    } cases[] = {
        {"empty", {}},
        {"overlapping and unordered", {{500, 600, 5, 100, 0, 0}, {100, 700, 5, 100, 0, 0}, {10, 20, 5, 100, 0, 0}}},
        {"too many points", {{100, 200, 9000, 100, 0, 0}, {300, 400, 9000, 100, 0, 0}, {500, 600, 2, 100, 0, 0}}},
        {"more segments than points allow", TSegments(12000, Segment{100, 100, 1, 100, 0, 0})},
        {"not numbers", {{kNaN, kNaN, 5, 0, kNaN, kNaN}, {300, 2000, 1, -5, -1, 20}}},
        {"outside the limits", {{-50, 0.1, 0, 10, 400, -80}}},
        {"a lone one-point segment", {{100, 100, 1, 100, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        range = CreateOwned<TRange>(nullptr);
        SetTable(c.table);
        EXPECT_TRUE(KeepsInvariants(range->Segments()));
        EXPECT_EQ(range->PointCount(), range->GetSegmentTotalPoints());
    }

    // The counterpart: a table that already meets the rules must come through unchanged, including
    // touching segments, a one-point segment among others and a power at the upper limit of 3.
    const TSegments valid = {{100, 200, 11, 300, 0.5, -20}, {200, 200, 1, 300, 0.5, -20}, {300, 400, 7, 30, 0, 3}};
    SetTable(valid);
    EXPECT_EQ(range->Segments(), valid);
}

} // namespace
} // namespace zl
