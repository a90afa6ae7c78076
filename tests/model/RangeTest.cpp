/*
 * Checks the core of TRange: applying a whole parameter set, deciding whether it alters the sweep,
 * rebuilding the points and telling subscribers in a fixed order. Many tests write a marker into
 * an existing point, because a rebuild replaces the points and so wipes the marker. The rest cover
 * the comparison a calibration relies on, the repair of unusable values, averaging, copying, and
 * the order of steps when a range is destroyed. Whether the range is enabled decides which events
 * are raised, so tests that expect plan events enable it first.
 */
#include "model/Range.h"

#include "tests/model/RangeEventLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace zl {
namespace {

using test::RangeEventLog;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The range starts disabled and has no owner, so a test that expects plan or point events has to
// enable it.
struct RangeTest : testing::Test {
    FOwned<TRange> range = CreateOwned<TRange>(nullptr);

    // The range's set with one change applied.
    void Apply(const std::function<void(RangeParam&)>& edit, bool force = false)
    {
        // GetParams fills copies, so the edit has no effect on the range until ApplyParams takes
        // the set.
        RangeParam p;
        TSegments s;
        range->GetParams(p, s);
        edit(p);
        range->ApplyParams(force, s, p);
    }
};

TEST_F(RangeTest, NewRangeHasTheDefaultsAndItsPoints)
{
    const RangeParam& p = range->Params();
    EXPECT_EQ(p.NPoints, 201);
    EXPECT_EQ(p.SweepMode, kSweepLin);
    EXPECT_EQ(p.CommonIFBW, 10000);
    EXPECT_EQ(p.MinFrequency, 0.3);
    EXPECT_EQ(p.MaxFrequency, 1300.0);
    EXPECT_DOUBLE_EQ(p.FixedFreq, 650.15);
    EXPECT_EQ(p.OutputPower, -10.0);
    EXPECT_EQ(p.AverageFactor, 10);
    EXPECT_EQ(p.FOMAdjPeriod, 2);
    EXPECT_FALSE(range->Enabled());
    EXPECT_FALSE(range->Busy());
    EXPECT_TRUE(range->UserCorrection);

    ASSERT_EQ(range->GetSegmentCount(), 1);
    // The table is not empty even in a linear sweep: it holds one segment with both ends at the
    // lower limit and two points.
    EXPECT_EQ(range->Segments()[0], (Segment{0.3, 0.3, 2, 10000, 0.0, -10.0}));

    ASSERT_EQ(range->PointCount(), 201);
    EXPECT_EQ(range->Point(0)->Frequency, 0.3);
    EXPECT_EQ(range->Point(200)->Frequency, 1300.0);
    EXPECT_EQ(range->Point(0)->IFBW, 10000);
    EXPECT_EQ(range->Point(0)->Power, -10.0);
}

TEST_F(RangeTest, FreshPointHoldsTheUnmeasuredValues)
{
    const TFPoint* point = range->Point(5);
    ASSERT_NE(point, nullptr);
    // Unmeasured values are tiny instead of zero. AverageValue uses that to tell a fresh point
    // from a measured one.
    for (const TComplex& v : {point->AbsValue[0], point->AbsValue[1], point->SParam[0], point->SParam[1], point->RefValue})
        EXPECT_EQ(v, TComplex(1e-10, 0.0));
    EXPECT_EQ(point->PowerLevel, -100.0);

    // The same block of ten fills entries 20 to 29 and 30 to 39. The probes below sit at the edges
    // of the neighbouring entries, which stay zero.
    const std::vector<int32_t> preset = {0, 1, 0, 220, 0, 4095, 0, 0, 5, 0};
    EXPECT_EQ(std::vector<int32_t>(point->Settings.begin() + 20, point->Settings.begin() + 30), preset);
    EXPECT_EQ(std::vector<int32_t>(point->Settings.begin() + 30, point->Settings.begin() + 40), preset);
    for (int i : {0, 19, 40, 51})
        EXPECT_EQ(point->Settings[i], 0) << i;
}

TEST_F(RangeTest, PointLookupsStayInsideTheList)
{
    // Valid indexes are 0 to 200 for 201 points. Outside them the lookup gives null, so callers
    // need to check the result, even for index 0 once the list has been cleared.
    EXPECT_EQ(range->Point(-1), nullptr);
    EXPECT_EQ(range->Point(201), nullptr);
    EXPECT_EQ(range->BasePoint(201), nullptr);
    range->Clear();
    EXPECT_EQ(range->Point(0), nullptr);
    EXPECT_EQ(range->BasePoint(0), nullptr);
}

TEST_F(RangeTest, ChangedSetRaisesPlanAndPointsUnderBusyThenChange)
{
    range->SetEnabled(true);
    RangeEventLog log(*range);
    int pointsSeenByPlan = -1;
    // A handler set by hand looks at the range during the event: it is busy, and the list already
    // has its new length, so a subscriber may read the points at once.
    range->OnPlanChange = [&](TFObject* sender) {
        EXPECT_EQ(sender, range.get());
        EXPECT_TRUE(range->Busy());
        pointsSeenByPlan = range->PointCount();
    };
    Apply([](RangeParam& p) { p.NPoints = 11; });
    EXPECT_EQ(pointsSeenByPlan, 11); // the new list exists before anyone hears of it
    EXPECT_FALSE(range->Busy());

    // The plan handler was replaced above, so a new log records the full sequence for the second
    // change.
    RangeEventLog full(*range);
    Apply([](RangeParam& p) { p.NPoints = 21; });
    EXPECT_EQ(full.Take(), RangeEventLog::PlanEvents());
}

TEST_F(RangeTest, DisabledRangeRaisesOnlyTheChange)
{
    RangeEventLog log(*range);
    Apply([](RangeParam& p) { p.MaxFrequency = 500.0; });
    EXPECT_EQ(log.Take(), RangeEventLog::ChangeOnly());
    // The points are rebuilt even while the range is disabled; only the notifications are reduced.
    EXPECT_EQ(range->Point(range->PointCount() - 1)->Frequency, 500.0);
}

TEST_F(RangeTest, UnchangedSetKeepsThePointsUnlessForced)
{
    range->SetEnabled(true);
    RangeEventLog log(*range);
    range->SweepTime = 120.0;
    range->SweepTimeCount = 7;
    // A new point starts at -100, so finding 5 later means the same point is still there.
    range->Point(0)->PowerLevel = 5.0; // a rebuilt point would not keep it

    // Applying an identical set raises nothing and keeps the points, but the measured sweep time
    // and its count are still reset.
    Apply([](RangeParam&) {});
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(range->Point(0)->PowerLevel, 5.0);
    EXPECT_EQ(range->SweepTime, 0.0);
    EXPECT_EQ(range->SweepTimeCount, 0);

    // Forcing rebuilds and notifies as if the set had changed.
    Apply([](RangeParam&) {}, /*force=*/true);
    EXPECT_EQ(log.Take(), RangeEventLog::PlanEvents());
    EXPECT_EQ(range->PointCount(), 201);
}

// How the segment table is shown is no part of the sweep: a set that differs
// only there takes it without a new plan, as the table's key does, in a
// segment sweep showing the points anew, elsewhere only the change.
TEST_F(RangeTest, ASetDifferingOnlyInHowTheTableIsShownKeepsThePoints)
{
    // Neither case has a plan event, although the range is enabled.
    const struct {
        uint8_t mode;
        std::vector<std::string> events;
    } cases[] = {{kSweepSegm, {"points", "change"}}, {kSweepLin, RangeEventLog::ChangeOnly()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.mode});
        range = CreateOwned<TRange>(nullptr);
        // The type is set before the log is attached, so the events of that switch are not
        // counted.
        range->SetSweepType(c.mode);
        range->SetEnabled(true);
        RangeEventLog log(*range);
        range->Point(0)->PowerLevel = 5.0; // a rebuilt point would not keep it
        Apply([](RangeParam& p) { p.SegmentCenterPriority = true; });
        EXPECT_EQ(log.Take(), c.events);
        EXPECT_TRUE(range->Params().SegmentCenterPriority);
        EXPECT_EQ(range->Point(0)->PowerLevel, 5.0);
    }
}

