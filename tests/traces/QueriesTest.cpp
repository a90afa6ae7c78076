/*
 * Checks what a trace answers when asked about its data: which point belongs to a stimulus, what
 * value lies between two points, which units apply, and how the scale is limited or fitted. A
 * TraceChannel is built from a sweep type with limits and a point count, or from a list of
 * segments. SetS then supplies synthetic S-parameters, Add hands out a trace, and Recalculate
 * turns the data into the display values that the queries read. Format, conversion and display
 * unit are switched on a live trace, so the tests also show which answers follow such a switch.
 */
#include "model/FastIni.h"
#include "tests/support/ScopedLanguage.h"
#include "tests/traces/TraceChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace zl {
namespace {

using test::TraceChannel;

// Gives a complex value of magnitude 1 at this angle, so a test can place a phase exactly and
// expect the magnitude to stay at 1.
TComplex Degrees(double degrees) { return std::polar(1.0, degrees * std::numbers::pi / 180.0); }

struct IndexCase {
    double x;
    int index;
};

// Uses EXPECT rather than ASSERT, so a wrong index does not hide the cases after it; SCOPED_TRACE
// adds the stimulus to the failure message.
void ExpectIndexes(const TMeasurement& trace, std::initializer_list<IndexCase> cases)
{
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(trace.IndexOfStimulus(c.x), c.index);
    }
}

TEST(QueriesTest, IndexOfAStimulusInEachSweepType)
{
    // Points stand 1 apart, so point i is at 100 + i. The index is that of the last point not
    // above the stimulus, not the nearest: 150.99 still gives 50. Stimuli outside the sweep give
    // the first or last point.
    TraceChannel lin(kSweepLin, 100.0, 200.0, 101);
    ExpectIndexes(lin.Add(), {{150.0, 50}, {150.99, 50}, {151.0, 51}, {99.0, 0}, {250.0, 100}, {200.0, 100},
                                 {199.5, 99}, {100.0, 0}, {100.5, 0}});

    TraceChannel log(kSweepLog, 1.0, 1000.0, 4); // 1, 10, 100, 1000
    // The exact decades must land on their own point although the positions are logarithmic: 100.0
    // gives 2, while 99.99 gives 1.
    ExpectIndexes(log.Add(), {{99.99, 1}, {100.0, 2}, {10.0, 1}, {999.0, 2}, {1000.0, 3}, {0.5, 0}});

    // Indexes run on through the segments: 0 to 10 cover 10..20 and 11 to 21 cover 30..40, so 36.0
    // is 11 + 6 = 17. In the gap, 25.0 gives 11, the next segment's first point.
    TraceChannel segm(kSweepSegm, 0, 0, 0, {{10.0, 20.0, 11}, {30.0, 40.0, 11}});
    ExpectIndexes(segm.Add(), {{25.0, 11}, {20.0, 10}, {30.0, 11}, {15.5, 5}, {36.0, 17}, {5.0, 0}, {45.0, 21},
                                  {40.0, 21}});

    // A segment of one frequency answers its first point for it.
    TraceChannel cw(kSweepSegm, 0, 0, 0, {{10.0, 20.0, 11}, {25.0, 25.0, 3}, {30.0, 40.0, 11}});
    // The three points at 25.0 have indexes 11 to 13. So 24.0, in the gap before them, gives 11,
    // and 26.0, in the gap after them, gives 14.
    ExpectIndexes(cw.Add(), {{25.0, 11}, {24.0, 11}, {26.0, 14}});

    TraceChannel pow(kSweepPow, -20.0, 0.0, 21);
    ExpectIndexes(pow.Add(), {{-10.0, 10}, {-9.5, 10}, {-30.0, 0}, {0.0, 20}});
}

