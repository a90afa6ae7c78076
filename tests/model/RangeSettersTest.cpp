/*
 * Checks how the setters of TRange turn a requested value into a stored one: rounding, clamping to
 * the limits, and moving the other end of a sweep when the two would cross or come too close. Most
 * tests bring a range into a start state, call one setter, then compare the stored parameters with
 * the generated point list, since both must agree. An event log shows which calls notify
 * subscribers and which stay silent. The sweep type matters throughout, because a setter that
 * belongs to another type leaves the sweep alone.
 */
#include "model/Range.h"

#include "model/ModeFlags.h"
#include "platform/Errors.h"
#include "tests/model/RangeEventLog.h"
#include "tests/support/ScopedState.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace zl {
namespace {

using test::RangeEventLog;

// Each test gets its own range without an owner. The helpers change it through ApplyParams, so a
// start state does not depend on the setters being tested.
struct RangeSettersTest : testing::Test {
    FOwned<TRange> range = CreateOwned<TRange>(nullptr);

    // Edits a copy of the current set and applies it unforced, so the fields left alone, the sweep
    // type included, keep their values.
    void Set(const std::function<void(RangeParam&)>& edit)
    {
        RangeParam p;
        TSegments s;
        range->GetParams(p, s);
        edit(p);
        range->ApplyParams(false, s, p);
    }
    // Both ends go in together. Two setter calls would link them: raising the start past the old
    // stop would drag the stop along.
    void SetFrequencies(double start, double stop)
    {
        Set([&](RangeParam& p) {
            p.MinFrequency = start;
            p.MaxFrequency = stop;
        });
    }
    void SetPowers(double start, double stop)
    {
        Set([&](RangeParam& p) {
            p.MinPower = start;
            p.MaxPower = stop;
        });
    }
};

// A setter called on a sweep from start0 to stop0, and the ends and centre
// priority it should leave.
struct EndsCase {
    const char* name;
    double start0, stop0;
    std::function<void(TRange&)> set;
    double start, stop;
    bool centerPriority;
};

TEST_F(RangeSettersTest, FrequencySettersLinkAndClamp)
{
    // With 201 points the narrowest non-zero span is 0.0002 MHz, or 200 steps of 1 Hz. An end set
    // closer than that snaps onto the other end, while a span of 0.0001 is widened to 0.0002. A
    // span that does not fit is shifted: 100 around centre 11 becomes 0.3 to 100.3. A centre keeps
    // its place and narrows the span instead: centre 1 leaves 0.7 below it, giving 0.3 to 1.7.
    const EndsCase cases[] = {
        {"start above the upper limit", 0.3, 1300, [](TRange& r) { r.SetStartFrequency(2000); }, 1300, 1300, false},
        {"start above the stop", 100, 200, [](TRange& r) { r.SetStartFrequency(500); }, 500, 500, false},
        {"start closer to the stop than the points allow", 50, 100.0001,
         [](TRange& r) { r.SetStartFrequency(100); }, 100.0001, 100.0001, false},
        {"start below the lower limit", 100, 200, [](TRange& r) { r.SetStartFrequency(0); }, 0.3, 200, false},
        {"stop below the start", 100, 200, [](TRange& r) { r.SetStopFrequency(50); }, 50, 50, false},
        {"stop below the lower limit", 100, 200, [](TRange& r) { r.SetStopFrequency(0.1); }, 0.3, 0.3, false},
        {"stop closer to the start than the points allow", 100, 200,
         [](TRange& r) { r.SetStopFrequency(100.0001); }, 100, 100, false},
        {"span of exactly zero", 100, 200, [](TRange& r) { r.SetSpanFrequency(0); }, 150, 150, true},
        {"span below the minimum", 100, 200, [](TRange& r) { r.SetSpanFrequency(0.0001); }, 149.9999, 150.0001, true},
        {"span wider than the range", 100, 200, [](TRange& r) { r.SetSpanFrequency(5000); }, 0.3, 1300, true},
        {"span that does not fit around the centre", 1, 21, [](TRange& r) { r.SetSpanFrequency(100); }, 0.3, 100.3,
         true},
        {"centre near the lower limit", 50, 150, [](TRange& r) { r.SetCenterFrequency(1); }, 0.3, 1.7, true},
        {"centre above the upper limit", 100, 200, [](TRange& r) { r.SetCenterFrequency(2000); }, 1300, 1300, true},
        {"centre of a span below the minimum", 100, 100.0001, [](TRange& r) { r.SetCenterFrequency(500); }, 500, 500,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        range = CreateOwned<TRange>(nullptr);
        SetFrequencies(c.start0, c.stop0);
        // The flag starts at the opposite value, so the check further down proves that the setter
        // wrote it.
        range->SetCenterPriority(!c.centerPriority);
        c.set(*range);
        EXPECT_NEAR(range->Params().MinFrequency, c.start, 1e-9);
        EXPECT_NEAR(range->Params().MaxFrequency, c.stop, 1e-9);
        EXPECT_EQ(range->CenterPriority(), c.centerPriority);
        // The point list has to follow the stored start, not just the parameter.
        EXPECT_NEAR(range->Point(0)->Frequency, c.start, 1e-9);
    }
}

TEST_F(RangeSettersTest, UnchangedValueRaisesNothingButStillSetsThePriority)
{
    SetFrequencies(100, 200);
    RangeEventLog log(*range);
    // 100 is already the span of 100 to 200, so nothing is raised, yet the call still marks the
    // centre and span as the pair the user works with.
    range->SetSpanFrequency(100);
    EXPECT_TRUE(range->CenterPriority());
    range->SetStartFrequency(100);
    EXPECT_FALSE(range->CenterPriority());
    range->SetStopFrequency(200);
    // NaN and infinity are ignored and leave both ends as they were, without being clamped to a
    // limit.
    range->SetStartFrequency(std::numeric_limits<double>::quiet_NaN());
    range->SetCenterFrequency(std::numeric_limits<double>::infinity());
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(range->Params().MinFrequency, 100.0);
    EXPECT_EQ(range->Params().MaxFrequency, 200.0);
}

TEST_F(RangeSettersTest, SettersOfAnotherSweepTypeChangeOnlyTheirFlag)
{
    // In a power sweep the frequency ends are not in use: the setters record the priority but
    // store no frequency and raise nothing.
    range->SetSweepType(kSweepPow);
    RangeEventLog log(*range);
    range->SetStartFrequency(100);
    range->SetCenterFrequency(300);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_TRUE(range->CenterPriority());
    EXPECT_EQ(range->Params().MinFrequency, 0.3);

    range->SetSweepType(kSweepLin);
    // Switching the sweep type raises events of its own, so they are taken out of the log before
    // the calls under test.
    log.Take();
    range->SetCenterPower(-20);
    range->SetCWFrequency(100);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_TRUE(range->PowerCenterPriority());

    range->SetSweepType(kSweepSegm);
    log.Take();
    // A segment sweep gets its points from the segment table, so the common count stays at 201.
    range->SetPoints(11);
    range->SetStopFrequency(100);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(range->Params().NPoints, 201);
}

TEST_F(RangeSettersTest, CWFrequencyIsClampedToTheLimits)
{
    range->SetSweepType(kSweepPow);
    range->SetCWFrequency(2000);
    EXPECT_EQ(range->Params().FixedFreq, 1300.0);
    EXPECT_EQ(range->Point(0)->Frequency, 1300.0);
    // A CW frequency below the range, even a negative one, becomes the lower limit.
    range->SetCWFrequency(-1);
    EXPECT_EQ(range->Params().FixedFreq, 0.3);
}

TEST_F(RangeSettersTest, PointsAreClampedAndLimitedByTheSpan)
{
    // The count is held between 2 and 10001, then cut to what the span can resolve: 0.0001 MHz is
    // 100 Hz, so 201 becomes 100. A zero span sets no such limit and accepts 10001 points at one
    // frequency, and even a 1 Hz span keeps the minimum of 2.
    const struct {
        double start, stop;
        int asked, stored;
    } cases[] = {
        {0.3, 1300, 1, 2},        {0.3, 1300, 20000, 10001}, {0.3, 1300, 0, 2},
        {100, 100.0001, 201, 100}, {100, 100, 10001, 10001},  {100, 100.000001, 5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.stop << " asked " << c.asked);
        range = CreateOwned<TRange>(nullptr);
        // Starting from the lowest count means that a larger stored count can come only from the
        // SetPoints call below.
        range->SetPoints(2);
        SetFrequencies(c.start, c.stop);
        range->SetPoints(c.asked);
        EXPECT_EQ(range->Params().NPoints, c.stored);
        EXPECT_EQ(range->PointCount(), c.stored);
    }
}

TEST_F(RangeSettersTest, PowerSweepSettersRoundAndClamp)
{
    // Levels are rounded to 0.05 dB first and then clamped to -55..3: 3.03 becomes 3.05, then 3. A
    // centre of 0 has only 3 dB above it, so the half span shrinks from 5 to 3. Spans are rounded
    // to 0.1 dB, which keeps half of one on the 0.05 grid: 4.96 becomes 5, or 2.5 to each side of
    // -25. A negative span is valid and gives a start above the stop.
    const EndsCase cases[] = {
        {"start rounds up to 3.05 then clamps", -30, -20, [](TRange& r) { r.SetStartPower(3.03); }, 3, 3, false},
        {"start below the lowest level", -30, -20, [](TRange& r) { r.SetStartPower(-60); }, -55, -20, false},
        {"start above the stop", -30, -20, [](TRange& r) { r.SetStartPower(0); }, 0, 0, false},
        {"stop below the start", -30, -20, [](TRange& r) { r.SetStopPower(-40.02); }, -40, -40, false},
        {"centre that does not fit", -30, -20, [](TRange& r) { r.SetCenterPower(0); }, -3, 3, true},
        {"centre rounds", -30, -20, [](TRange& r) { r.SetCenterPower(-24.97); }, -29.95, -19.95, true},
        {"span above 58 dB", -30, -20, [](TRange& r) { r.SetSpanPower(70); }, -55, 3, true},
        {"span rounds to 0.1 dB", -30, -20, [](TRange& r) { r.SetSpanPower(4.96); }, -27.5, -22.5, true},
        {"negative span steps downwards", -30, -20, [](TRange& r) { r.SetSpanPower(-10); }, -20, -30, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        range = CreateOwned<TRange>(nullptr);
        // The type has to be set before the setter runs, since in a frequency sweep the setter
        // would change only its flag.
        range->SetSweepType(kSweepPow);
        SetPowers(c.start0, c.stop0);
        c.set(*range);
        EXPECT_NEAR(range->Params().MinPower, c.start, 1e-9);
        EXPECT_NEAR(range->Params().MaxPower, c.stop, 1e-9);
        EXPECT_EQ(range->PowerCenterPriority(), c.centerPriority);
        EXPECT_NEAR(range->Point(0)->Power, c.start, 1e-9);
        // Checking the last point as well shows that a downward sweep really runs down to its
        // lower level.
        EXPECT_NEAR(range->Point(range->PointCount() - 1)->Power, c.stop, 1e-9);
    }
}

TEST_F(RangeSettersTest, OutputPowerAndSlopeUpdateThePointsInPlace)
{
    // A disabled range raises only the change, so it must be enabled for the plan events to
    // appear.
    range->SetEnabled(true);
    range->SetPoints(3);
    SetFrequencies(100, 600);
    // A non-zero start value makes the zero found after the slope change meaningful.
    range->SweepTime = 50;
    range->SetSweepType(kSweepLin);
    RangeEventLog log(*range);

    // The slope is in dB per GHz counted from the start frequency. The three points lie at 100,
    // 350 and 600 MHz, so they gain 0, 0.25 and 0.5 dB over -10.
    range->SetPowerSlope(1.0);
    EXPECT_EQ(log.Take(), RangeEventLog::PlanEvents());
    EXPECT_EQ(range->SweepTime, 0.0);
    EXPECT_NEAR(range->Point(1)->Power, -9.75, 1e-12); // 350 MHz
    EXPECT_NEAR(range->Point(2)->Power, -9.5, 1e-12);

    // -20.02 is rounded to -20, and the slope still adds its 0.5 dB at the last point.
    range->SetOutputPower(-20.02);
    EXPECT_EQ(range->Params().OutputPower, -20.0);
    EXPECT_NEAR(range->Point(0)->Power, -20.0, 1e-12);
    EXPECT_NEAR(range->Point(2)->Power, -19.5, 1e-12);
    EXPECT_EQ(log.Take(), RangeEventLog::PlanEvents());

    // Both values are already stored, so neither call raises an event.
    range->SetOutputPower(-20.0);
    range->SetPowerSlope(1.0);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(RangeSettersTest, OutputPowerClampsAndLeavesPowerSweepPointsAlone)
{
    range->SetOutputPower(3.03);
    EXPECT_EQ(range->Params().OutputPower, 3.0);
    range->SetOutputPower(-60);
    EXPECT_EQ(range->Params().OutputPower, -55.0);

    range->SetSweepType(kSweepPow);
    SetPowers(-20, 0);
    // In a power sweep the point levels run from the start to the stop power, so the common output
    // level does not reach them.
    range->SetOutputPower(-5);
    EXPECT_EQ(range->Point(0)->Power, -20.0);

    range->SetSweepType(kSweepSegm);
    // With the list power switched off, segment points use the common level. Once it is on, they
    // use the power in the table, here the default of -10.
    range->SetOutputPower(-7);
    EXPECT_EQ(range->Point(0)->Power, -7.0);
    range->SetSegmentListPower(true);
    range->SetOutputPower(-8);
    EXPECT_EQ(range->Point(0)->Power, -10.0); // the segment's own power
}

TEST_F(RangeSettersTest, SlopeKeepsTheStopLevelAtOrBelowTheHighestLevel)
{
    // The slope may not lift the stop above +3 dBm. From 2 dBm there is 1 dB left over 1299.7 MHz,
    // which allows 1000 / 1299.7, about 0.77 dB per GHz, and this cap is stored unrounded. With no
    // headroom or no span the slope is 0. Otherwise it is rounded to 0.05 and kept within 0 to 2.
    const struct {
        const char* name;
        double start, stop, output, asked, stored;
    } cases[] = {
        {"limited by the stop level", 0.3, 1300, 2, 2, 1000 / 1299.7},
        {"zero span", 100, 100, -10, 1, 0},
        {"output at +3 dBm", 0.3, 1300, 3, 1, 0},
        {"rounded to 0.05", 0.3, 1300, -10, 0.33, 0.35},
        {"at most 2", 0.3, 1300, -50, 7, 2},
        {"never negative", 0.3, 1300, -10, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        range = CreateOwned<TRange>(nullptr);
        SetFrequencies(c.start, c.stop);
        // The level goes in before the slope, because the slope's cap is worked out from it.
        range->SetOutputPower(c.output);
        range->SetPowerSlope(c.asked);
        EXPECT_NEAR(range->Params().PowerSlope, c.stored, 1e-12);
        EXPECT_LE(range->Point(range->PointCount() - 1)->Power, 3.0 + 1e-12);
    }
}

TEST_F(RangeSettersTest, DemoModeFixesLevelAndSlope)
{
    // Level and slope first get values other than the demo ones, so that -10 and 0 below can come
    // only from the flag.
    range->SetOutputPower(-20);
    range->SetPowerSlope(1);
    test::ScopedModeFlag demo(test::ScopedModeFlag::Demo);
    range->SetOutputPower(0);
    EXPECT_EQ(range->Params().OutputPower, -10.0);
    range->SetPowerSlope(2);
    EXPECT_EQ(range->Params().PowerSlope, 0.0);
}

TEST_F(RangeSettersTest, IFBandwidthIsStoredAsGivenButNeverBelow10Hz)
{
    range->SetEnabled(true);
    RangeEventLog log(*range);
    // 12345 is not a round bandwidth; it must reach the parameter and the points without being
    // moved to a neighbouring step.
    range->SetIFBandwidth(12345);
    EXPECT_EQ(range->Params().CommonIFBW, 12345);
    EXPECT_EQ(range->Point(0)->IFBW, 12345);
    EXPECT_EQ(range->Point(200)->IFBW, 12345);
    EXPECT_EQ(log.Take(), RangeEventLog::PlanEvents());

    range->SetIFBandwidth(12345);
    EXPECT_TRUE(log.Take().empty());

    range->SetIFBandwidth(0);
    EXPECT_EQ(range->Params().CommonIFBW, 10);
    range->SetIFBandwidth(-30);
    EXPECT_EQ(range->Params().CommonIFBW, 10);

    range->SetSweepType(kSweepSegm);
    range->SetSegmentListIFBW(true);
    // The common bandwidth is still stored in a segment sweep, but the points keep their segment's
    // value while the list switch is on.
    range->SetIFBandwidth(300);
    EXPECT_EQ(range->Params().CommonIFBW, 300);
    EXPECT_EQ(range->Point(0)->IFBW, 10000); // the segment's own
}

TEST_F(RangeSettersTest, MeasurementDelayRoundsTo5Microseconds)
{
    // Delays are in milliseconds, rounded to steps of 0.005 and held between 0 and 320. So 0.0026
    // is 0.52 steps and rounds up to one, 0.0024 is 0.48 and rounds to none, and 1.2345 is 246.9
    // steps, giving 247 or 1.235.
    const struct {
        double asked, stored;
    } cases[] = {{0.0026, 0.005}, {0.0024, 0.0}, {400, 320}, {-1, 0}, {1.2345, 1.235}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        range->SetMeasDelay(c.asked);
        EXPECT_DOUBLE_EQ(range->Params().CommonDelay, c.stored);
    }
}

TEST_F(RangeSettersTest, SweepTypeTextAcceptsKeywordPrefixesInAnyCase)
{
    const struct {
        const char* text;
        uint8_t mode;
    } accepted[] = {{"lin", kSweepLin}, {"Linear", kSweepLin}, {"LOG", kSweepLog}, {"logarithmic", kSweepLog},
                    {"segm", kSweepSegm}, {"SEGMENT", kSweepSegm}, {"POWER", kSweepPow}, {"pow", kSweepPow}};
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.text);
        // A type outside the accepted list is set each time, so a match left from the previous
        // case cannot pass the check.
        range->SetSweepType(kSweepCalGrid);
        range->SetSweepTypeText(c.text);
        EXPECT_EQ(range->Params().SweepMode, c.mode);
    }

    range->SetSweepType(kSweepLog);
    RangeEventLog log(*range);
    // The short forms are the least that is accepted: SEG and LI lack a letter. Leading blanks are
    // not skipped.
    for (const char* text : {"SEG", "LI", "", "XLIN", " LIN"}) {
        SCOPED_TRACE(text);
        try {
            range->SetSweepTypeText(text);
            // Reached only when the call did not throw, which is the failure.
            ADD_FAILURE() << "accepted";
        } catch (const AbortError& e) {
            EXPECT_EQ(e.code(), 206);
            EXPECT_EQ(e.text(), "Invalid sweep type specifier");
        }
        EXPECT_EQ(range->Params().SweepMode, kSweepLog);
    }
    // A refused text leaves the type alone and notifies nobody.
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(RangeSettersTest, SweepTypeTextNamesTheFourUserTypes)
{
    // Numbers without a keyword of their own give an empty text, and so does one far outside the
    // list.
    const struct {
        uint8_t mode;
        const char* text;
    } cases[] = {{0, "LIN"}, {1, "LOG"}, {2, ""}, {3, ""}, {4, "SEGM"}, {5, "POW"}, {200, ""}};
    for (const auto& c : cases) {
        range->SetSweepType(c.mode);
        EXPECT_EQ(range->GetSweepTypeText(), c.text) << int(c.mode);
    }
}

TEST_F(RangeSettersTest, PointDelayComesFromItsSegmentWhileTheListDelayIsOn)
{
    Segment first{100, 200, 3, 1000, 1.0, -10};
    Segment second{300, 400, 5, 1000, 2.0, -10};
    RangeParam p;
    TSegments s;
    range->GetParams(p, s);
    p.SweepMode = kSweepSegm;
    p.SegmentListDelay = true;
    p.CommonDelay = 0.5;
    // The segments are passed here directly, since the Set helper lets a test edit only the
    // parameters.
    range->ApplyParams(false, {first, second}, p);
    ASSERT_EQ(range->PointCount(), 8);

    // Points 0 to 2 belong to the first segment and 3 to 7 to the second. Index 8 is past the end
    // and falls back to the common delay.
    const double expected[] = {1, 1, 1, 2, 2, 2, 2, 2, 0.5};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(range->GetPointDelay(i), expected[i]) << i;

    range->SetSegmentListDelay(false);
    EXPECT_EQ(range->GetPointDelay(0), 0.5);
}

TEST_F(RangeSettersTest, PriorityFlagsRaiseOnlyTheChange)
{
    range->SetEnabled(true);
    RangeEventLog log(*range);
    range->SetCenterPriority(true);
    range->SetCenterPriority(true);
    range->SetPowerCenterPriority(true);
    // Three calls give two events, because repeating a value is silent. Although the range is
    // enabled, no plan event comes, as the flags do not alter the sweep.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"change", "change"}));
}

} // namespace
} // namespace zl