TEST_F(RangeTest, PointsAreLimitedWhenApplied)
{
    // ApplyParams holds the count between 2 and 10001 itself, so a set that did not pass through
    // SetPoints is limited as well.
    const struct {
        int asked;
        int stored;
    } cases[] = {{1, 2}, {0, 2}, {-5, 2}, {20000, 10001}, {10001, 10001}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        Apply([&](RangeParam& p) { p.NPoints = c.asked; });
        EXPECT_EQ(range->Params().NPoints, c.stored);
        EXPECT_EQ(range->PointCount(), c.stored);
    }
}

TEST_F(RangeTest, OnlyTheFieldsOfTheSweepTypeInEffectCount)
{
    // A field counts only if the current sweep type uses it: a power sweep ignores the start
    // frequency but takes the CW frequency, and a segment sweep ignores the common point count but
    // takes the common bandwidth. The FOM fields count only while that mode is on. Averaging and
    // fixture files count too.
    const struct {
        const char* name;
        uint8_t mode;
        std::function<void(RangeParam&)> edit;
        bool changes;
    } cases[] = {
        {"POW ignores the start frequency", kSweepPow, [](RangeParam& p) { p.MinFrequency = 10; }, false},
        {"POW takes the CW frequency", kSweepPow, [](RangeParam& p) { p.FixedFreq = 10; }, true},
        {"POW takes the delay", kSweepPow, [](RangeParam& p) { p.CommonDelay = 1; }, true},
        {"LIN ignores the power sweep", kSweepLin, [](RangeParam& p) { p.MinPower = -20; }, false},
        {"LIN takes the slope", kSweepLin, [](RangeParam& p) { p.PowerSlope = 0.5; }, true},
        {"LIN ignores the segments", kSweepLin, [](RangeParam& p) { p.SegmentListPower = true; }, false},
        {"SEGM ignores the points", kSweepSegm, [](RangeParam& p) { p.NPoints = 11; }, false},
        {"SEGM takes the list switches", kSweepSegm, [](RangeParam& p) { p.SegmentListDelay = true; }, true},
        {"SEGM takes the common IF bandwidth", kSweepSegm, [](RangeParam& p) { p.CommonIFBW = 300; }, true},
        {"FOM fields while the mode is off", kSweepLin, [](RangeParam& p) { p.FOMOffset[0] = 5; }, false},
        {"switching the FOM mode", kSweepLin, [](RangeParam& p) { p.FOMState = true; }, true},
        {"fixture file", kSweepLin, [](RangeParam& p) { p.EmbFile[1] = "x.s2p"; }, true},
        {"averaging", kSweepPow, [](RangeParam& p) { p.AverageFactor = 3; }, true},
        {"sweep type", kSweepLin, [](RangeParam& p) { p.SweepMode = kSweepLog; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        range = CreateOwned<TRange>(nullptr);
        range->SetSweepType(c.mode);
        RangeEventLog log(*range);
        range->Point(0)->PowerLevel = 5.0; // a rebuilt point would not keep it
        Apply(c.edit);
        // Event and rebuild must go together: an ignored field gives neither, and one that counts
        // gives both.
        EXPECT_EQ(!log.Take().empty(), c.changes);
        EXPECT_EQ(range->Point(0)->PowerLevel != 5.0, c.changes);
    }
}

TEST_F(RangeTest, SameParamsComparesWhatACalibrationDependsOn)
{
    // This comparison is looser than the one made when a set is applied. Delay and averaging lead
    // to a rebuild there but do not make a calibration unusable, so they count as the same here.
    // Frequencies, points, power, impedance and the FOM mode do matter, as far as the sweep type
    // uses them. With the segments' own powers off, a segment's power is ignored and the common
    // one counts.
    const struct {
        const char* name;
        uint8_t mode;
        std::function<void(RangeParam&, TSegments&)> edit;
        bool same;
    } cases[] = {
        {"LIN, other delay", kSweepLin, [](RangeParam& p, TSegments&) { p.CommonDelay = 5; }, true},
        {"LIN, other averaging", kSweepLin, [](RangeParam& p, TSegments&) { p.AverageEnabled = true; }, true},
        {"LIN, other points", kSweepLin, [](RangeParam& p, TSegments&) { p.NPoints = 11; }, false},
        {"LIN, other power", kSweepLin, [](RangeParam& p, TSegments&) { p.OutputPower = -20; }, false},
        {"LOG, other stop", kSweepLog, [](RangeParam& p, TSegments&) { p.MaxFrequency = 20; }, false},
        {"POW, other start frequency", kSweepPow, [](RangeParam& p, TSegments&) { p.MinFrequency = 9; }, true},
        {"POW, other CW frequency", kSweepPow, [](RangeParam& p, TSegments&) { p.FixedFreq = 9; }, false},
        {"grid, anything", kSweepCalGrid, [](RangeParam& p, TSegments&) { p.NPoints = 5; }, true},
        {"SEGM, segment power with own powers off", kSweepSegm,
         [](RangeParam&, TSegments& s) { s[0].Power = 0; }, true},
        {"SEGM, common power with own powers off", kSweepSegm,
         [](RangeParam& p, TSegments&) { p.OutputPower = 0; }, false},
        {"SEGM, other segment points", kSweepSegm, [](RangeParam&, TSegments& s) { s[0].Points = 3; }, false},
        {"SEGM, one more segment", kSweepSegm, [](RangeParam&, TSegments& s) { s.push_back(s[0]); }, false},
        {"other impedance", kSweepLin, [](RangeParam& p, TSegments&) { p.ZConvValue[1] = 75; }, false},
        {"other FOM mode", kSweepLin, [](RangeParam& p, TSegments&) { p.FOMState = true; }, false},
        {"FOM offset while off", kSweepLin, [](RangeParam& p, TSegments&) { p.FOMOffset[1] = 1; }, true},
        {"other sweep type", kSweepLin, [](RangeParam& p, TSegments&) { p.SweepMode = kSweepLog; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        range = CreateOwned<TRange>(nullptr);
        range->SetSweepType(c.mode);
        RangeParam p;
        TSegments s;
        range->GetParams(p, s);
        // The untouched set has to match first; otherwise a false result below would prove
        // nothing.
        EXPECT_TRUE(range->SameParams(s, p));
        c.edit(p, s);
        EXPECT_EQ(range->SameParams(s, p), c.same);
    }
}

TEST_F(RangeTest, SameParamsComparesFomFieldsWhileTheModeIsOn)
{
    range->SetFOMState(true);
    RangeParam p;
    TSegments s;
    range->GetParams(p, s);
    // The counterpart of the case above with the mode off: once it is on, a different divider
    // makes the sets differ.
    p.FOMDivider[1] = 3;
    EXPECT_FALSE(range->SameParams(s, p));
}

TEST_F(RangeTest, GetParamsHandsOutCopies)
{
    RangeParam p;
    TSegments s;
    range->GetParams(p, s);
    // Changing the returned set and emptying the returned table must leave the range as it was.
    p.NPoints = 3;
    s.clear();
    EXPECT_EQ(range->Params().NPoints, 201);
    EXPECT_EQ(range->GetSegmentCount(), 1);
}

TEST_F(RangeTest, ValuesThatWouldBreakTheSweepNeverEnter)
{
    // Values that are not finite are replaced, not clamped: minus infinity gives -10 and not the
    // lowest level of -55. The others move to the nearest usable value: bandwidth 0 to 10, delay
    // -4 to 0, dividers 0 and -3 to 1, multipliers to plus or minus 1000, port 7 to 1 and
    // averaging factor 0 to 1.
    Apply([](RangeParam& p) {
        p.MinFrequency = kNaN;
        p.MaxFrequency = 100.0;
        p.OutputPower = -kInf;
        p.CommonIFBW = 0;
        p.CommonDelay = -4;
        p.FOMDivider = {0, -3};
        p.FOMMultiplier = {5000, -5000};
        p.FOMAdjPort = 7;
        p.AverageFactor = 0;
    });
    const RangeParam& r = range->Params();
    EXPECT_EQ(r.MinFrequency, 0.3);
    EXPECT_EQ(r.MaxFrequency, 100.0);
    EXPECT_EQ(r.OutputPower, -10.0);
    EXPECT_EQ(r.CommonIFBW, 10);
    EXPECT_EQ(r.CommonDelay, 0.0);
    EXPECT_EQ(r.FOMDivider, (std::array<int32_t, 2>{1, 1}));
    EXPECT_EQ(r.FOMMultiplier, (std::array<int32_t, 2>{1000, -1000}));
    EXPECT_EQ(r.FOMAdjPort, 1);
    EXPECT_EQ(r.AverageFactor, 1);
}

TEST_F(RangeTest, RebuildClampsFrequenciesAndPowersToTheLimits)
{
    // Finite values beyond the limits are clamped. The power ends are limited as well, although
    // the linear sweep in effect does not use them.
    Apply([](RangeParam& p) {
        p.MinFrequency = 0.1;
        p.MaxFrequency = 2000;
        p.MinPower = -80;
        p.MaxPower = 10;
    });
    EXPECT_EQ(range->Params().MinFrequency, 0.3);
    EXPECT_EQ(range->Params().MaxFrequency, 1300.0);
    EXPECT_EQ(range->Params().MinPower, -55.0);
    EXPECT_EQ(range->Params().MaxPower, 3.0);
}

TEST_F(RangeTest, BusyIsClearedWhenASubscriberThrows)
{
    // The points event is raised only while the range is enabled, so without this the handler
    // would not run.
    range->SetEnabled(true);
    range->OnPointsChange = [](TFObject*) { throw std::runtime_error("subscriber"); };
    EXPECT_THROW(Apply([](RangeParam& p) { p.NPoints = 3; }), std::runtime_error);
    // The exception passes through to the caller, yet the flag must be down again, or the range
    // would look busy for good.
    EXPECT_FALSE(range->Busy());
}

TEST_F(RangeTest, AverageValue)
{
    const TComplex previous(1.0, 2.0);
    const TComplex value(5.0, -2.0);
    EXPECT_EQ(range->AverageValue(previous, value), value); // averaging off

    range->SetAverageEnabled(true);
    range->SetAverageCount(3);
    // With a count of 3 the new value weighs 1/4: 1 + (5 - 1)/4 = 2 and 2 + (-2 - 2)/4 = 1.
    EXPECT_EQ(range->AverageValue(previous, value), TComplex(2.0, 1.0));
    // A fresh point (1e-10) or a smaller value is replaced, not averaged.
    EXPECT_EQ(range->AverageValue(TComplex(1e-10, 0.0), value), value);
    EXPECT_EQ(range->AverageValue(TComplex(1e-11, 0.0), value), value);
    // A new value of zero is taken as it is; averaging would have given (0.75, 1.5).
    EXPECT_EQ(range->AverageValue(previous, TComplex(0.0, 0.0)), TComplex(0.0, 0.0));
}

TEST_F(RangeTest, AveragingSettersClampAndRestartTheCount)
{
    // The factor is held between 1 and 999 and the count between 0 and 999, so the count may be
    // zero but the factor may not.
    range->SetAverageFactor(0);
    EXPECT_EQ(range->Params().AverageFactor, 1);
    range->SetAverageFactor(1000);
    EXPECT_EQ(range->Params().AverageFactor, 999);
    range->SetAverageCount(-5);
    EXPECT_EQ(range->AverageCount(), 0);
    range->SetAverageCount(5000);
    EXPECT_EQ(range->AverageCount(), 999);

    range->SetEnabled(true);
    RangeEventLog log(*range);
    range->SetAverageEnabled(true);
    // Averaging does not move the points, so the plan event comes without a points event.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"plan+busy", "change"}));
    EXPECT_EQ(range->AverageCount(), 0);

    // The count is progress and not a setting, so changing it raises the plan event but no change.
    range->SetAverageCount(4);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"plan+busy"}));
    // A new factor restarts the count from 4 to 0, while repeating the same factor below does
    // nothing.
    range->SetAverageFactor(20);
    EXPECT_EQ(range->AverageCount(), 0);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"plan+busy", "change"}));
    range->SetAverageFactor(20);
    EXPECT_TRUE(log.Take().empty());

    range->SetAverageCount(4);
    // Disabling clears the count too. The one event found below comes from setting the count to 4.
    range->SetEnabled(false);
    EXPECT_EQ(range->AverageCount(), 0);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"plan+busy"})); // switching raises nothing
}