TEST(QueriesTest, AStimulusInAGapBetweenSegmentsLiesBetweenTheirNeighbouringPoints)
{
    // Points 0..50 over 100..400 MHz, 51..151 over 500..800, 152..202 over 900..1200.
    // Magnitude f / 1000 at f / 10 degrees: linear in both between any two points.
    TraceChannel channel(kSweepSegm, 0, 0, 0, {{100.0, 400.0, 51}, {500.0, 800.0, 101}, {900.0, 1200.0, 51}});
    // The phase reaches only 120 degrees at 1200 MHz, so it does not wrap and interpolation has
    // one obvious direction.
    channel.SetS([](int, double f) { return std::polar(f / 1000.0, f / 10.0 * std::numbers::pi / 180.0); });
    TMeasurement& trace = channel.Add(kMeasS11, kFormatSmithLin);
    trace.Recalculate();
    // The index in a gap is the first point after it; the values read between the points around it.
    const struct {
        double x;
        int index;
        double at; // the stimulus whose value x reads
    } cases[] = {
        {420.0, 51, 420.0},   {499.999, 51, 499.999}, {850.0, 152, 850.0}, // in a gap
        {400.0, 50, 400.0},   {500.0, 51, 500.0},     {800.0, 151, 800.0}, // on a segment's ends
        {900.0, 152, 900.0},  {650.5, 101, 650.5},                         // inside a segment
        {100.0, 0, 100.0},    {50.0, 0, 100.0},                            // first, below it
        {1200.0, 202, 1200.0}, {1300.0, 202, 1200.0},                      // last, above it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(trace.IndexOfStimulus(c.x), c.index);
        const TComplex expected = std::polar(c.at / 1000.0, c.at / 10.0 * std::numbers::pi / 180.0);
        // The distance between the complex numbers covers magnitude and phase at once. At 420 the
        // result must be 0.42 at 42 degrees; interpolating real and imaginary parts between 400
        // and 500 would cut the corner and give about 0.4188.
        EXPECT_NEAR(std::abs(trace.ComplexAtStimulus(c.x) - expected), 0.0, 1e-9);
        trace.SetTraceFormat(kFormatLinMag);
        EXPECT_NEAR(trace.ValueAtStimulus(c.x), c.at / 1000.0, 1e-9);
        // Back to a complex format, because the next case reads ComplexAtStimulus first and a
        // rectangular format would answer with a real number.
        trace.SetTraceFormat(kFormatSmithLin);
    }

    // Statistics from a gap on count the next segment's first point.
    trace.SetTraceFormat(kFormatLinMag);
    TMeasurement::TStatistics s;
    ASSERT_TRUE(trace.CalcStatistics(420.0, 506.0, false, s));
    // Four samples are averaged: the interpolated 0.42 at the start of the range, then the points
    // at 500, 503 and 506. The end falls on a point and is counted once.
    EXPECT_NEAR(s.Mean, (0.42 + 0.5 + 0.503 + 0.506) / 4.0, 1e-12);

    // Group delay stands between the points: 397 MHz for point 49, 450 for
    // point 50 (across the gap), 501.5 for point 51.
    channel.SetS([](int, double f) { return std::polar(1.0, -f * f / 2e4); });
    trace.SetTraceFormat(kFormatGroupDelay);
    // With equal delays at both points, the interpolation below would give the same result for any
    // weight and prove nothing.
    ASSERT_NE(trace.ValueAt(49), trace.ValueAt(50));
    EXPECT_EQ(trace.IndexOfStimulus(420.0), 51);
    // The weight comes from the shifted positions, 23 / 53 or about 0.43, not from the measured
    // points at 400 and 500, which would give 0.2.
    EXPECT_NEAR(trace.ValueAtStimulus(420.0),
        trace.ValueAt(49) + (420.0 - 397.0) / (450.0 - 397.0) * (trace.ValueAt(50) - trace.ValueAt(49)), 1e-9);

    // A last segment of one point after a gap.
    TraceChannel single(kSweepSegm, 0, 0, 0, {{100.0, 400.0, 51}, {500.0, 500.0, 1}});
    ExpectIndexes(single.Add(), {{450.0, 51}, {500.0, 51}});
}

