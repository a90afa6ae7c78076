/*
 * Tests a trace's unit conversions and analysis functions on short traces whose results can be
 * worked out by hand. ShowValues fills a channel with known values; a test then sets type, domain,
 * polarity, transition and target through the setters, calls RunAnalysisFunction and reads
 * AnalysisResults. The setters and getters speak SI units while the public fields keep the trace's
 * own units, so a domain start of 120e6 Hz is held as 120. In a search result the real part is the
 * response and the imaginary part the stimulus in Hz; a statistic has an imaginary part of 0.
 */
#include "model/Range.h"
#include "tests/traces/TraceChannel.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zl {
namespace {

using test::TraceChannel;

// A Real-format trace of the given values over start..stop MHz.
TMeasurement& ShowValues(TraceChannel& c, const std::vector<double>& values)
{
    // The imaginary part is 0 and the trace shows the real part, so the shown values are exactly
    // the given ones. The vector needs one entry for each point of the channel, as the index is
    // not checked.
    c.SetS([&](int i, double) { return TComplex(values[static_cast<size_t>(i)], 0.0); });
    TMeasurement& t = c.Add(kMeasS11, kFormatReal);
    t.Recalculate();
    return t;
}

TEST(AnalysisFunctionTest, SIConversionsFollowTheShownAxisAndFormat)
{
    // Each pair holds the same quantity twice, first in the trace's unit and then in SI, and is
    // checked in both directions.
    struct Case {
        const char* name;
        uint8_t sweep;
        uint8_t format;
        bool transform;
        int metric;
        double stimulus, stimulusSI, response, responseSI;
    };
    const Case cases[] = {
        {"frequency", kSweepLin, kFormatLogMag, false, 0, 100.0, 100e6, -3.0, -3.0},
        {"power sweep", kSweepPow, kFormatLogMag, false, 0, -10.0, -10.0, 1.0, 1.0},
        {"time", kSweepLin, kFormatLogMag, true, 0, 5.0, 5e-9, 2.0, 2.0},
        {"distance", kSweepLin, kFormatLogMag, true, 1, 3.0, 3.0, 2.0, 2.0},
        {"feet", kSweepLin, kFormatLinMag, true, 2, 3.0, 3.0, 2.0, 2.0},
        // A unit only a state file can hold shows times in ns.
        {"unit outside the keys", kSweepLin, kFormatLogMag, true, 3, 5.0, 5e-9, 2.0, 2.0},
        // The transform stays on, but a phase trace shows frequencies.
        {"phase with transform", kSweepLin, kFormatPhase, true, 0, 100.0, 100e6, 2.0, 2.0},
        {"group delay", kSweepLin, kFormatGroupDelay, false, 0, 100.0, 100e6, 2.0, 2e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The power sweep runs from -20 to 0 so that its stimulus of -10 lies inside the sweep;
        // the other cases start from 100..200 MHz.
        TraceChannel channel(c.sweep, c.sweep == kSweepPow ? -20.0 : 100.0, c.sweep == kSweepPow ? 0.0 : 200.0, 11);
        channel.view.timeUnit.MetricSystem = c.metric;
        TMeasurement& t = channel.Add(kMeasS11, kFormatLogMag);
        t.SetEnableTransform(c.transform);
        // The format comes after the transform on purpose: the phase case needs a trace whose
        // transform is already on, and still expects 100 to convert to 100e6 as a frequency.
        t.SetTraceFormat(c.format);
        EXPECT_DOUBLE_EQ(t.StimulusToSI(c.stimulus), c.stimulusSI);
        EXPECT_DOUBLE_EQ(t.StimulusFromSI(c.stimulusSI), c.stimulus);
        EXPECT_DOUBLE_EQ(t.ResponseToSI(c.response), c.responseSI);
        EXPECT_DOUBLE_EQ(t.ResponseFromSI(c.responseSI), c.response);
        // The setters take SI units and store the trace's.
        t.SetFunctionDomainStart(c.stimulusSI);
        t.SetFunctionTarget(c.responseSI);
        // The field shows the stored unit and the getter the SI value: in the frequency case 100
        // against 100e6, in the group delay case a target of 2 against 2e-9.
        EXPECT_DOUBLE_EQ(t.FunctionDomainStart, c.stimulus);
        EXPECT_DOUBLE_EQ(t.GetFunctionDomainStart(), c.stimulusSI);
        EXPECT_DOUBLE_EQ(t.FunctionTarget, c.response);
        EXPECT_DOUBLE_EQ(t.GetFunctionTarget(), c.responseSI);
    }
}

// Eleven points, 100..200 MHz: peaks of 3, 7, 5 at 110, 140, 170 MHz,
// valleys of 0, -4 and -2 at 130, 150 and 190 MHz (the first of two equal
// values, 120 MHz, is no valley).
const std::vector<double> kTrace = {0, 3, 0, 0, 7, -4, 0, 5, 0, -2, 0};

// One row of the table below. Polarity 0 finds peaks, 1 valleys and 2 both; transition 0 takes
// rising crossings, 1 falling ones and 2 both. An empty expected list means that the function must
// leave no result at all.
struct FunctionRun {
    const char* type;
    bool domain = false;
    double start = 0.0, stop = 0.0; // Hz
    int polarity = 0;
    int transition = 2;
    double target = 0.0;
    std::vector<TComplex> expected;
};

TEST(AnalysisFunctionTest, EachFunctionOverTheTraceOrItsDomain)
{
    // Whole-trace statistics take every point once: 11 values.
    double sum = 0.0;
    for (double v : kTrace)
        sum += v;
    // The values add up to 9, so the mean is 9/11. The deviation below is also divided by 11, the
    // number of points, and not by 10.
    const double mean = sum / 11.0;
    double squares = 0.0;
    for (double v : kTrace)
        squares += (v - mean) * (v - mean);
    // Over 135..165 MHz: 3.5 and 2.5 at the ends and the points at 140..160.
    const double domainMean = (3.5 + 2.5 + 7 - 4 + 0) / 5.0;
    // The type texts show that case does not matter and that text after the keyword is ignored. A
    // reversed domain is put in order for MEAN, but finds nothing for APE, PEAK and ATAR. Target
    // crossings are interpolated between points: from 0 at 130 MHz to 7 at 140 MHz the value 6 is
    // met at 130 + 10 * 6/7 MHz, and from 7 down to -4 at 140 + 10 * 1/11 MHz.
    const std::vector<FunctionRun> runs = {
        {"PTP", false, 0, 0, 0, 2, 0, {{11.0, 0}}},
        {"stdev", false, 0, 0, 0, 2, 0, {{std::sqrt(squares / 11.0), 0}}},
        {"MEAN", false, 0, 0, 0, 2, 0, {{mean, 0}}},
        {"MEAN", true, 135e6, 165e6, 0, 2, 0, {{domainMean, 0}}},
        {"MEAN reversed domain", true, 165e6, 135e6, 0, 2, 0, {{domainMean, 0}}},
        {"MAXimum", true, 135e6, 165e6, 0, 2, 0, {{7.0, 0}}},
        {"MIN", true, 135e6, 165e6, 0, 2, 0, {{-4.0, 0}}},
        {"APE", false, 0, 0, 0, 2, 0, {{3, 110e6}, {7, 140e6}, {5, 170e6}}},
        {"APE", false, 0, 0, 1, 2, 0, {{0, 130e6}, {-4, 150e6}, {-2, 190e6}}},
        {"APE", false, 0, 0, 2, 2, 0, {{3, 110e6}, {0, 130e6}, {7, 140e6}, {-4, 150e6}, {5, 170e6}, {-2, 190e6}}},
        {"APE", true, 125e6, 185e6, 0, 2, 0, {{7, 140e6}, {5, 170e6}}},
        {"APE reversed domain", true, 185e6, 125e6, 0, 2, 0, {}},
        {"peak", false, 0, 0, 0, 2, 0, {{7, 140e6}}},
        {"PEAK", false, 0, 0, 1, 2, 0, {{-4, 150e6}}},
        {"PEAK", false, 0, 0, 2, 2, 0, {{7, 140e6}}},
        {"PEAK", true, 150e6, 200e6, 0, 2, 0, {{5, 170e6}}},
        {"PEAK reversed domain", true, 200e6, 150e6, 0, 2, 0, {}},
        {"ATAR", false, 0, 0, 0, 2, 6.0, {{6, (130 + 60.0 / 7) * 1e6}, {6, (140 + 10.0 / 11) * 1e6}}},
        {"atar rising", false, 0, 0, 0, 0, 4.0, {{4, (130 + 40.0 / 7) * 1e6}, {4, 168e6}}},
        {"ATAR falling in domain", true, 145e6, 200e6, 0, 1, 4.0, {{4, 172e6}}},
        {"ATAR reversed domain", true, 200e6, 100e6, 0, 2, 1.0, {}},
    };
    for (const FunctionRun& r : runs) {
        SCOPED_TRACE(r.type);
        TraceChannel c(kSweepLin, 100.0, 200.0, 11);
        TMeasurement& t = ShowValues(c, kTrace);
        t.SetFunctionDomainStart(r.start);
        t.SetFunctionDomainStop(r.stop);
        t.SetFunctionDomainState(r.domain);
        // The smallest step at a peak or valley of kTrace is 2, from -2 at 190 MHz to 0 at 200
        // MHz, so an excursion of 1 lets all of them count.
        t.SetFunctionPeakExcursion(1.0);
        t.SetFunctionPeakPolarity(r.polarity);
        t.SetFunctionTargetTransition(r.transition);
        t.SetFunctionTarget(r.target);
        t.SetFunctionType(r.type);
        t.AnalysisResults.assign(3, TComplex(99.0, 99.0)); // never left over
        t.RunAnalysisFunction();
        // This has to stop the test on a mismatch, since the loop below indexes the results by the
        // expected count.
        ASSERT_EQ(t.AnalysisResults.size(), r.expected.size());
        for (size_t i = 0; i < r.expected.size(); ++i) {
            EXPECT_NEAR(t.AnalysisResults[i].real(), r.expected[i].real(), 1e-12) << i;
            // The stimulus is in Hz, around 1e8, so its tolerance of 1e-3 is still a relative
            // error of about 1e-11.
            EXPECT_NEAR(t.AnalysisResults[i].imag(), r.expected[i].imag(), 1e-3) << i;
        }
    }
}

TEST(AnalysisFunctionTest, TypeTextsSettersAndDomainCoupling)
{
    TraceChannel c(kSweepLin, 100.0, 200.0, 11);
    TMeasurement& t = ShowValues(c, kTrace);
    t.SetFunctionType("MAX");
    t.RunAnalysisFunction();
    ASSERT_EQ(t.AnalysisResults.size(), 1u);
    // Texts that begin with no keyword keep the last results.
    for (const std::string& text : {std::string(), std::string("MA"), std::string(100000, 'X'), std::string("PT")}) {
        // "MA" and "PT" are keywords cut short, and the long text checks that length does no harm.
        // The text is stored even though it selects no function, and the 7 expected below is still
        // the maximum from the MAX run.
        t.SetFunctionType(text);
        EXPECT_EQ(t.FunctionType, text);
        t.RunAnalysisFunction();
        ASSERT_EQ(t.AnalysisResults.size(), 1u);
        EXPECT_EQ(t.AnalysisResults[0].real(), 7.0);
    }
    // Codes outside 0..2 and non-finite numbers are ignored.
    t.SetFunctionPeakPolarity(3);
    t.SetFunctionTargetTransition(-1);
    t.SetFunctionTarget(std::nan(""));
    t.SetFunctionDomainStart(INFINITY);
    // Nothing in this test has set these before, so the values expected here are also the defaults
    // of a new trace.
    EXPECT_EQ(t.FunctionPeakPolarity, 0);
    EXPECT_EQ(t.FunctionTargetTransition, 2);
    EXPECT_EQ(t.FunctionTarget, 0.0);
    EXPECT_EQ(t.FunctionDomainStart, 0.0);

    // With coupling, the active trace's domain goes to every trace.
    TMeasurement& second = c.Add(kMeasS11, kFormatLogMag);
    // The reference t is used again below, so adding a trace must not move the ones already in the
    // list.
    TMeasureList& list = c.view.List();
    list.SetActiveMeasurement(1);
    list.SetDomainCouple(true);
    ASSERT_EQ(list.GetActiveMeasurement(), &second);
    second.SetFunctionDomainStart(120e6);
    second.SetFunctionDomainStop(180e6);
    second.SetFunctionDomainState(true);
    // The 120e6 Hz given to the second trace arrives here as 120, in this trace's MHz.
    EXPECT_EQ(t.FunctionDomainStart, 120.0);
    EXPECT_EQ(t.GetFunctionDomainStop(), 180e6);
    EXPECT_TRUE(t.FunctionDomainState);
    list.SetDomainCouple(false);
    second.SetFunctionDomainStart(130e6);
    // With the coupling off, the 130 MHz stays with the second trace and this one keeps the 120 it
    // was given earlier.
    EXPECT_EQ(t.FunctionDomainStart, 120.0);
}

TEST(AnalysisFunctionTest, RepeatedSearchesEndOnDegenerateTraces)
{
    // A zero span: every point at 100 MHz, crossing the target at every step.
    TraceChannel zero(kSweepLin, 100.0, 100.0, 5);
    TMeasurement& z = ShowValues(zero, {0, 2, 0, 2, 0});
    z.SetFunctionTarget(1.0);
    for (const char* type : {"ATAR", "APE", "PEAK", "PTP"}) {
        SCOPED_TRACE(type);
        z.SetFunctionType(type);
        z.RunAnalysisFunction();
        // The values cross the target 1 four times at one and the same frequency, so a search that
        // goes on from the last stimulus found could repeat forever. What counts is that it
        // returns, with no more results than points.
        EXPECT_LE(z.AnalysisResults.size(), 5u);
    }
    // Flat and tiny traces.
    for (const std::vector<double>& values : {std::vector<double>{1, 1, 1, 1}, std::vector<double>{2, 3}}) {
        // The two-point trace has no inner point, and the flat one has no point that differs from
        // its neighbours, so neither holds a peak or a valley.
        TraceChannel c(kSweepLin, 100.0, 200.0, static_cast<int>(values.size()));
        TMeasurement& t = ShowValues(c, values);
        t.SetFunctionPeakPolarity(2);
        for (const char* type : {"APE", "PEAK"}) {
            t.SetFunctionType(type);
            t.RunAnalysisFunction();
            EXPECT_TRUE(t.AnalysisResults.empty());
        }
        t.SetFunctionType("PTP");
        t.RunAnalysisFunction();
        // Neither trace falls, so last minus first is the peak-to-peak value: 0 for the flat one
        // and 1 for {2, 3}.
        EXPECT_EQ(t.AnalysisResults[0].real(), values.back() - values.front());
    }
}

} // namespace
} // namespace zl
