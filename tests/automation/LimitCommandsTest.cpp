/*
 * Tests the limit line and ripple limit commands of one trace through the automation interface,
 * and checks the results both there and in the trace's own objects. The fixture sets up the sweep,
 * fills it with known magnitudes through Measure and counts channel change events. Tests then put
 * a table by DATA and read back the table, the FAIL verdict and the reports. Stimulus values cross
 * the interface in Hz while the objects hold MHz, so 1e8 in a table is 100.0 in a segment. The
 * tests depend on putting DATA to run the limit test at once, since no sweep runs between a put
 * and the checks.
 */
#include "automation/AutoErrors.h"
#include "tests/automation/AutomationFixture.h"
#include "tests/support/TestEnv.h"
#include "traces/LimitLine.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"
#include "traces/RippleLine.h"
#include "traces/TracePartsFactory.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zl::test {
namespace {

// The paths count channels from 1 and the objects from 0, so CALCulate1 here is GetView(0) and
// Range(0) in the fixture.
constexpr const char* kLimit = "SCPI/CALCulate1/SELected/LIMit";
constexpr const char* kRipple = "SCPI/CALCulate1/SELected/RLIMit";

// Channel 1 sweeps 100..300 MHz in 201 points of 1 MHz; its Log Mag trace
// reads -20 dB everywhere unless a test says otherwise.
class LimitCommandsTest : public AutomationTest {
protected:
    // The change handler is installed last, so the changes made by this set-up are not counted. A
    // magnitude of 0.1 is 20 * log10(0.1) = -20 dB.
    LimitCommandsTest()
    {
        TraceParts = &parts;
        Traces().Reset();
        Range(0).SetStartFrequency(100.0);
        Range(0).SetStopFrequency(300.0);
        Range(0).SetPoints(201);
        Measure([](int) { return 0.1; });
        channels->GetView(0).OnChannelChange = [this](TFObject*) { ++changes; };
    }
    // TraceParts points at the member parts, which is destroyed right after this body and before
    // the base fixture. Clearing the pointer here keeps it from dangling while the base is torn
    // down.
    ~LimitCommandsTest() override { TraceParts = nullptr; }

    TMeasureList& Traces() { return channels->GetView(0).Measurements(); }
    TMeasurement& Active() { return *Traces().GetActiveMeasurement(); }
    TLimitLine& Limit() { return *Active().LimitLine(); }
    TRippleLine& Ripple() { return *Active().RippleLine(); }
    // Writes the given magnitude as a real value into the first S-parameter of each point, then
    // recalculates the active trace from them. The argument is a plain function pointer, so a
    // lambda passed here cannot capture; it gets the point index, and in the default sweep index
    // 50 is 150 MHz.
    void Measure(double (*magnitude)(int))
    {
        for (int i = 0; i < Range(0).PointCount(); ++i)
            Range(0).Point(i)->SParam[0] = TComplex(magnitude(i), 0.0);
        Active().Recalculate();
    }
    std::vector<double> Numbers(const std::string& below, const std::string& property)
    {
        return Value<std::vector<double>>(below, property);
    }
    void ExpectScpiError(const TAutoReply& r, int code)
    {
        EXPECT_FALSE(r.Ok());
        EXPECT_EQ(r.errorName, BusErrorName(code)) << r.errorText;
    }