TEST(QueriesTest, RelativePositionAlongEachSweepType)
{
    struct Case {
        double x, relative;
    };
    // Checks both directions for a case, so the two conversions have to be inverse to each other
    // inside the sweep.
    auto check = [](TMeasurement& trace, std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.x);
            EXPECT_NEAR(trace.StimulusToRelative(c.x), c.relative, 1e-12);
            // Back again; outside the sweep the stimulus is held to its ends.
            const int last = static_cast<int>(trace.DisplayData().size()) - 1;
            EXPECT_NEAR(trace.RelativeToStimulus(c.relative),
                        std::clamp(c.x, trace.StimulusAt(0), trace.StimulusAt(last)), 1e-9);
        }
    };
    TraceChannel lin(kSweepLin, 100.0, 200.0, 101);
    check(lin.Add(), {{150.0, 0.5}, {100.0, 0.0}, {125.0, 0.25}, {50.0, 0.0}, {900.0, 1.0}});
    TraceChannel log(kSweepLog, 1.0, 100.0, 3);
    // The position is logarithmic: 10 is halfway from 1 to 100, where a linear scale would put it
    // near 0.09.
    check(log.Add(), {{10.0, 0.5}, {1.0, 0.0}, {100.0, 1.0}, {1000.0, 1.0}});
    TraceChannel pow(kSweepPow, -20.0, 0.0, 21);
    check(pow.Add(), {{-10.0, 0.5}, {-25.0, 0.0}});
    // Relative positions outside 0..1 are held too.
    EXPECT_EQ(pow.Add().RelativeToStimulus(-3.0), -20.0);
    EXPECT_EQ(pow.Add().RelativeToStimulus(7.0), 0.0);
}

TEST(QueriesTest, StimulusOfAPointByFormatAndAxis)
{
    TraceChannel channel(kSweepLin, 100.0, 300.0, 201);
    TMeasurement& trace = channel.Add(kMeasS11, kFormatGroupDelay);
    EXPECT_EQ(trace.StimulusAt(10), 110.5);     // halfway to the next point
    EXPECT_EQ(trace.StimulusAt(200), 300.0);    // the last keeps its own
    trace.SetTraceFormat(kFormatSmithLin);
    EXPECT_EQ(trace.StimulusAt(10), 110.0);
    EXPECT_EQ(trace.GetStimulusUnit(), "MHz");

    // The transform's samples span its window, in the display unit.
    TFastIni ini;
    // Saving first fills the section with the trace's present settings, so that the load changes
    // only the four keys overwritten below.
    trace.SaveToIni(ini, "T");
    ini.WriteString("T", "TraceFormat", "0");
    ini.WriteString("T", "EnableTransform", "1");
    ini.WriteString("T", "TransformStart", "-1e-8");
    ini.WriteString("T", "TransformStop", "1e-8");
    trace.LoadFromIni(ini, "T");
    trace.Recalculate();
    // The window is given in seconds and read in nanoseconds: 201 samples from -10 to 10 ns, 0.1
    // ns apart, with sample 100 at zero.
    EXPECT_NEAR(trace.StimulusAt(0), -10.0, 1e-12);
    EXPECT_NEAR(trace.StimulusAt(100), 0.0, 1e-12);
    EXPECT_NEAR(trace.StimulusAt(200), 10.0, 1e-12);
    EXPECT_EQ(trace.GetStimulusUnit(), "ns");
    // The unit is taken from the view at the time of the query, so no Recalculate is needed. 1e-8
    // s at 0.66 of the speed of light is about 1.98 m.
    channel.view.timeUnit = {1, 0.66};
    EXPECT_NEAR(trace.StimulusAt(200), 1e-8 * 299792458.0 * 0.66, 1e-12);
    EXPECT_EQ(trace.GetStimulusUnit(), "m");
    channel.view.timeUnit = {2, 1.0};
    EXPECT_NEAR(trace.StimulusAt(0), -1e-8 * 299792458.0 / 0.3048, 1e-12);
    EXPECT_EQ(trace.GetStimulusUnit(), "ft");
    trace.SetTraceFormat(kFormatPhase); // no time axis in Phase
    EXPECT_EQ(trace.StimulusAt(10), 110.0);

    TraceChannel power(kSweepPow, -20.0, 0.0, 21);
    TMeasurement& level = power.Add(kMeasS21, kFormatGroupDelay);
    // The half step of Group Delay does not apply to a power sweep: point 5 stays at -20 + 5 = -15
    // and is not moved to -14.5.
    EXPECT_EQ(level.StimulusAt(5), -15.0);
    for (int format : {kFormatLogMag, kFormatPhase, kFormatGroupDelay}) {
        level.SetTraceFormat(format);
        EXPECT_EQ(level.GetStimulusUnit(), "dBm");
    }
    EXPECT_EQ(level.StimulusAt(99), 0.0); // outside the data
}