TEST_F(RangeTest, CopiesTakeTheSettingsButNotDelayOrAveraging)
{
    range->SetSweepType(kSweepLog);
    range->SetPoints(51);
    // The delay, the averaging switch and the factor get values other than their defaults, so the
    // checks on the copy can tell a reset from a carried-over value.
    range->SetMeasDelay(2.5);
    range->SetAverageEnabled(true);
    range->SetAverageFactor(64);
    range->InsertSegment(0);
    range->SetEnabled(true);

    auto copy = CreateOwned<TRange>(nullptr, *range);
    EXPECT_EQ(copy->Params().SweepMode, kSweepLog);
    EXPECT_EQ(copy->Params().NPoints, 51);
    EXPECT_EQ(copy->PointCount(), 51);
    EXPECT_EQ(copy->Segments(), range->Segments());
    EXPECT_EQ(copy->Params().CommonDelay, 0.0);
    EXPECT_FALSE(copy->Params().AverageEnabled);
    EXPECT_EQ(copy->Params().AverageFactor, 10);
    // A copy starts disabled even though its source is enabled.
    EXPECT_FALSE(copy->Enabled());
}

TEST_F(RangeTest, RangeFromAStoredSetGetsAUsableTable)
{
    RangeParam p;
    p.NPoints = 20000;
    p.CommonDelay = 3;
    // An empty table is replaced by one default segment at the lower limit, the point count is cut
    // to 10001, and the delay is dropped as it is for copies.
    auto stored = CreateOwned<TRange>(nullptr, TSegments{}, p);
    EXPECT_EQ(stored->GetSegmentCount(), 1);
    EXPECT_EQ(stored->Segments()[0], DefaultSegment(0.3));
    EXPECT_EQ(stored->Params().NPoints, 10001);
    EXPECT_EQ(stored->Params().CommonDelay, 0.0);
}

