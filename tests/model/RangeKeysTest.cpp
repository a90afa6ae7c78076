/*
 * Takes a range's settings through a TFastIni block and back and checks what arrives, both in the
 * settings and in the points already measured. SaveRangeKeys writes a section, LoadRangeKeys
 * applies one to a fresh range or to one holding a sweep, and the result is compared with expected
 * parameters or with a twin changed through its setters. Whether measured points survive is seen
 * by copying them before the load, while RangeEventLog tells whether the load brought a plan
 * change. Tests with fixture networks need the files written before settings naming them are
 * applied.
 */
#include "model/FastIni.h"
#include "model/PointIndex.h"
#include "model/Range.h"
#include "model/SegmentKeys.h"
#include "tests/model/DistinctParams.h"
#include "tests/model/FixtureNetworks.h"
#include "tests/model/RangeEventLog.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zl {
namespace {

using test::RangeEventLog;

// Every field of a range, the file names included (the stored form leaves them out).
void ExpectSameSettings(const TRange& range, const RangeParam& expected, const TSegments& segments)
{
    // The encoded bytes are compared, so a number that is only nearly equal fails here.
    EXPECT_EQ(EncodeRangeParam(range.Params()), EncodeRangeParam(expected));
    EXPECT_EQ(range.Params().DeembFile, expected.DeembFile);
    EXPECT_EQ(range.Params().EmbFile, expected.EmbFile);
    EXPECT_EQ(range.Segments(), segments);
}

// Every point of an enabled range measured, each value of its own: a held sweep.
void HoldMeasured(TRange& range)
{
    range.SetEnabled(true);
    // The magnitude rises with the point and the phase differs by port, so a swapped or shifted
    // value shows: point 10 gets 0.21 at 0.5 rad and at 1.5 rad. Both ports are set before the
    // point is processed.
    for (int i = 0; i < range.PointCount(); ++i) {
        for (int k : {0, 1})
            range.SetPointSParam(k, i, std::polar(0.2 + 0.001 * i, 0.05 * i + k));
        range.ProcessPoint(i);
    }
}

// Returns copies, so the result still holds the old values after the range has replaced its
// points.
std::vector<std::array<TComplex, 2>> Measured(const TRange& range)
{
    std::vector<std::array<TComplex, 2>> measured;
    for (int i = 0; i < range.PointCount(); ++i)
        measured.push_back(range.Point(i)->MeasuredSParam);
    return measured;
}

// Sized by the range's point count at the time of the call, so it must be taken after a load that
// may change that count.
std::vector<std::array<TComplex, 2>> Unmeasured(const TRange& range)
{
    const TComplex fresh(kFreshPointValue, 0.0);
    return std::vector<std::array<TComplex, 2>>(static_cast<size_t>(range.PointCount()), {fresh, fresh});
}

// Only a plan event raised while the range is busy counts; how many there were does not matter.
bool PlanChanged(const std::vector<std::string>& events)
{
    return std::find(events.begin(), events.end(), "plan+busy") != events.end();
}

// Sweeps whose numbers a state file, writing 15 digits, gives back only equal
// within the comparison's tolerance: each with the key of one such number and
// the range's own value of it.
struct RoundingSweep {
    const char* name;
    std::function<void(TRange&)> set;
    const char* key;
    std::function<double(const TRange&)> own;
};
double Start(const TRange& r) { return r.Params().MinFrequency; }
const RoundingSweep kRoundingSweeps[] = {
    {"centre 150.3 MHz, span 100.1 MHz",
     [](TRange& r) {
         // The start is worked out as 150.3 - 100.1 / 2 and comes out slightly off 100.25, which
         // is what 15 digits give back.
         r.SetPoints(21);
         r.SetCenterFrequency(150.3);
         r.SetSpanFrequency(100.1);
     },
     "MinFrequency", Start},
    {"start 1e9/3 Hz",
     [](TRange& r) {
         r.SetPoints(21);
         // 1000/3 MHz is written as 333.333333333333, about 3e-13 short of the range's own number.
         r.SetStartFrequency(1e3 / 3);
     },
     "MinFrequency", Start},
    {"logarithmic from 1e9/3 Hz",
     [](TRange& r) {
         r.SetPoints(21);
         r.SetStartFrequency(1e3 / 3);
         r.SetSweepType(kSweepLog);
     },
     "MinFrequency", Start},
    {"segments at thirds of a MHz",
     [](TRange& r) {
         r.SetSweepType(kSweepSegm);
         r.SetSegmentStop(0, 700.0 / 3);
         r.SetSegmentStart(0, 100.0 / 3);
         r.SetSegmentPoints(0, 11);
     },
     "SegmentStart0", [](const TRange& r) { return r.GetSegmentStart(0); }},
    {"a power sweep at 1e9/3 Hz",
     [](TRange& r) {
         r.SetSweepType(kSweepPow);
         r.SetPoints(11);
         r.SetCWFrequency(1e3 / 3);
     },
     "FixedFreq", [](const TRange& r) { return r.Params().FixedFreq; }},
};

// The two segments differ in every column, so values swapped between them or lost on the way
// cannot pass for right.
const TSegments kDistinctSegments = {{10.0, 20.0, 11, 1000, 1.5, -12.0}, {30.0, 40.0, 21, 300, 0.0, -20.0}};

// The network files the distinct set names, in the data folder of `home`:
// without them its fixture switches would not stay on.
void WriteDistinctNetworks(const test::FreshHome& home)
{
    // The folder is made first, then the same network is written under each name of both file
    // lists. This has to run before ApplyParams is given the distinct set.
    const RangeParam p = test::DistinctParams();
    std::filesystem::create_directories(home.DataFolder() + "FixtureSim");
    for (const auto* names : {&p.DeembFile, &p.EmbFile})
        for (const std::string& name : *names)
            test::WriteNetwork(home.DataFolder() + "FixtureSim/" + name, {1.0, 50.0}, test::Thru());
}

TEST(RangeKeysTest, EveryValueComesBackExactlyInTheBlocksKeyOrder)
{
    const test::FreshHome home;
    WriteDistinctNetworks(home);
    FOwned<TRange> source = CreateOwned<TRange>(nullptr);
    source->ApplyParams(true, kDistinctSegments, test::DistinctParams());
    ExpectSameSettings(*source, test::DistinctParams(), kDistinctSegments);

    TFastIni ini;
    source->SaveRangeKeys(ini, "RangeView0Range");
    std::vector<std::string> keys;
    // Gives the keys in the order they stand in the section. The whole list is compared below, so
    // a missing, extra or moved key fails.
    ini.ReadSection("RangeView0Range", keys);
    std::vector<std::string> expected = {"NPoints", "SweepMode", "CommonIFBW", "MinFrequency", "MaxFrequency",
        "OutputPower", "PowerSlope", "MinPower", "MaxPower", "FixedFreq", "CommonDelay", "FOMState", "FOMOffset0",
        "FOMOffset1", "FOMMultiplier0", "FOMMultiplier1", "FOMDivider0", "FOMDivider1", "FOMAdjust", "FOMAdjPort",
        "FOMAdjValue0", "FOMAdjValue1", "FOMAutoAdjust", "FOMAdjPeriod", "SegmentListPower", "SegmentListIFBW",
        "SegmentListDelay", "SegmentCenterPriority", "SegmentCount"};
    // The segments follow one another, each with its six keys together: SegmentStart0 to
    // SegmentOutPower0, then SegmentStart1 to SegmentOutPower1.
    for (const char* n : {"0", "1"})
        for (const char* key :
            {"SegmentStart", "SegmentStop", "SegmentPoints", "SegmentIFBW", "SegmentDelay", "SegmentOutPower"})
            expected.push_back(std::string(key) + n);
    for (const char* key : {"ZConvEnabled", "ZConvValue0", "ZConvValue1", "DeembEnabled0", "DeembEnabled1",
             "DeembFile0", "DeembFile1", "EmbEnabled0", "EmbEnabled1", "EmbFile0", "EmbFile1", "AverageFactor",
             "AverageEnabled"})
        expected.push_back(key);
    EXPECT_EQ(keys, expected);

    // A second range starts from its defaults, so the distinct values it ends with must have come
    // through the block.
    FOwned<TRange> loaded = CreateOwned<TRange>(nullptr);
    loaded->LoadRangeKeys(ini, "RangeView0Range");
    ExpectSameSettings(*loaded, test::DistinctParams(), kDistinctSegments);
}

// The block of the sweep in force, its numbers written to 15 digits, keeps the
// held points and the range's own numbers: a setter given a number equal to
// its own stores nothing. No plan change (a held sweep stays held); the points
// show what they measured. The same block with that number moved starts the
// points over.
TEST(RangeKeysTest, ABlockOfTheSweepInForceKeepsTheHeldPointsThoughItsNumbersRound)
{
    for (const RoundingSweep& sweep : kRoundingSweeps) {
        SCOPED_TRACE(sweep.name);
        FOwned<TRange> range = CreateOwned<TRange>(nullptr);
        sweep.set(*range);
        HoldMeasured(*range);
        const std::vector<std::array<TComplex, 2>> held = Measured(*range);
        // Taken before the load, to show afterwards that the range kept its own numbers and not
        // the rounded ones of the block.
        const std::vector<uint8_t> own = EncodeRangeParam(range->Params());
        const TSegments ownSegments = range->Segments();
        TFastIni block;
        range->SaveRangeKeys(block, "R");
        const double written = block.ReadFloat("R", sweep.key, 0.0);
        const double kept = sweep.own(*range);
        // The case proves something only if the written number differs from the range's own and
        // still counts as equal. Otherwise the test stops here.
        ASSERT_NE(written, kept);
        ASSERT_TRUE(NearlyEqual(written, kept));

        // Attached only now, so the events of setting up are not in the log. Take empties it,
        // which keeps the two loads apart.
        RangeEventLog log(*range);
        // A marker for the running average: if it still reads 3 afterwards, the load did not start
        // a new one.
        range->SetAverageCount(3);
        range->LoadRangeKeys(block, "R");
        EXPECT_EQ(log.Take(), RangeEventLog::PointsEvents());
        EXPECT_EQ(Measured(*range), held);
        EXPECT_EQ(range->AverageCount(), 3);
        EXPECT_EQ(EncodeRangeParam(range->Params()), own);
        EXPECT_EQ(range->Segments(), ownSegments);

        // 0.01 MHz is far beyond the rounding, so the same block now names another sweep: a start
        // of 333.333 becomes about 333.343 MHz.
        block.WriteFloat("R", sweep.key, kept + 0.01);
        range->LoadRangeKeys(block, "R");
        EXPECT_EQ(log.Take(), RangeEventLog::PlanEvents());
        EXPECT_EQ(Measured(*range), Unmeasured(*range));
    }
}

// A block that differs from the held sweep is its setters in one step: the
// block of a sweep with some setters applied does to a held range what those
// setters do to its twin. Where none of them moves a point the points keep
// what they measured, at the new IF bandwidths and levels, and a plan change
// (a pass started or armed) and a new average come exactly where the setters
// bring them; where one moves a point, or in frequency-offset mode a port,
// the points start over, as they do when the mode is switched.
TEST(RangeKeysTest, ABlockDoesToTheHeldPointsWhatItsSettersDo)
{
    // The starting sweeps build on one another, so each case names one step away from a known
    // state. They capture each other by reference, which holds because all of them live to the end
    // of the test.
    const auto linear = [](TRange& r) {
        r.SetPoints(51);
        r.SetIFBandwidth(3000);
    };
    const auto averaging = [&](TRange& r) {
        linear(r);
        r.SetAverageEnabled(true);
    };
    const auto segments = [](TRange& r) {
        // Two segments, 100 to 300 MHz in 11 points and 600 to 900 MHz in 15, make 26 points in
        // all.
        r.SetSweepType(kSweepSegm);
        r.SetSegmentStop(0, 300);
        r.SetSegmentStart(0, 100);
        r.SetSegmentPoints(0, 11);
        r.InsertSegment(0);
        r.SetSegmentStop(1, 900);
        r.SetSegmentStart(1, 600);
        r.SetSegmentPoints(1, 15);
    };
    const auto columns = [&](TRange& r) {
        segments(r);
        r.SetSegmentListIFBW(true);
        r.SetSegmentIFBW(1, 300);
    };
    const auto power = [](TRange& r) {
        r.SetSweepType(kSweepPow);
        r.SetPoints(11);
    };
    const auto rounding = [](TRange& r) {
        r.SetPoints(21);
        r.SetCenterFrequency(150.3);
        r.SetSpanFrequency(100.1);
    };
    const auto offsetMode = [&](TRange& r) {
        linear(r);
        r.SetFOMState(true);
    };
    // The adjustment off, port 1 chosen, a value for port 2.
    const auto offset = [&](TRange& r) {
        offsetMode(r);
        r.SetFOMAdjValue(1, 0.1);
    };
    // The adjustment is on but acts on port 1, whose value is 0, so no port frequency moves. Port
    // 2's 0.1 has no effect until that port is chosen.
    const auto adjusting = [&](TRange& r) {
        offset(r);
        r.SetFOMAdjust(true);
    };
    const struct Case {
        const char* name;
        std::function<void(TRange&)> sweep, setters;
        // keeps tells whether the measured values survive, plan whether a plan change is
        // signalled. In the cases below a sweep that starts over always signals one; a kept sweep
        // may or may not.
        bool keeps, plan;
    } cases[] = {
        {"the IF bandwidth", linear, [](TRange& r) { r.SetIFBandwidth(1000); }, true, true},
        {"the point delay", linear, [](TRange& r) { r.SetMeasDelay(1); }, true, true},
        {"averaging on", linear, [](TRange& r) { r.SetAverageEnabled(true); }, true, true},
        {"averaging off", averaging, [](TRange& r) { r.SetAverageEnabled(false); }, true, true},
        {"the factor with averaging off", linear, [](TRange& r) { r.SetAverageFactor(4); }, true, false},
        {"the factor with averaging on", averaging, [](TRange& r) { r.SetAverageFactor(4); }, true, true},
        {"the level and the slope", linear,
         [](TRange& r) {
             r.SetOutputPower(-20);
             r.SetPowerSlope(1);
         },
         true, true},
        {"the IF bandwidth, the sweep's numbers rounding", rounding, [](TRange& r) { r.SetIFBandwidth(1000); },
         true, true},
        {"the common IF bandwidth of a segment sweep", segments, [](TRange& r) { r.SetIFBandwidth(300); }, true,
         true},
        {"a segment's own IF bandwidth", columns, [](TRange& r) { r.SetSegmentIFBW(1, 1000); }, true, true},
        {"the IF bandwidth column on", segments, [](TRange& r) { r.SetSegmentListIFBW(true); }, true, true},
        {"a segment's level and delay", segments,
         [](TRange& r) {
             // The plan changes although the list's level column is off and the points stay at the
             // common level.
             r.SetSegmentPower(0, -20);
             r.SetSegmentDelay(1, 2);
         },
         true, true},
        {"the table shown as centre and span", segments, [](TRange& r) { r.SetSegmentCenterPriority(true); },
         true, false},
        {"the common IF bandwidth of a power sweep", power, [](TRange& r) { r.SetIFBandwidth(300); }, true, true},
        {"the stop frequency", linear, [](TRange& r) { r.SetStopFrequency(800); }, false, true},
        {"the IF bandwidth and the points", linear,
         [](TRange& r) {
             // The bandwidth alone would keep the points. Going from 51 points to 31 moves them,
             // and one such change starts the whole sweep over.
             r.SetIFBandwidth(1000);
             r.SetPoints(31);
         },
         false, true},
        {"a segment's stop", segments, [](TRange& r) { r.SetSegmentStop(0, 250); }, false, true},
        {"the power sweep's start", power, [](TRange& r) { r.SetStartPower(-30); }, false, true},
        {"the sweep type", linear, [](TRange& r) { r.SetSweepType(kSweepLog); }, false, true},
        {"Contin. Adjust", offset, [](TRange& r) { r.SetFOMAutoAdjust(true); }, true, false},
        {"the adjustment period", offset, [](TRange& r) { r.SetFOMAdjPeriod(4); }, true, false},
        {"the adjusted port, the adjustment off", offset, [](TRange& r) { r.SetFOMAdjPort(1); }, true, false},
        {"the adjustment on, port 1's value 0", offset, [](TRange& r) { r.SetFOMAdjust(true); }, true, false},
        {"the value of the port not adjusted", adjusting, [](TRange& r) { r.SetFOMAdjValue(1, 0.2); }, true,
         false},
        {"the adjustment on, both values 0", offsetMode, [](TRange& r) { r.SetFOMAdjust(true); }, true, false},
        {"the adjustment on, its port's value not 0",
         [&](TRange& r) {
             // Port 2 is chosen while the adjustment is off, which moves nothing. Switching it on
             // then shifts that port by 0.1 MHz, so the points start over.
             offset(r);
             r.SetFOMAdjPort(1);
         },
         [](TRange& r) { r.SetFOMAdjust(true); }, false, true},
        {"the adjusted port, its value not 0", adjusting, [](TRange& r) { r.SetFOMAdjPort(1); }, false, true},
        {"the adjusted port's value", adjusting, [](TRange& r) { r.SetFOMAdjValue(0, 0.001); }, false, true},
        {"a port's offset", offset, [](TRange& r) { r.SetFOMOffset(1, 10); }, false, true},
        {"a port's multiplier", offset, [](TRange& r) { r.SetFOMMultiplier(0, 2); }, false, true},
        {"a port's divider", offset, [](TRange& r) { r.SetFOMDivider(1, 3); }, false, true},
        {"the mode on", linear, [](TRange& r) { r.SetFOMState(true); }, false, true},
        {"the mode off", offset, [](TRange& r) { r.SetFOMState(false); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FOwned<TRange> target = CreateOwned<TRange>(nullptr);
        // A range of its own carries the sweep and its changes into the block, so neither twin has
        // seen the changes before the comparison.
        c.sweep(*target);
        c.setters(*target);
        TFastIni block;
        target->SaveRangeKeys(block, "R");

        FOwned<TRange> bySetters = CreateOwned<TRange>(nullptr);
        FOwned<TRange> byRecall = CreateOwned<TRange>(nullptr);
        // Both twins get the same sweep, the same measured values and an average count of 2. The
        // values come after the sweep's setters, since a setter that moves points would clear
        // them.
        for (TRange* range : {bySetters.get(), byRecall.get()}) {
            c.sweep(*range);
            HoldMeasured(*range);
            range->SetAverageCount(2);
        }
        const std::vector<std::array<TComplex, 2>> held = Measured(*byRecall);
        RangeEventLog setterLog(*bySetters);
        RangeEventLog recallLog(*byRecall);
        c.setters(*bySetters);
        byRecall->LoadRangeKeys(block, "R");

        EXPECT_EQ(Measured(*byRecall), c.keeps ? held : Unmeasured(*byRecall));
        EXPECT_EQ(Measured(*bySetters), Measured(*byRecall));
        // Several setters may signal several plan changes where one load signals one, so the
        // comparison asks only whether there was any.
        EXPECT_EQ(PlanChanged(recallLog.Take()), c.plan);
        EXPECT_EQ(PlanChanged(setterLog.Take()), c.plan);
        EXPECT_EQ(byRecall->AverageCount(), bySetters->AverageCount());
        EXPECT_EQ(EncodeRangeParam(byRecall->Params()), EncodeRangeParam(bySetters->Params()));
        EXPECT_EQ(byRecall->Segments(), bySetters->Segments());
        ASSERT_EQ(byRecall->PointCount(), bySetters->PointCount());
        for (int i = 0; i < byRecall->PointCount(); ++i) {
            EXPECT_EQ(byRecall->Point(i)->IFBW, bySetters->Point(i)->IFBW) << i;
            EXPECT_EQ(byRecall->Point(i)->Power, bySetters->Point(i)->Power) << i;
            EXPECT_EQ(byRecall->GetPointDelay(i), bySetters->GetPointDelay(i)) << i;
        }
    }
}

TEST(RangeKeysTest, MissingKeysTakeTheirFixedDefaultsNotTheCurrentSettings)
{
    const struct {
        const char* text;
        int points;
    } cases[] = {{"[S]\n", 201}, {"[S]\nNPoints=51\n", 51}};
    const test::FreshHome home;
    WriteDistinctNetworks(home);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FOwned<TRange> range = CreateOwned<TRange>(nullptr);
        // The distinct set moves the settings away from their defaults first, so a value left over
        // from before the load would show against expected.
        range->ApplyParams(true, kDistinctSegments, test::DistinctParams());
        TFastIni ini;
        ini.SetText(c.text);
        range->LoadRangeKeys(ini, "S");
        RangeParam expected;
        expected.NPoints = c.points;
        // Without segment keys the list is one default segment, not the two applied above.
        ExpectSameSettings(*range, expected, {DefaultSegment(0.3)});
        EXPECT_EQ(range->PointCount(), c.points);
    }
}

TEST(RangeKeysTest, ABlockReplacesAlsoWhatTheSweepTypeDoesNotShow)
{
    // A linear sweep compares none of these, yet a recall must take them.
    FOwned<TRange> range = CreateOwned<TRange>(nullptr);
    TFastIni ini;
    ini.SetText("[S]\nMinPower=-30\nFixedFreq=100\nFOMDivider0=5\nSegmentCenterPriority=1\n"
                "SegmentCount=1\nSegmentStart0=10\nSegmentStop0=20\nSegmentPoints0=5\n");
    range->LoadRangeKeys(ini, "S");
    EXPECT_DOUBLE_EQ(range->Params().MinPower, -30.0);
    EXPECT_DOUBLE_EQ(range->Params().FixedFreq, 100.0);
    EXPECT_EQ(range->Params().FOMDivider[0], 5);
    EXPECT_TRUE(range->Params().SegmentCenterPriority);
    EXPECT_EQ(range->Segments(), (TSegments{{10.0, 20.0, 5, 10000, 0.0, -10.0}}));
}

TEST(RangeKeysTest, DamagedValuesEndInsideTheSettersLimits)
{
    FOwned<TRange> range = CreateOwned<TRange>(nullptr);
    TFastIni ini;
    ini.SetText("[S]\nNPoints=99999999\nSweepMode=7\nCommonIFBW=0\nCommonDelay=-1\nMinFrequency=nan\n"
                "MaxFrequency=inf\nFOMDivider0=0\nFOMDivider1=-4\nFOMAdjPort=7\n"
                "ZConvValue0=-50\nZConvValue1=0\nAverageFactor=0\n");
    range->LoadRangeKeys(ini, "S");
    const RangeParam& p = range->Params();
    // Not every value ends at the nearest limit. 99999999 points and a bandwidth of 0 stop at the
    // limit, but sweep mode 7 becomes linear, and -50 and 0 both become 50 in ZConvValue.
    EXPECT_EQ(p.NPoints, kMaxPoints);
    EXPECT_EQ(p.SweepMode, kSweepLin);
    EXPECT_EQ(p.CommonIFBW, kMinIFBandwidth);
    EXPECT_EQ(p.CommonDelay, 0.0);
    // A NaN compares false with every number, so a plain check against the limits could let it
    // through. Here it ends at 0.3, and the infinite stop at 1300.
    EXPECT_DOUBLE_EQ(p.MinFrequency, 0.3);
    EXPECT_DOUBLE_EQ(p.MaxFrequency, 1300.0);
    EXPECT_EQ(p.FOMDivider, (std::array<int32_t, 2>{1, 1}));
    EXPECT_EQ(p.FOMAdjPort, 1);
    EXPECT_EQ(p.ZConvValue, (std::array<double, 2>{50.0, 50.0}));
    EXPECT_EQ(p.AverageFactor, kMinAverageFactor);
    EXPECT_EQ(range->PointCount(), kMaxPoints);
}

// A frequency-offset value the keys cannot give (a file edited by hand)
// comes back as its setter stores it, in effect and written again.
TEST(RangeKeysTest, AFrequencyOffsetValueComesBackAsItsSetterStoresIt)
{
    const struct {
        const char* key;
        const char* text;
        std::function<void(TRange&)> setter;
    } cases[] = {
        {"FOMAdjValue0", "1e300", [](TRange& r) { r.SetFOMAdjValue(0, 1e300); }},
        {"FOMAdjValue0", "-7.25", [](TRange& r) { r.SetFOMAdjValue(0, -7.25); }},
        {"FOMAdjValue0", "0.75", [](TRange& r) { r.SetFOMAdjValue(0, 0.75); }},
        {"FOMAdjValue1", "0.1234567", [](TRange& r) { r.SetFOMAdjValue(1, 0.1234567); }},
        {"FOMOffset0", "1e300", [](TRange& r) { r.SetFOMOffset(0, 1e300); }},
        {"FOMOffset1", "-2000", [](TRange& r) { r.SetFOMOffset(1, -2000); }},
        {"FOMOffset1", "0.0000006", [](TRange& r) { r.SetFOMOffset(1, 0.0000006); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.text);
        FOwned<TRange> bySetter = CreateOwned<TRange>(nullptr);
        // The mode and the adjustment are switched on first, as the text below does, so that the
        // value is in effect on both ranges.
        bySetter->SetFOMState(true);
        bySetter->SetFOMAdjust(true);
        c.setter(*bySetter);
        FOwned<TRange> recalled = CreateOwned<TRange>(nullptr);
        TFastIni ini;
        // Only three keys are given. The others fall back to their defaults, which the range
        // changed by its setter still has as well.
        ini.SetText(std::string("[S]\nFOMState=1\nFOMAdjust=1\n") + c.key + "=" + c.text + "\n");
        recalled->LoadRangeKeys(ini, "S");

        ExpectSameSettings(*recalled, bySetter->Params(), bySetter->Segments());
        EXPECT_EQ(recalled->PointCount(), bySetter->PointCount());
        TFastIni stored, storedBySetter;
        recalled->SaveRangeKeys(stored, "S");
        bySetter->SaveRangeKeys(storedBySetter, "S");
        // The fallbacks differ on purpose: were the key missing in both blocks, equal fallbacks
        // would make the comparison pass.
        EXPECT_EQ(stored.ReadString("S", c.key, "?"), storedBySetter.ReadString("S", c.key, "!"));
    }
}

TEST(RangeKeysTest, TheCalibrationGridComesBackAsReadAndATypeNoPlanKnowsSweepsLinear)
{
    const struct {
        const char* mode;
        int loaded;
        double second; // MHz, the frequency of point 1
    } cases[] = {
        {"3", kSweepCalGrid, 0.35}, // the grid, whatever the start and stop
        {"2", kSweepLin, 100.5},    // no point plan has one: found at no index
        {"6", kSweepLin, 100.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        FOwned<TRange> range = CreateOwned<TRange>(nullptr);
        TFastIni ini;
        ini.SetText(std::string("[S]\nNPoints=201\nMinFrequency=100\nMaxFrequency=200\nSweepMode=") + c.mode + "\n");
        range->LoadRangeKeys(ini, "S");
        EXPECT_EQ(int{range->Params().SweepMode}, c.loaded);
        ASSERT_EQ(range->PointCount(), 201);
        // In the linear sweep point 1 is 100 + 100 / 200 = 100.5, in the grid 0.3 + 0.05 = 0.35.
        EXPECT_DOUBLE_EQ(range->Point(1)->Frequency, c.second);
        // 150 MHz is a point of both sweeps: index 100 of the linear one, where the step is 0.5,
        // and index 156 of the grid.
        EXPECT_GE(FindPointIndex(*range, 150.0), 0);

        TFastIni stored;
        range->SaveRangeKeys(stored, "S");
        EXPECT_EQ(stored.ReadInteger("S", "SweepMode", -1), c.loaded);
    }
}

TEST(RangeKeysTest, AnAdjustmentPeriodOutsideItsKeysComesBackAsItWasWritten)
{
    // It counts as 10 s when the adjustment runs; a recall must not turn it into 30 s.
    FOwned<TRange> range = CreateOwned<TRange>(nullptr);
    TFastIni ini;
    ini.SetText("[S]\nFOMAdjPeriod=9\n");
    range->LoadRangeKeys(ini, "S");
    EXPECT_EQ(range->Params().FOMAdjPeriod, 9);

    TFastIni stored;
    range->SaveRangeKeys(stored, "S");
    // The fallback of -1 would show a missing key, so 9 can only come from the block.
    EXPECT_EQ(stored.ReadInteger("S", "FOMAdjPeriod", -1), 9);
}

TEST(RangeKeysTest, SegmentKeysTakeTheDefaultSegmentsValuesWhereMissing)
{
    TFastIni ini;
    // Segment 0 lacks points, delay and power, segment 1 start and bandwidth. The missing start
    // comes from the third argument, 0.3. The bandwidth 1000.9 loses its fraction and reads as
    // 1000.
    ini.SetText("[S]\nSegmentCount=2\nSegmentStart0=5\nSegmentStop0=6\nSegmentIFBW0=1000.9\n"
                "SegmentStop1=900\nSegmentPoints1=7\nSegmentDelay1=0.5\nSegmentOutPower1=-3\n");
    EXPECT_EQ(ReadSegmentKeys(ini, "S", 0.3),
        (TSegments{{5.0, 6.0, 2, 1000, 0.0, -10.0}, {0.3, 900.0, 7, 10000, 0.5, -3.0}}));

    // Segments without keys of their own are default segments, up to the
    // count; a count no sweep could hold stops at the most points a sweep has.
    ini.SetText("[S]\nSegmentCount=3\nSegmentStop1=900\n");
    EXPECT_EQ(ReadSegmentKeys(ini, "S", 0.3),
        (TSegments{DefaultSegment(0.3), {0.3, 900.0, 2, 10000, 0.0, -10.0}, DefaultSegment(0.3)}));
    ini.SetText("[S]\nSegmentCount=2000000000\nSegmentPoints10000=3\nSegmentPoints10001=3\n");
    const TSegments bounded = ReadSegmentKeys(ini, "S", 0.3);
    // The size is checked first because the indexes below rely on it. Segment 9999 has no keys and
    // is a default one; segment 10000 has its 3 points read.
    ASSERT_EQ(bounded.size(), static_cast<size_t>(kMaxPoints));
    EXPECT_EQ(bounded[9999], DefaultSegment(0.3));
    EXPECT_EQ(bounded[10000].Points, 3);
    for (const char* text : {"[S]\nSegmentCount=0\n", "[S]\nSegmentCount=-4\n", "[S]\n",
                             "[S]\nSegmentCount=1\nSegmentStart=1\n"}) {
        ini.SetText(text);
        // A count of 0, below 0 or absent still gives one segment. In the last text SegmentStart
        // has no number, so it belongs to no segment and the start stays 0.5 rather than 1.
        EXPECT_EQ(ReadSegmentKeys(ini, "S", 0.5), TSegments{DefaultSegment(0.5)}) << text;
    }
}

} // namespace
} // namespace zl