TEST(QueriesTest, ValueAtAStimulusIsInterpolated)
{
    TraceChannel channel(kSweepLin, 100.0, 200.0, 101);
    channel.SetS([](int i, double) { return TComplex(0.01 * i, 0.0); });
    // These two neighbours leave the ramp and straddle 180 degrees: 20 degrees apart the short
    // way, 340 apart as plain numbers.
    channel.SetS11(60, Degrees(170.0));
    channel.SetS11(61, Degrees(-170.0));
    TMeasurement& trace = channel.Add(kMeasS11, kFormatReal);
    trace.Recalculate();
    EXPECT_NEAR(trace.ValueAtStimulus(120.25), 0.2025, 1e-12);
    EXPECT_NEAR(trace.ValueAtStimulus(300.0), 1.0, 1e-12); // held at the ends
    EXPECT_NEAR(trace.ValueAtStimulus(50.0), 0.0, 1e-12);

    // Phase interpolates the stored values (170 down to -170 through 0);
    // the complex value takes the short way round, through 180.
    trace.SetTraceFormat(kFormatPhase);
    // A quarter of the way from 170 to -170 is 170 - 0.25 * 340 = 85.
    EXPECT_NEAR(trace.ValueAtStimulus(160.25), 85.0, 1e-9);
    EXPECT_NEAR(trace.ValueAtStimulus(160.5), 0.0, 1e-9);
    // A rectangular format's complex value is that value with an exact zero.
    for (double x : {160.0, 160.25}) {
        const TComplex z = trace.ComplexAtStimulus(x);
        EXPECT_NEAR(z.real(), x == 160.0 ? 170.0 : 85.0, 1e-9);
        EXPECT_EQ(z.imag(), 0.0);
    }
    trace.SetTraceFormat(kFormatSmithLin);
    const TComplex middle = trace.ComplexAtStimulus(160.5);
    EXPECT_NEAR(std::abs(middle), 1.0, 1e-12);
    // The absolute value is compared because an angle of 180 degrees may come out as either pi or
    // -pi.
    EXPECT_NEAR(std::abs(std::arg(middle)), std::numbers::pi, 1e-9);
    const TComplex exact = trace.ComplexAtStimulus(160.0);
    EXPECT_NEAR(std::abs(exact - Degrees(170.0)), 0.0, 1e-12);
}

TEST(QueriesTest, UnitsOfTheResponse)
{
    TraceChannel channel;
    TMeasurement& s11 = channel.Add(kMeasS11, kFormatLogMag);
    TMeasurement& power = channel.Add(kMeasPower, kFormatLogMag);
    // An active conversion decides the unit ahead of the format: SWR has none by itself but reads
    // Ohm under the impedance conversion. The inverse conversion leaves the value without a unit.
    const struct {
        TMeasurement* trace;
        int format;
        bool conversion;
        int type;
        const char* english;
        const char* russian;
    } cases[] = {
        {&s11, kFormatLogMag, false, 0, "dB", "дБ"},
        {&power, kFormatLogMag, false, 0, "dBm", "дБм"},
        {&power, kFormatLinMag, false, 0, "mW", "мВт"},
        {&s11, kFormatPhase, false, 0, "°", "°"},
        {&s11, kFormatExpandPhase, false, 0, "°", "°"},
        {&s11, kFormatGroupDelay, false, 0, "ns", "нс"},
        {&s11, kFormatSwr, false, 0, "", ""},
        {&s11, kFormatReal, true, kConvImpedance, "Ohm", "Ом"},
        {&s11, kFormatImag, true, kConvAdmittance, "S", "См"},
        {&s11, kFormatLinMag, true, kConvInverse, "", ""},
        {&s11, kFormatSwr, true, kConvImpedance, "Ohm", "Ом"},
        {&s11, kFormatSmithRX, false, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " " + c.english);
        c.trace->SetConversionOn(c.conversion);
        c.trace->SetConversionType(c.type);
        c.trace->SetTraceFormat(c.format);
        // A format that was not taken over would make the unit checks below speak about a
        // different format.
        ASSERT_EQ(c.trace->Settings().TraceFormat, c.format);
        EXPECT_EQ(c.trace->GetResponseUnit(), c.english);
        // Lives until the end of the loop body, so the next case starts in English again. The same
        // trace answers in both languages, which means the unit text is chosen at the call.
        test::ScopedLanguage russian(false);
        EXPECT_EQ(c.trace->GetResponseUnit(), c.russian);
    }
}