// The owner sees the range disabled when it is told of its removal.
class Owner : public TFContainer {
public:
    using TFContainer::TFContainer;
    void Remove(TFObject* object) override
    {
        // The state is read before the base class removes the object. The cast succeeds only while
        // the object is still a whole TRange, so a removal that came later in its destruction
        // would leave the start values below untouched.
        if (auto* r = dynamic_cast<TRange*>(object)) {
            removedEnabled = r->Enabled();
            removedPoints = r->PointCount();
        }
        TFContainer::Remove(object);
    }
    // Both start values fail the test, so it cannot pass if Remove does not see the range.
    bool removedEnabled = true;
    int removedPoints = -1;
};

TEST(RangeOwnership, DestroyingARangeDisablesItAndLeavesItsOwner)
{
    auto owner = CreateOwned<Owner>(nullptr);
    // The container keeps the new range among its members, so a plain pointer is enough here.
    TRange* range = TFObject::Create<TRange>(owner.get());
    EXPECT_EQ(owner->Members(), TMembers{range});
    range->SetEnabled(true);
    // Destruction has an order to keep: disable the range, drop its points, then leave the owner,
    // which therefore does not see a live sweep on its way out.
    TFObject::Destroy(range);
    EXPECT_TRUE(owner->Members().empty());
    EXPECT_FALSE(owner->removedEnabled);
    EXPECT_EQ(owner->removedPoints, 0); // points go before the range leaves its owner
}

} // namespace
} // namespace zl
