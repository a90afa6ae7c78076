/*
 * Drives the trace nodes of the automation tree by path and property name, then checks the outcome
 * both through the tree and in the channel's own trace list. A put travels from the path to the
 * trace it names or to the active one, and the following read shows what the model kept after
 * clamping, rounding or ignoring it. The fixture installs a parts factory for the length of a test
 * and resets two channels, so a test starts from one S11 trace in channel 1. Within a test state
 * carries over: the tables of cases run in order on the same trace, and several expectations hold
 * only because of the case before.
 */
#include "model/FastIni.h"
#include "tests/automation/AutomationFixture.h"
#include "traces/MeasMode.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/MemoryList.h"
#include "traces/MemoryTrace.h"
#include "traces/RangeView.h"
#include "traces/TraceFormat.h"
#include "traces/TracePartsFactory.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace zl::test {
namespace {

// These paths name channel 1 but no trace number: they act on whichever trace is active, the one
// Active() returns. The paths built by Parameter() name their trace themselves.
constexpr const char* kSelected = "SCPI/CALCulate1/SELected";
constexpr const char* kData = "SCPI/CALCulate1/SELected/DATA";
constexpr const char* kTime = "SCPI/CALCulate1/SELected/TRANsform/TIME";
constexpr const char* kGate = "SCPI/CALCulate1/SELected/FILTer/GATE/TIME";

// Both numbers count from 1, as the paths do, while the trace lists count from 0. Parameter(1, 3)
// gives "SCPI/CALCulate1/PARameter3", which is GetMeasurement(2) of Traces(0).
std::string Parameter(int channel, int trace)
{
    return "SCPI/CALCulate" + std::to_string(channel) + "/PARameter" + std::to_string(trace);
}

// The tree over channels whose traces have their real parts (memories).
class TraceCommandsTest : public AutomationTest {
protected:
    TraceCommandsTest()
    {
        // The factory is in place before the resets, so that traces set up by them can already
        // draw their parts from it.
        TraceParts = &parts;
        for (int i = 0; i < 2; ++i)
            Traces(i).Reset();
    }
    // TraceParts points into this object. The body of the destructor runs before the members are
    // destroyed, so the pointer is cleared while the factory still exists.
    ~TraceCommandsTest() override { TraceParts = nullptr; }

    TMeasureList& Traces(int channel = 0) { return channels->GetView(channel).Measurements(); }
    TMeasurement& Active() { return *Traces().GetActiveMeasurement(); }
    std::vector<double> Numbers(const std::string& below, const std::string& property)
    {
        return Value<std::vector<double>>(below, property);
    }
    // S11 of every point of channel 1: a reflection 10 ns away, falling in level.
    void Measure()
    {
        // Frequency is in MHz, hence the 1e6. A delay of 10 ns turns the phase by -2 pi f times
        // 10e-9, a straight line over frequency, so the group delay is the same 10 ns at each
        // point. The level goes from 0.9 at the first point to 0.7 at point 200.
        TRange& range = Range(0);
        for (int i = 0; i < range.PointCount(); ++i) {
            TFPoint& p = *range.Point(i);
            p.SParam[0] = std::polar(0.9 - 0.001 * i, -2.0 * std::numbers::pi * p.Frequency * 1e6 * 10e-9);
        }
        // The points were changed behind the trace's back; without this call the reads that follow
        // would not be sure to show the new values.
        Active().Recalculate();
    }
    // Compares the error's name with the one BusErrorName() gives for the code. The text only goes
    // into the failure message, so a change of wording does not break a test.
    void ExpectScpiError(const TAutoReply& r, int code)
    {
        EXPECT_FALSE(r.Ok());
        EXPECT_EQ(r.errorName, BusErrorName(code)) << r.errorText;
    }