TEST(QueriesTest, ScaleSettersHoldTheirLimits)
{
    TraceChannel channel;
    TMeasurement& trace = channel.Add();
    // Adding the trace may already have recorded changes and repaints, so the log is emptied and
    // the repaint count is taken as a base.
    channel.view.changes.clear();
    const int repaints = channel.view.repaints;
    trace.SetScaleDiv(0.0);
    EXPECT_EQ(trace.GetScaleDiv(), 0.001);
    trace.SetScaleDiv(1e6);
    EXPECT_EQ(trace.GetScaleDiv(), 200.0); // (1000 + 1000) / 10
    trace.SetScaleDiv(200.0);              // unchanged: nothing
    trace.SetRefPosition(-3);
    EXPECT_EQ(trace.GetRefPosition(), 0);
    trace.SetRefPosition(25);
    EXPECT_EQ(trace.GetRefPosition(), 10);
    // The first two scale calls and the two position calls count, as each altered the stored value
    // even where it was held to a limit. The repeated 200.0 adds nothing.
    EXPECT_EQ(channel.view.changes.size(), 4u);
    EXPECT_EQ(channel.view.repaints, repaints + 4);

    trace.SetTraceFormat(kFormatSwr);
    trace.SetRefValue(0.0);
    EXPECT_EQ(trace.GetRefValue(), 1.0);
    trace.SetRefValue(5000.0);
    EXPECT_EQ(trace.GetRefValue(), 1001.0);
    trace.SetScaleDiv(500.0);
    // The largest division follows from the format's value range: (1001 - 1) / 10 = 100.
    EXPECT_EQ(trace.GetScaleDiv(), 100.0);
    trace.SetTraceFormat(kFormatGroupDelay);
    trace.SetRefValue(-5.0);
    EXPECT_EQ(trace.GetRefValue(), 0.0);
    // The highest reference position is the view's number of divisions, so 5 is now held to 4.
    channel.view.divisions = 4;
    trace.SetRefPosition(5);
    EXPECT_EQ(trace.GetRefPosition(), 4);
}

TEST(QueriesTest, AutoScaleFitsTheData)
{
    TraceChannel channel(kSweepLin, 100.0, 200.0, 101);
    // Log Mag from -43.2 dB to -3.7 dB.
    channel.SetS([](int i, double) { return TComplex(std::pow(10.0, (-43.2 + 39.5 * i / 100.0) / 20.0), 0.0); });
    TMeasurement& trace = channel.Add(kMeasS11, kFormatLogMag);
    trace.Recalculate();
    trace.AutoScale();
    EXPECT_NEAR(trace.GetScaleDiv(), 5.0, 1e-12); // 1.1 * 39.5 = 43.45: a grid of 50 dB
    EXPECT_NEAR(trace.GetRefValue(), -25.0, 1e-12);
    trace.SetRefPosition(8);
    trace.AutoReference();
    EXPECT_NEAR(trace.GetRefValue(), -40.0, 1e-12); // -25 stays on the middle line
    EXPECT_NEAR(trace.GetTopValue(), 0.0, 1e-12);

    // Constant data leave the scale alone.
    channel.SetS([](int, double) { return TComplex(0.5, 0.0); });
    // Data without any spread give no height to fit a grid to, so the 5 dB found above has to
    // survive.
    trace.Recalculate();
    trace.AutoScale();
    EXPECT_NEAR(trace.GetScaleDiv(), 5.0, 1e-12);
}

} // namespace
} // namespace zl