    ITracePartsFactory parts;
    // Counts the change events of the first channel. Tests set it to zero just before the step
    // they measure.
    int changes = 0;
};

TEST_F(LimitCommandsTest, LimitDataRoundTripsInSiUnitsAndBusCodes)
{
    // A limit table is the segment count followed by five numbers for each segment: type code,
    // begin and end stimulus in Hz, begin and end value in dB. Two segments make 1 + 2 * 5 = 11
    // numbers. Code 1 is an upper limit and code 2 a lower one.
    const std::vector<double> table = {2, 1, 1e8, 2e8, -10, -10, 2, 1.5e8, 2.5e8, -30, -25};
    changes = 0;
    ExpectSet(kLimit, "DATA", table);
    EXPECT_EQ(changes, 1); // one test and one change event for the whole table
    ASSERT_EQ(Limit().SegmentCount(), 2);
    EXPECT_EQ(Limit().GetLimitType(0), kLimitMax);
    EXPECT_EQ(Limit().GetLimitType(1), kLimitMin);
    EXPECT_DOUBLE_EQ(Limit().GetBegArgument(0), 100.0);
    EXPECT_DOUBLE_EQ(Limit().GetEndValue(1), -25.0);
    EXPECT_EQ(Numbers(kLimit, "DATA"), table);
    // -20 dB lies between both lines; the setters tested whatever the switch.
    EXPECT_FALSE(Value<bool>(kLimit, "FAIL"));

    // A begin above its end ends with both at the given end.
    ExpectSet(kLimit, "DATA", std::vector<double>{1, 0, 2e8, 1e8, 0, 0});
    EXPECT_DOUBLE_EQ(Limit().GetBegArgument(0), 100.0);
    EXPECT_DOUBLE_EQ(Limit().GetEndArgument(0), 100.0);

    // A single zero clears the table and both offsets.
    ExpectSet(kLimit + std::string("/OFFSet"), "STIMulus", 1e6);
    ExpectSet(kLimit, "DATA", std::vector<double>{0});
    EXPECT_EQ(Limit().SegmentCount(), 0);
    EXPECT_EQ(Limit().RelativeArgument(), 0.0);
    EXPECT_EQ(Numbers(kLimit, "DATA"), std::vector<double>{0});
}

TEST_F(LimitCommandsTest, MalformedTablesGiveTheirErrorsBeforeOrWhileTheTableIsBuilt)
{
    const std::vector<double> kept = {1, 1, 1e8, 2e8, -10, -10};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The size agrees with the count, 1 + 5 * 10002 numbers, so only the cap on segments can be
    // the reason for the refusal.
    std::vector<double> tooMany(1 + 5 * 10002, 0.0);
    tooMany[0] = 10002;
    const struct Case {
        const char* name;
        TAutoValue put;
        int error;
    } untouched[] = {
        {"count and size differ", std::vector<double>{2, 1, 1e8, 2e8, 0, 0}, kErrLimitData},
        {"empty array", std::vector<double>{}, kErrLimitData},
        {"not an array", 1.0, kErrLimitData},
        {"negative count", std::vector<double>{-1}, kErrLimitData},
        {"more than 10001 segments", tooMany, kErrLimitData},
        {"not finite", std::vector<double>{1, 1, 1e8, nan, 0, 0}, kErrDataOutOfRange},
    };
    // The valid table is put again before each case, so every refusal is seen to leave the same
    // known table in place. These errors are found before anything is changed.
    for (const Case& c : untouched) {
        SCOPED_TRACE(c.name);
        ExpectSet(kLimit, "DATA", kept);
        ExpectScpiError(Set(kLimit, "DATA", c.put), c.error);
        EXPECT_EQ(Numbers(kLimit, "DATA"), kept);
    }
    // A bad code is found while building: the default segment stays.
    ExpectSet(kLimit + std::string("/OFFSet"), "AMPLitude", 3.0);
    changes = 0;
    // The size is right and code 3 is the only fault, so the old table is already gone when the
    // error is raised. The amplitude offset is back at zero, and one change event is still sent.
    ExpectScpiError(Set(kLimit, "DATA", std::vector<double>{1, 3, 1e8, 2e8, 0, 0}), kErrLimitData);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(Limit().SegmentCount(), 1);
    EXPECT_EQ(Limit().GetLimitType(0), kLimitOff);
    EXPECT_DOUBLE_EQ(Limit().GetBegArgument(0), 100.0);
    EXPECT_EQ(Limit().RelativeValue(), 0.0);

    // A ripple table has four numbers for each segment: type code, begin and end in Hz, and the
    // limit in dB. The next put is one number short and is refused outright; the one after it fits
    // in size but has code 2, which is valid for limit lines only.
    ExpectSet(kRipple, "DATA", std::vector<double>{1, 1, 1e8, 2e8, 0.5});
    ExpectScpiError(Set(kRipple, "DATA", std::vector<double>{1, 1, 1e8, 2e8}), kErrLimitData);
    EXPECT_EQ(Ripple().SegmentCount(), 1);
    ExpectScpiError(Set(kRipple, "DATA", std::vector<double>{1, 2, 1e8, 2e8, 0.5}), kErrLimitData);
    ASSERT_EQ(Ripple().SegmentCount(), 1);
    EXPECT_EQ(Ripple().GetRippleType(0), kRippleOff);
    // The end is 100 MHz and not the 200 MHz that was put, so the segment kept its defaults.
    EXPECT_DOUBLE_EQ(Ripple().GetRippleEndArgument(0), 100.0);
}

TEST_F(LimitCommandsTest, ReportsOfEveryPointAndOfTheFailingOnes)
{
    // The ALL report has four numbers for each point: stimulus in Hz, result, upper limit and
    // lower limit. The result is 1 for a pass, 0 for a failure and -1 where no segment applies, as
    // everywhere here with an empty table.
    std::vector<double> all = Numbers(kLimit + std::string("/REPort"), "ALL");
    ASSERT_EQ(all.size(), 4u * 201);
    for (size_t k = 0; k < 201; ++k) {
        EXPECT_DOUBLE_EQ(all[4 * k], 1e8 + 1e6 * static_cast<double>(k));
        EXPECT_EQ(all[4 * k + 1], -1);
        EXPECT_EQ(all[4 * k + 2], 0);
        EXPECT_EQ(all[4 * k + 3], 0);
    }
    // An upper limit of -25 dB over 110..120 MHz: the points 110..119 fail;
    // the end point is not the segment's.
    ExpectSet(kLimit, "STATe", true);
    // Point k lies at 100 + k MHz, so the segment covers indices 10 to 19 and the checks look at
    // both sides of each border. The trace at -20 dB is above -25 and fails.
    ExpectSet(kLimit, "DATA", std::vector<double>{1, 1, 1.1e8, 1.2e8, -25, -25});
    all = Numbers(kLimit + std::string("/REPort"), "ALL");
    EXPECT_EQ(all[4 * 9 + 1], -1);
    EXPECT_EQ(all[4 * 10 + 1], 0);
    EXPECT_DOUBLE_EQ(all[4 * 10 + 2], -25);
    EXPECT_EQ(all[4 * 19 + 1], 0);
    EXPECT_EQ(all[4 * 20 + 1], -1);
    // The test's own run includes the end point.
    EXPECT_EQ(Value<int64_t>(kLimit + std::string("/REPort"), "POINts"), 11);
    EXPECT_EQ(Numbers(kLimit + std::string("/REPort"), "DATA").front(), 1.1e8);

    // A lower limit with one point below it.
    Measure([](int i) { return i == 50 ? 0.01 : 0.1; });
    // Point 50 has magnitude 0.01, which is -40 dB and below the limit of -30; the others stay at
    // -20 dB and pass.
    ExpectSet(kLimit, "DATA", std::vector<double>{1, 2, 1e8, 3e8, -30, -30});
    EXPECT_EQ(Value<int64_t>(kLimit + std::string("/REPort"), "POINts"), 1);
    EXPECT_EQ(Numbers(kLimit + std::string("/REPort"), "DATA"), std::vector<double>{1.5e8});
    all = Numbers(kLimit + std::string("/REPort"), "ALL");
    EXPECT_EQ(all[4 * 50 + 1], 0);
    EXPECT_DOUBLE_EQ(all[4 * 50 + 3], -30);
    EXPECT_EQ(all[4 * 51 + 1], 1);
}

TEST_F(LimitCommandsTest, AReportFromOrIntoAGapBetweenSegmentsCoversThePointsInsideTheLine)
{
    // Points 0..10 over 100..150 MHz and 11..21 over 250..300.
    RangeParam params;
    TSegments segments;
    // Reads the current parameters first, so that only the sweep mode differs when they are
    // applied again.
    Range(0).GetParams(params, segments);
    params.SweepMode = kSweepSegm;
    Range(0).ApplyParams(false, {{100.0, 150.0, 11}, {250.0, 300.0, 11}}, params);
    ASSERT_EQ(Range(0).PointCount(), 22);
    Measure([](int) { return 0.1; });
    // An upper line from the gap on and a lower one into it; each leaves out its end point.
    ExpectSet(kLimit, "DATA", std::vector<double>{2, 1, 2e8, 3e8, -10, -10, 2, 1e8, 2e8, -30, -30});
    const std::vector<double> all = Numbers(kLimit + std::string("/REPort"), "ALL");
    ASSERT_EQ(all.size(), 4u * 22);
    for (size_t k = 0; k < 22; ++k) {
        SCOPED_TRACE(k);
        // The border at 200 MHz falls between point 10 at 150 MHz and point 11 at 250, so no point
        // sits on it: the lower line covers 0 to 10 and the upper one 11 to 20. Point 21, at 300
        // MHz, is the upper line's end and has no limit.
        EXPECT_EQ(all[4 * k + 1], k < 21 ? 1 : -1);
        EXPECT_EQ(all[4 * k + 2], k >= 11 && k < 21 ? -10 : 0);
        EXPECT_EQ(all[4 * k + 3], k <= 10 ? -30 : 0);
    }
}

TEST_F(LimitCommandsTest, SwitchesAndOffsets)
{
    const std::string offset = kLimit + std::string("/OFFSet");
    ExpectSet(kLimit, "STATe", true);
    ExpectSet(kLimit + std::string("/DISPlay"), "STATe", true);
    EXPECT_TRUE(Active().Settings().LimitTest);
    EXPECT_TRUE(Value<bool>(kLimit + std::string("/DISPlay"), "STATe"));
    ExpectSet(offset, "STIMulus", 1e6);
    EXPECT_DOUBLE_EQ(Limit().RelativeArgument(), 1.0);
    EXPECT_DOUBLE_EQ(Value<double>(offset, "STIMulus"), 1e6);
    ExpectSet(offset, "AMPLitude", -2.5);
    EXPECT_DOUBLE_EQ(Value<double>(offset, "AMPLitude"), -2.5);
    // The call succeeds and leaves the stimulus offset at the 1 MHz set above.
    EXPECT_TRUE(Call(offset, "MARKer").Ok());
    EXPECT_DOUBLE_EQ(Limit().RelativeArgument(), 1.0);

    ExpectSet(kRipple, "STATe", true);
    ExpectSet(kRipple + std::string("/DISPlay"), "LINE", true);
    EXPECT_TRUE(Active().Settings().RippleTest);
    EXPECT_TRUE(Active().Settings().ShowRippleLimit);
    EXPECT_EQ(Value<std::string>(kRipple + std::string("/DISPlay"), "Value"), "");
    ExpectSet(kRipple + std::string("/DISPlay"), "SELect", int64_t{3});
    ExpectSet(kRipple + std::string("/DISPlay"), "Value", std::string("x"));
}

TEST_F(LimitCommandsTest, RippleTableAndReport)
{
    ExpectSet(kRipple, "DATA", std::vector<double>{1, 1, 1e8, 2e8, 0.5});
    EXPECT_EQ(Numbers(kRipple, "DATA"), (std::vector<double>{1, 1, 1e8, 2e8, 0.5}));
    EXPECT_FALSE(Value<bool>(kRipple, "FAIL"));

    // 0.1 everywhere but 0.2 at 150 MHz: about 6.02 dB of ripple in the second segment.
    Measure([](int i) { return i == 50 ? 0.2 : 0.1; });
    // Only the middle segment has code 1, and it alone is reported. The report holds the number of
    // segments reported, then for each its number, measured ripple in dB and 1 for a failure.
    // Numbers count from 1 and include the segments with code 0, hence 2 here.
    ExpectSet(kRipple, "DATA", std::vector<double>{3, 0, 1e8, 1.2e8, 1, 1, 1.4e8, 1.6e8, 1, 0, 2e8, 3e8, 1});
    const std::vector<double> report = Numbers(kRipple + std::string("/REPort"), "DATA");
    ASSERT_EQ(report.size(), 4u);
    EXPECT_EQ(report[0], 1);
    EXPECT_EQ(report[1], 2);
    EXPECT_NEAR(report[2], 20 * std::log10(2.0), 1e-9);
    EXPECT_EQ(report[3], 1);
    EXPECT_TRUE(Value<bool>(kRipple, "FAIL"));

    // A limit equal to the measured ripple does not fail.
    ExpectSet(kRipple, "DATA", std::vector<double>{1, 1, 1.4e8, 1.6e8, report[2]});
    EXPECT_EQ(Numbers(kRipple + std::string("/REPort"), "DATA")[3], 0);
}

// A line loaded from its file is tested over the points shown at once, as a
// table put by DATA is: a held sweep sends no pass that would test it.
TEST_F(LimitCommandsTest, ALineLoadedFromItsFileGivesTheVerdictAndReportOfThePointsShownAtOnce)
{
    FreshHome home;
    // -20 dB everywhere but about -6 dB at 150 MHz.
    Measure([](int i) { return i == 50 ? 0.5 : 0.1; });
    // The tables saved and between must give opposite verdicts. The peak is at about -6 dB, above
    // a limit of -10 and below one of 0; its ripple is 20 * log10(5), about 14 dB, which fails a
    // limit of 1 and passes one of 40.
    const struct Case {
        const char* what;
        const char* node;
        const char* file;
        std::vector<double> saved;
        std::vector<double> between;
    } cases[] = {
        {"a failing limit line over a cleared table", kLimit, "LIMit", {1, 1, 1e8, 3e8, -10, -10}, {0}},
        {"a passing limit line over a failing one", kLimit, "LIMit", {1, 1, 1e8, 3e8, 0, 0},
         {1, 1, 1e8, 3e8, -10, -10}},
        {"a failing ripple limit over a cleared table", kRipple, "RLIMit", {1, 1, 1e8, 3e8, 1}, {0}},
        {"a passing ripple limit over a failing one", kRipple, "RLIMit", {1, 1, 1e8, 3e8, 40}, {1, 1, 1e8, 3e8, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string report = c.node + std::string("/REPort");
        ExpectSet(c.node, "STATe", true);
        ExpectSet(c.node, "DATA", c.saved);
        // Verdict and failing points are noted while the table put by DATA is in force; the loaded
        // line must reproduce both.
        const bool fail = Value<bool>(c.node, "FAIL");
        const std::vector<double> failing = Numbers(report, "DATA");
        EXPECT_TRUE(Call("SCPI/MMEMory/STORe", c.file, {std::string("held")}).Ok());
        ExpectSet(c.node, "DATA", c.between);
        // If the table in between gave the same verdict, a load that did not run the test again
        // would go unnoticed.
        ASSERT_NE(Value<bool>(c.node, "FAIL"), fail);

        // Nothing is measured or recalculated between this load and the checks, so the verdict and
        // the report have to come from the load itself.
        EXPECT_TRUE(Call("SCPI/MMEMory/LOAD", c.file, {std::string("held")}).Ok());
        EXPECT_EQ(Numbers(c.node, "DATA"), c.saved);
        EXPECT_EQ(Value<bool>(c.node, "FAIL"), fail);
        EXPECT_EQ(Numbers(report, "DATA"), failing);
        // POINts is read for limit lines only. Building a std::string makes this compare text; two
        // character pointers would compare addresses.
        if (c.node == std::string(kLimit)) {
            EXPECT_EQ(Value<int64_t>(report, "POINts"), static_cast<int64_t>(failing.size()));
        }
    }
}

} // namespace
} // namespace zl::test