    ITracePartsFactory parts;
};

TEST_F(TraceCommandsTest, CountAddsS11TracesAndDeletesActiveOnesWithinOneToEight)
{
    // Each case starts from the count the one before left: 3 to 1 deletes two traces, 1 to 20 adds
    // up to the limit of 8. The value 1e12 does not fit an int and must still end at 8, not at
    // some wrapped number, and 2.4 comes out as 2.
    const struct Case {
        TAutoValue put;
        int count;
    } cases[] = {{int64_t{3}, 3}, {int64_t{1}, 1}, {int64_t{0}, 1}, {int64_t{20}, 8},
                 {int64_t{8}, 8}, {int64_t{-7}, 1}, {1e12, 8}, {2.4, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        ExpectSet(Parameter(1, 1), "COUNt", c.put);
        EXPECT_EQ(Value<int64_t>(Parameter(1, 1), "COUNt"), c.count);
        // The last trace is the active one after a change in either direction, so three traces
        // give index 2 and a single one gives index 0.
        EXPECT_EQ(Traces().ActiveMeasurement(), c.count - 1);
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(Traces().GetMeasurement(i)->Settings().MeasMode, kMeasS11);
            EXPECT_EQ(Traces().GetMeasurement(i)->Settings().TraceFormat, kFormatLogMag);
        }
    }
    // A node whose trace went away answers for no trace.
    ExpectScpiError(Get(Parameter(1, 3), "DEFine"), kErrTraceIndex);
    // The last case left two traces, so the third node has none, although it had one earlier in
    // the loop. A method is refused with the same code as a property.
    ExpectScpiError(Call(Parameter(1, 3), "SELect"), kErrTraceIndex);
}

TEST_F(TraceCommandsTest, ParameterMembersActOnTheirOwnTrace)
{
    ExpectSet(Parameter(1, 1), "COUNt", int64_t{3});
    ExpectSet(Parameter(1, 2), "DEFine", std::string("S21"));
    ExpectSet(Parameter(1, 3), "DEFine", std::string("abs b")); // exact names only
    ExpectSet(Parameter(1, 3), "DEFine", std::string("Power"));
    EXPECT_EQ(Value<std::string>(Parameter(1, 1), "DEFine"), "S11");
    EXPECT_EQ(Value<std::string>(Parameter(1, 2), "DEFine"), "S21");
    EXPECT_EQ(Value<std::string>(Parameter(1, 3), "DEFine"), "Power");

    // Putting a port turns the S11 trace into an absolute one of that port. Numbers outside 1 and
    // 2 go to the nearer end: 5 selects the second port and 0 the first.
    const struct Case {
        int64_t put;
        const char* mode;
    } ports[] = {{2, "Abs B"}, {5, "Abs B"}, {1, "Abs A"}, {0, "Abs A"}};
    for (const Case& c : ports) {
        ExpectSet(Parameter(1, 1), "SPORt", c.put);
        EXPECT_EQ(Value<std::string>(Parameter(1, 1), "DEFine"), c.mode) << c.put;
        EXPECT_EQ(Value<int64_t>(Parameter(1, 1), "SPORt"), Traces().GetMeasurement(0)->Port() + 1);
    }

    // The reset left one trace in the second channel, so the two additions make three. PARameter3
    // is then index 2, and PARameter4 names no trace.
    channels->channelCount = 2;
    Traces(1).AddMeasurement(kMeasS11, kFormatLogMag);
    Traces(1).AddMeasurement(kMeasS11, kFormatLogMag);
    // The additions may have moved the active trace. Setting it to the first makes sure that
    // SELect has something to change, in the trace list as well as in the active channel.
    Traces(1).SetActiveMeasurement(0);
    EXPECT_TRUE(Call(Parameter(2, 3), "SELect").Ok());
    EXPECT_EQ(channels->activeView, 1);
    EXPECT_EQ(Traces(1).ActiveMeasurement(), 2);
    ExpectScpiError(Get(Parameter(2, 4), "SPORt"), kErrTraceIndex);
}

TEST_F(TraceCommandsTest, AStatesParameterWithoutAReceiverAnswersWithThePortItWasStoredWith)
{
    // The two extremes check that the port is widened before 1 is added: the largest int reads as
    // 2147483648, which an int cannot hold.
    for (const int port : {1, -7, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(port);
        TFastIni ini;
        ini.SetText("[T]\nMeasMode=5\nPort=" + std::to_string(port) + "\n");
        Active().LoadFromIni(ini, "T");
        EXPECT_EQ(Value<std::string>(Parameter(1, 1), "DEFine"), "");
        EXPECT_EQ(Value<int64_t>(Parameter(1, 1), "SPORt"), int64_t{port} + 1);
    }
}

TEST_F(TraceCommandsTest, KeywordsBeginTheTextInAnyCaseOrAreRefused)
{
    // A row is one put and what the property reads afterwards. A refused put must leave the
    // earlier value, so "LOG" still reads SMIT from the row before. The text has to hold the whole
    // keyword: "maximum" is taken for MAX, "M" is not enough.
    const struct Case {
        std::string node, property, text;
        int error; // 0: accepted
        std::string reads;
    } cases[] = {
        {kSelected, "FORMat", "smith", 0, "SMIT"},
        {kSelected, "FORMat", "LOG", 209, "SMIT"},
        {kSelected, "FORMat", "uphase", 0, "UPH"},
        {std::string(kSelected) + "/MATH", "FUNCtion", "normal", 0, "NORM"},
        {std::string(kSelected) + "/MATH", "FUNCtion", "minus", 210, "NORM"},
        {std::string(kSelected) + "/CONVersion", "FUNCtion", "admittance", 0, "ADM"},
        {std::string(kSelected) + "/CONVersion", "FUNCtion", "Z", 217, "ADM"},
        {kGate, "SHAPe", "maximum", 0, "MAX"},
        {kGate, "SHAPe", "M", 218, "MAX"},
        {kGate, "TYPE", "notch", 0, "NOTC"},
        {kGate, "TYPE", "BP", 219, "NOTC"},
        // The transform's texts ignore what they do not know.
        {kTime, "TYPE", "highpass", 0, "BPAS"},
        {kTime, "STIMulus", "IMP", 0, "IMP"},
        {kTime, "STIMulus", "step response", 0, "STEP"},
        {kTime, "TYPE", "LPAS", 0, "LPAS"},
        {kTime, "STIMulus", "ramp", 0, "STEP"},
        {kTime, "STIMulus", "impulse", 0, "IMP"},
        {kTime, "TYPE", "lowpass", 0, "LPAS"},
        {kTime, "TYPE", "bpass", 0, "BPAS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property + " " + c.text);
        TAutoReply r = Set(c.node, c.property, c.text);
        if (c.error)
            ExpectScpiError(r, c.error);
        else
            EXPECT_TRUE(r.Ok()) << r.errorText;
        // Read after a refusal too: an error reply alone would not show that the old value
        // survived.
        EXPECT_EQ(Value<std::string>(c.node, c.property), c.reads);
    }
}

TEST_F(TraceCommandsTest, NumbersReachTheModelWhichClampsThemNonFiniteOnesAreRefused)
{
    const std::string delay = std::string(kSelected) + "/CORRection/EDELay";
    const std::string offset = std::string(kSelected) + "/CORRection/OFFSet";
    const std::string smoothing = std::string(kSelected) + "/SMOothing";
    // `put` is sent and `reads` is what the model made of it. The phase is limited, not wrapped:
    // -400 becomes -360, where wrapping would give -40. KBESsel is rounded as well, 2.5004 to 2.5.
    const struct Case {
        std::string node, property;
        double put, reads;
    } cases[] = {
        {delay, "TIME", 20, 10},
        {delay, "TIME", -1.5e-9, -1.5e-9},
        {offset, "PHASe", -400, -360},
        {offset, "PHASe", 12.5, 12.5},
        {smoothing, "APERture", 50, 20},
        {smoothing, "APERture", 0, 0.01},
        {kTime, "KBESsel", 20, 13},
        {kTime, "KBESsel", 2.5004, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property + " " + std::to_string(c.put));
        ExpectSet(c.node, c.property, c.put);
        EXPECT_DOUBLE_EQ(Value<double>(c.node, c.property), c.reads);
        // NaN compares false with both limits, so a clamp alone could let it through, and an
        // infinity would quietly become a limit. Both are answered with an error, and the second
        // read shows that the clamped value stayed.
        ExpectScpiError(Set(c.node, c.property, std::numeric_limits<double>::quiet_NaN()), kErrDataOutOfRange);
        ExpectScpiError(Set(c.node, c.property, -std::numeric_limits<double>::infinity()), kErrDataOutOfRange);
        EXPECT_DOUBLE_EQ(Value<double>(c.node, c.property), c.reads);
    }
    ExpectSet(smoothing, "STATe", true);
    ExpectSet(std::string(kSelected) + "/CONVersion", "STATe", int64_t{1});
    EXPECT_TRUE(Active().Settings().Smoothing);
    EXPECT_TRUE(Value<bool>(std::string(kSelected) + "/CONVersion", "STATe"));
}

TEST_F(TraceCommandsTest, DataArraysHoldEveryPointAndMemoriesTheirSnapshot)
{
    // 201 points give 402 numbers, since the arrays hold two per point: the value of point i is at
    // 2 * i and its second part right after it.
    Range(0).SetPoints(201);
    Measure();
    EXPECT_EQ(Numbers(kData, "FDATa").size(), 402u);
    // Without a memory the reply is a single pair of zeros, not an empty array and not 201 pairs.
    EXPECT_EQ(Numbers(kData, "FMEMory"), (std::vector<double>{0, 0}));
    EXPECT_EQ(Numbers(kData, "SMEMory"), (std::vector<double>{0, 0}));

    // Group delay reads in seconds, once converted.
    ExpectSet(kSelected, "FORMat", std::string("GDEL"));
    // Only even places are compared, as these hold the delay. The loop takes points 0, 50, 100 and
    // 150 and expects the 10 ns put in by Measure().
    const std::vector<double> delay = Numbers(kData, "FDATa");
    for (size_t i = 0; i + 1 < 200; i += 50)
        EXPECT_NEAR(delay[2 * i], 10e-9, 1e-12) << i;

    EXPECT_TRUE(Call(std::string(kSelected) + "/MATH", "MEMorize").Ok());
    const std::vector<double> first = Numbers(kData, "SMEMory");
    const std::vector<double> data = Numbers(kData, "SDATa");
    EXPECT_EQ(first, data); // unscaled, even in group delay
    const std::vector<double> memoryDelay = Numbers(kData, "FMEMory");
    ASSERT_EQ(memoryDelay.size(), delay.size());
    for (size_t i = 0; i < delay.size(); ++i)
        ASSERT_NEAR(memoryDelay[i], delay[i], 1e-12) << i; // seconds, not divided again

    // A second snapshot replaces the first.
    TRange& range = Range(0);
    // Halving the points makes the second snapshot differ from the first, so the count of one
    // memory and the halved first value together show a replacement rather than an ignored call.
    for (int i = 0; i < range.PointCount(); ++i)
        range.Point(i)->SParam[0] *= 0.5;
    Active().Recalculate();
    EXPECT_TRUE(Call(std::string(kSelected) + "/MATH", "MEMorize").Ok());
    EXPECT_EQ(Active().Memories()->MemoryCount(), 1);
    EXPECT_NEAR(Numbers(kData, "SMEMory")[0], first[0] * 0.5, 1e-15);

    // Data math on the memory: data / memory of the same data is one.
    ExpectSet(std::string(kSelected) + "/MATH", "FUNCtion", std::string("DIV"));
    ExpectSet(kSelected, "FORMat", std::string("MLIN"));
    const std::vector<double> ratio = Numbers(kData, "FDATa");
    // The memory was taken from the halved data, which has not changed since, so the division
    // gives 1. Index 400 is the value of the last point, 2 * 200.
    EXPECT_NEAR(ratio[0], 1.0, 1e-12);
    EXPECT_NEAR(ratio[400], 1.0, 1e-12);
}

TEST_F(TraceCommandsTest, TransformAndGateFollowTheModelsRules)
{
    // A logarithmic sweep cannot carry the transform: the put still succeeds.
    Range(0).SetSweepType(kSweepLog);
    // ExpectSet checks only the reply; that the transform stayed off shows in the read after it.
    // The same put takes effect once the sweep is linear.
    ExpectSet(kTime, "STATe", true);
    EXPECT_FALSE(Value<bool>(kTime, "STATe"));
    ExpectSet(kGate, "STATe", true);
    EXPECT_FALSE(Value<bool>(kGate, "STATe"));
    Range(0).SetSweepType(kSweepLin);
    ExpectSet(kTime, "STATe", true);
    EXPECT_TRUE(Value<bool>(kTime, "STATe"));

    ExpectSet(kTime, "STARt", -20e-9);
    ExpectSet(kTime, "STOP", 30e-9);
    // Start and stop are the edges of one window: -20 ns and 30 ns have their middle at 5 ns and
    // lie 50 ns apart.
    EXPECT_NEAR(Value<double>(kTime, "CENTer"), 5e-9, 1e-18);
    EXPECT_NEAR(Value<double>(kTime, "SPAN"), 50e-9, 1e-18);
    ExpectSet(kTime, "STARt", 40e-9); // above the stop: the stop moves up
    EXPECT_GT(Value<double>(kTime, "STOP"), 40e-9);
    ExpectSet(kGate, "CENTer", 2e-9);
    ExpectSet(kGate, "SPAN", 4e-9);
    // The same relation the other way round: 2 ns less and plus half of 4 ns gives 0 and 4 ns.
    EXPECT_NEAR(Value<double>(kGate, "STARt"), 0, 1e-18);
    EXPECT_NEAR(Value<double>(kGate, "STOP"), 4e-9, 1e-18);

    // One width under two names; setting either picks Beta.
    const std::string impulse = std::string(kTime) + "/IMPulse";
    const std::string step = std::string(kTime) + "/STEP";
    const double width = Value<double>(impulse, "WIDTh");
    EXPECT_GT(width, 0);
    EXPECT_EQ(Value<double>(step, "RTIMe"), width);
    // Doubling the width through the step name moves KBESsel away from 6 and shows under the
    // impulse name too. The two reads are compared exactly, without a tolerance, because they must
    // give one and the same width.
    ExpectSet(step, "RTIMe", width * 2);
    EXPECT_NE(Value<double>(kTime, "KBESsel"), 6.0);
    EXPECT_EQ(Value<double>(impulse, "WIDTh"), Value<double>(step, "RTIMe"));

    // The lowpass grid: point k at k times the first.
    EXPECT_TRUE(Call(kTime, "LPFRequency").Ok());
    // With point k at k times the first, the last of N points lies at N times the lowest
    // frequency. Both limits are in MHz, so the tolerance is a thousandth of a hertz.
    const RangeParam& p = Range(0).Params();
    EXPECT_NEAR(p.MaxFrequency, p.NPoints * p.MinFrequency, 1e-9);
}

} // namespace
} // namespace zl::test
