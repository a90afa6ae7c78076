/*
 * Checks how measured points become the displayed curve. The first tests call the stage functions
 * for formatting, conversion and smoothing width directly. The others run a whole trace on a
 * TraceChannel, either by Recalculate or as a sweep does it: set CurrentPoint, report the point,
 * and report the end of the pass. They look at the values between stages, the events and repaints,
 * and the order in which markers and tests are called. Settings that the setters would limit are
 * put in through state keys.
 */
#include "calibration/CalKitsModule.h"
#include "model/FastIni.h"
#include "platform/Errors.h"
#include "tests/traces/MarkerTraceFixture.h"
#include "tests/traces/TraceChannel.h"
#include "traces/PointStages.h"
#include "traces/Smoother.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace zl {
namespace {

using test::TraceChannel;

constexpr double kPi = std::numbers::pi;

// std::polar takes radians, while the tests think in degrees.
TComplex Degrees(double magnitude, double degrees) { return std::polar(magnitude, degrees * kPi / 180.0); }

// The tolerance holds for the real and the imaginary part separately, not for the distance between
// the values.
void ExpectNear(TComplex actual, TComplex expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.real(), expected.real(), tolerance);
    EXPECT_NEAR(actual.imag(), expected.imag(), tolerance);
}

// Sets switches the way a state file does (the last line of a key wins).
void LoadKeys(TMeasurement& trace, std::initializer_list<std::pair<const char*, const char*>> keys)
{
    // The trace's present settings are saved first, so the load changes only the keys passed in.
    // The tests then recalculate or change the points to make the new settings count.
    TFastIni ini;
    trace.SaveToIni(ini, "T");
    for (const auto& [key, value] : keys)
        ini.WriteString("T", key, value);
    trace.LoadFromIni(ini, "T");
}

TEST(PointStagesTest, EachFormatOfAKnownValue)
{
    // Only formats that need a single point are listed; expanded phase and group delay look at
    // neighbours and have a test of their own.
    const struct {
        int format;
        // A power value is in milliwatts and takes 10 * log10, so 1e-10 gives -100. Other values
        // are ratios and take 20 * log10, so 0.1 gives -20.
        bool power;
        TComplex v;
        // For SWR the result is (1 + m) / |1 - m|: a magnitude of 3 gives 4 / 2 = 2, and 0.5 gives
        // 1.5 / 0.5 = 3.
        TComplex expected;
    } cases[] = {
        {kFormatLogMag, false, {0.1, 0.0}, {-20.0, 0.0}},
        {kFormatLogMag, false, {0.0, 0.0}, {0.0, 0.0}}, // not minus infinity
        {kFormatLogMag, false, {1e-13, -1e-13}, {0.0, 0.0}}, // both parts within 1e-12: zero
        {kFormatLogMag, true, {1e-10, 0.0}, {-100.0, 0.0}}, // mW to dBm
        {kFormatLogMag, true, {1.0, 0.0}, {0.0, 0.0}},
        {kFormatPhase, false, {0.0, 2.0}, {90.0, 0.0}},
        {kFormatPhase, false, {-1.0, -0.0}, {180.0, 0.0}}, // (-180, 180]
        {kFormatPhase, false, {-1.0, -1.0}, {-135.0, 0.0}},
        {kFormatPhase, false, {0.0, 0.0}, {0.0, 0.0}},
        {kFormatSwr, false, {0.0, 3.0}, {2.0, 0.0}},
        {kFormatSwr, false, {0.0, -0.5}, {3.0, 0.0}},
        {kFormatSwr, false, {0.6, 0.8}, {1001.0, 0.0}}, // |v| = 1: the cap
        {kFormatSwr, false, {0.0, 0.0}, {1.0, 0.0}},
        {kFormatReal, false, {3.0, -4.0}, {3.0, 0.0}},
        {kFormatImag, false, {3.0, -4.0}, {-4.0, 0.0}},
        {kFormatLinMag, false, {3.0, -4.0}, {5.0, 0.0}},
        {kFormatSmithRX, false, {0.3, -0.4}, {0.3, -0.4}},
        {kFormatSmithGB, false, {-0.3, 0.4}, {-0.3, 0.4}},
        {kFormatPolarReIm, false, {0.5, 0.25}, {0.5, 0.25}},
    };
    const std::vector<double> frequencies{100.0};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + (c.power ? " power" : ""));
        // The last value is the SWR expected back at a magnitude of exactly 1, where the quotient
        // has no value.
        const TFormatStage stage{c.format, c.power, 1001.0};
        const std::vector<TComplex> source{c.v};
        std::vector<TComplex> formatted(1);
        ExpectNear(FormatPoint(stage, source, frequencies, formatted, 0), c.expected);
    }
}

TEST(PointStagesTest, ImpedanceConversionAndItsPoles)
{
    const double z0 = 50.0;
    const struct {
        // The parameter decides the formula. A reflection gives z0 * (1 + v) / (1 - v), so 1/3
        // becomes 100 ohms. A transmission gives 2 * z0 * (1 - v) / v, so 0.5 becomes 100 ohms as
        // well.
        int measMode;
        // Admittance is the reciprocal of the impedance, and the reciprocal of zero is taken as
        // zero. A level has no impedance, so its value passes through and 2 gives 0.5.
        int type;
        TComplex v;
        // Poles give zero instead of infinity, so the later stages get finite numbers.
        TComplex expected;
    } cases[] = {
        {kMeasS11, kConvImpedance, {1.0, 0.0}, {0.0, 0.0}}, // the pole
        {kMeasS11, kConvImpedance, {0.0, 0.0}, {z0, 0.0}},
        {kMeasS11, kConvImpedance, {-1.0, 0.0}, {0.0, 0.0}}, // a short
        {kMeasS11, kConvImpedance, {0.0, 1.0}, {0.0, z0}},   // +j on the rim
        {kMeasS11, kConvImpedance, {1.0 / 3.0, 0.0}, {2.0 * z0, 0.0}},
        {kMeasS21, kConvImpedance, {1.0, 0.0}, {0.0, 0.0}},
        {kMeasS21, kConvImpedance, {0.0, 0.0}, {0.0, 0.0}}, // the pole
        {kMeasS21, kConvImpedance, {0.5, 0.0}, {2.0 * z0, 0.0}},
        {kMeasS11, kConvAdmittance, {0.0, 0.0}, {1.0 / z0, 0.0}},
        {kMeasS11, kConvAdmittance, {-1.0, 0.0}, {0.0, 0.0}}, // a short has no finite admittance here
        {kMeasS11, kConvInverse, {0.0, 0.0}, {0.0, 0.0}},
        {kMeasS11, kConvInverse, {0.0, 2.0}, {0.0, -0.5}},
        {kMeasS11, kConvConjugate, {1.0, 2.0}, {1.0, -2.0}},
        {kMeasAbsA, kConvImpedance, {0.5, 0.5}, {0.5, 0.5}}, // no impedance of a level
        {kMeasAbsA, kConvAdmittance, {2.0, 0.0}, {0.5, 0.0}},
        {kMeasAbsA, kConvConjugate, {2.0, 1.0}, {2.0, -1.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.measMode) + "/" + std::to_string(c.type));
        ExpectNear(ConvertPoint(c.v, c.measMode, c.type, z0), c.expected, 1e-12);
    }
}

TEST(PointStagesTest, SmoothingHalfWidthFromTheAperture)
{
    // The half width is half of the aperture's share of the points, brought to a whole number. 201
    // points at 20 % are 40.2 points, so 20 each side. 300 points at 0.5 % are 1.5 points and
    // still give 1, where cutting off 0.75 would give 0.
    const struct {
        size_t points;
        double aperture;
        int halfWidth;
    } cases[] = {{201, 1.0, 1}, {201, 20.0, 20}, {101, 0.5, 0}, {200, 1.0, 1}, {10001, 1.0, 50}, {300, 0.5, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.points) + " at " + std::to_string(c.aperture));
        EXPECT_EQ(TSmoother::HalfWidth(c.points, c.aperture), c.halfWidth);
    }
}

// ---- The trace's own stages ----------------------------------------------------

TEST(PipelineTest, ConversionReadsTheKitsReferenceImpedance)
{
    TraceChannel channel;
    // A reflection of zero converts to exactly the reference impedance, so the real part shows
    // which one was used.
    channel.SetS([](int, double) { return TComplex(0.0, 0.0); });
    TMeasurement& trace = channel.Add(kMeasS11, kFormatReal);
    trace.SetConversionOn(true);
    // Without a kits module the conversion falls back to 50 ohms.
    EXPECT_EQ(trace.ValueAt(10), 50.0); // no kits
    TCalKitsModule kits;
    kits.SetSystemZ0(75.0);
    // The global points to a local object, so it has to be cleared again before the test ends.
    CalKitsModule = &kits;
    // Putting in another module tells the trace nothing; only a recomputation picks up the 75
    // ohms.
    trace.Recalculate();
    // Cleared before the check on purpose or not, the value still reads 75: the impedance is used
    // during the recomputation, not when the value is read.
    CalKitsModule = nullptr;
    EXPECT_EQ(trace.ValueAt(10), 75.0);
}

TEST(PipelineTest, PhaseOffsetAndElectricalDelayRotateThePoint)
{
    // 100..300 MHz in 2 MHz steps: point 75 is at 250 MHz.
    TraceChannel channel(kSweepLin, 100.0, 300.0, 101);
    channel.SetS([](int, double) { return TComplex(1.0, 0.0); });
    TMeasurement& trace = channel.Add(kMeasS11, kFormatPhase);
    trace.Recalculate();
    // Turning 1 by 90 degrees gives j.
    trace.SetPhaseOffset(90.0);
    ExpectNear(trace.Data()[75], {0.0, 1.0}, 1e-15);
    // Too large an offset stops at 360 and is not wrapped to 40.
    trace.SetPhaseOffset(400.0);
    EXPECT_EQ(trace.Settings().PhaseOffset, 360.0);
    // Taken out again so that the delay alone turns the points below.
    trace.SetPhaseOffset(0.0);
    // A quarter turn at 250 MHz, an eighth at 125 MHz (point 12 is 124 MHz).
    trace.SetElectricalDelay(1e-9);
    ExpectNear(trace.Data()[75], {0.0, 1.0}, 1e-12);
    // 0.124 turns, or 44.64 degrees. A positive delay setting adds phase, more of it the higher
    // the frequency.
    EXPECT_NEAR(trace.ValueAt(12), 360.0 * 124e6 * 1e-9, 1e-9);
    // The delay is limited as well, to -10 at the lower end.
    trace.SetElectricalDelay(-20.0);
    EXPECT_EQ(trace.Settings().ElectricalDelay, -10.0);
}

TEST(PipelineTest, PowerTraceInMilliwattsAndDbm)
{
    TraceChannel channel;
    // Only points 3 and 4 get a reading, and they get it before the trace is added, which reads
    // them without a Recalculate.
    channel.Range().Point(3)->PowerLevel = 0.0;
    channel.Range().Point(4)->PowerLevel = -3.0;
    TMeasurement& trace = channel.Add(kMeasPower, kFormatLogMag);
    EXPECT_NEAR(trace.Data()[0].real(), 1e-10, 1e-25); // -100 dBm: nothing measured yet
    EXPECT_NEAR(trace.ValueAt(0), -100.0, 1e-9);
    EXPECT_EQ(trace.ValueAt(3), 0.0);
    EXPECT_NEAR(trace.ValueAt(4), -3.0, 1e-12);
    trace.SetTraceFormat(kFormatLinMag);
    // The linear format shows the milliwatts themselves: -3 dBm is about 0.501 mW.
    EXPECT_NEAR(trace.ValueAt(4), std::pow(10.0, -0.3), 1e-15);
}

TEST(PipelineTest, ExpandPhaseAndGroupDelayRunAlongThePoints)
{
    // A delay of 5 ns over 1 MHz steps: -1.8 degrees a point.
    TraceChannel channel(kSweepLin, 100.0, 200.0, 101);
    // Over a 1 MHz step 5 ns are 0.005 turns, which is 1.8 degrees.
    const double tau = 5e-9;
    channel.SetS([&](int, double f) { return std::polar(0.5, -2.0 * kPi * f * 1e6 * tau); });
    TMeasurement& trace = channel.Add(kMeasS11, kFormatGroupDelay);
    trace.Recalculate();
    for (int i = 0; i < 101; ++i)
        EXPECT_NEAR(trace.ValueAt(i), 5.0, 1e-9) << i; // the first point repeats the second
    // The same delay in seconds; ValueAt above gives nanoseconds.
    EXPECT_NEAR(trace.FormattedDataAt(50).real(), 5e-9, 1e-18);
    ExpectNear(trace.CorrectedDataAt(50), trace.Data()[50]);

    // -30 degrees a point descends steadily past -180.
    channel.SetS([](int i, double) { return Degrees(1.0, -30.0 * i); });
    trace.SetTraceFormat(kFormatExpandPhase);
    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR(trace.ValueAt(i), -30.0 * i, 1e-9) << i;
    // A zero point contributes no step; the phase carries on after it.
    channel.SetS11(5, TComplex());
    trace.Recalculate();
    // Point 5 has no phase and repeats the -120 of point 4. Point 6 gets no step either, since its
    // step would start from the zero point. Point 7 adds its -30 again, so the curve stays 60
    // degrees above its former course.
    EXPECT_NEAR(trace.ValueAt(5), -120.0, 1e-9);
    EXPECT_NEAR(trace.ValueAt(6), -120.0, 1e-9);
    EXPECT_NEAR(trace.ValueAt(7), -150.0, 1e-9);
}

TEST(PipelineTest, SmoothingAveragesTheNeighboursThatCount)
{
    // 201 points at 1 %: one neighbour each side, weighted 1/2.
    TraceChannel channel(kSweepLin, 100.0, 300.0, 201);
    // A flat curve of 1 with three odd points, far enough apart that no average holds two of them.
    channel.SetS([](int, double) { return TComplex(1.0, 0.0); });
    channel.SetS11(0, {4.0, 0.0});
    channel.SetS11(100, {3.0, 0.0});
    channel.SetS11(50, {0.0, 0.0});
    TMeasurement& trace = channel.Add(kMeasS11, kFormatLinMag);
    trace.SetSmoothing(true);
    // (4 + 0.5 * 1) / 1.5 = 3. The divisor counts just the weights used, so the edge is not pulled
    // down.
    EXPECT_NEAR(trace.ValueAt(0), (4.0 + 0.5) / 1.5, 1e-12); // only the neighbour that exists
    EXPECT_NEAR(trace.ValueAt(99), (0.5 + 1.0 + 1.5) / 2.0, 1e-12);
    EXPECT_NEAR(trace.ValueAt(100), (0.5 + 3.0 + 0.5) / 2.0, 1e-12);
    // The zero point loses its weight too: (0.5 + 1) / 1.5 = 1, where counting it would give 0.75.
    // Point 50 itself is filled in from its two neighbours.
    EXPECT_NEAR(trace.ValueAt(49), 1.0, 1e-12); // the zero point takes no part
    EXPECT_NEAR(trace.ValueAt(50), 1.0, 1e-12);
    // Smoothing writes elsewhere and leaves the formatted data as they were.
    EXPECT_EQ(trace.FormattedData()[100], TComplex(3.0, 0.0)); // before smoothing

    // Four calls follow but only two events are due. A value is limited before it is compared, so
    // the second 50 and the 20 both equal the 20 already set.
    const size_t changes = channel.view.changes.size();
    trace.SetSmoAperture(0.0);
    EXPECT_EQ(trace.Settings().SmoAperture, 0.01);
    EXPECT_EQ(trace.ValueAt(100), 3.0); // h = 0: every point its own average
    trace.SetSmoAperture(50.0);
    EXPECT_EQ(trace.Settings().SmoAperture, 20.0);
    trace.SetSmoAperture(50.0);
    trace.SetSmoAperture(20.0);
    EXPECT_EQ(channel.view.changes.size(), changes + 2);
}

TEST(PipelineTest, DataMathAgainstTheActiveMemory)
{
    TraceChannel channel;
    // The magnitude starts at 0.1 and grows, so no point is zero by itself and the only zero is
    // the one put in below.
    channel.SetS([](int i, double) { return Degrees(0.1 + 0.01 * i, 3.0 * i); });
    TMeasurement& trace = channel.Add(kMeasS11, kFormatLogMag);
    trace.Recalculate();

    // Without a memory every code is stored as NORM.
    trace.SetDataMath(kMathDivide);
    EXPECT_EQ(trace.Settings().DataMath, kMathOff);
    EXPECT_FALSE(trace.IsDataMathAvailable());

    // A memory of the channel's data with one point at zero.
    const TComplex point7 = channel.Range().Point(7)->SParam[0];
    channel.SetS11(7, TComplex());
    ASSERT_TRUE(FakeTraceParts::Memories(trace).Memorize());
    const TMemoryTrace& memory = *FakeTraceParts::Memories(trace).GetActiveMemoryTrace();
    channel.SetS11(7, point7);
    // Brings the restored point 7 into the trace before the division is switched on.
    trace.Recalculate();
    // Short forms and lower case are accepted, here and in the table below.
    trace.SetDataMathText("div");
    EXPECT_EQ(trace.Settings().DataMath, kMathDivide);
    EXPECT_EQ(trace.GetDataMathName(), "D/M");
    for (int i = 0; i < channel.Points(); ++i) {
        SCOPED_TRACE(i);
        // Data over their own memory give 1. Dividing by the zero at point 7 gives 0 and not
        // infinity.
        ExpectNear(trace.Data()[static_cast<size_t>(i)], i == 7 ? TComplex() : TComplex(1.0, 0.0), 1e-12);
        EXPECT_NEAR(trace.ValueAt(i), 0.0, 1e-9); // 0 dB, and the zero memory point gives 0
    }

    const TComplex m = memory.Data()[20];
    const TComplex v = {0.5, -0.25};
    // No Recalculate follows: switching the math in the loop below reads the points again.
    channel.SetS11(20, v);
    const struct {
        const char* text;
        uint8_t code;
        TComplex expected;
    } cases[] = {{"MULTIPLY", kMathMultiply, v * m}, {"subt", kMathSubtract, v - m}, {"ADD", kMathAdd, v + m},
        {"normal", kMathOff, v}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        trace.SetDataMathText(c.text);
        EXPECT_EQ(trace.Settings().DataMath, c.code);
        ExpectNear(trace.Data()[20], c.expected, 1e-15);
    }
    EXPECT_EQ(trace.GetDataMathText(), "NORM");
    EXPECT_EQ(trace.GetDataMathName(), "");
    try {
        // Two letters are too few to name an operation. The call has to throw, and the line after
        // it reports a failure if it does not.
        trace.SetDataMathText("DI");
        ADD_FAILURE() << "accepted";
    } catch (const AbortError& e) {
        EXPECT_EQ(e.code(), 210);
        EXPECT_EQ(e.text(), "Invalid data math specifier");
    }

    // A memory that no longer fits switches data math off: one of another
    // parameter...
    trace.SetDataMath(kMathSubtract);
    trace.SetMeasMode(kMeasS21);
    EXPECT_FALSE(trace.IsDataMathAvailable());
    // Math that has lost its memory is stored as off, not merely passed over.
    EXPECT_EQ(trace.Settings().DataMath, kMathOff);
    trace.SetMeasMode(kMeasS11);
    EXPECT_TRUE(trace.IsDataMathAvailable());
    // ...or of another sweep.
    trace.SetDataMath(kMathSubtract);
    // Only the events from the change of points are to be counted: one from the trace, though the
    // math goes off and the values are computed anew.
    channel.view.changes.clear();
    channel.Range().SetPoints(51);
    EXPECT_EQ(trace.Settings().DataMath, kMathOff);
    // Once from the switch inside the recomputation of the new points.
    EXPECT_EQ(channel.view.changes, std::vector<TFObject*>{&trace});
    EXPECT_EQ(trace.Data().size(), 51u);
}

TEST(PipelineTest, DataMathNeedsTheSameSweep)
{
    // The sweep is described by its two segments, so the plain range arguments stay zero.
    TraceChannel channel(kSweepSegm, 0, 0, 0, {{10.0, 20.0, 11}, {30.0, 40.0, 11}});
    TMeasurement& trace = channel.Add();
    FakeTraceParts::Memories(trace).Memorize();
    ASSERT_TRUE(trace.IsDataMathAvailable());
    // The count stays at 22 points, so the segment limits themselves must be compared.
    channel.Range().SetSegmentStop(1, 41.0);
    EXPECT_FALSE(trace.IsDataMathAvailable());
    // Setting the old limit again is enough, so a memory is not lost for good by a change in
    // between.
    channel.Range().SetSegmentStop(1, 40.0);
    EXPECT_TRUE(trace.IsDataMathAvailable());
    channel.Range().SetFOMState(true);
    EXPECT_FALSE(trace.IsDataMathAvailable());
}

// A state file may hold codes that no table names: each stage skips what it
// does not know, and the trace stays readable.
TEST(PipelineTest, CodesOutsideTheirTablesConvertCombineAndGateNothing)
{
    TraceChannel channel(kSweepLin, 100.0, 500.0, 201);
    // Memory and data differ in level and delay, so a combination of the two would be noticed.
    channel.SetS([](int i, double f) { return std::polar(0.2 + 0.003 * i, -2.0 * kPi * f * 1e6 * 10e-9); });
    TMeasurement& trace = channel.Add(kMeasS11, kFormatLinMag);
    ASSERT_TRUE(FakeTraceParts::Memories(trace).Memorize());
    channel.SetS([](int i, double f) { return std::polar(0.5 - 0.001 * i, -2.0 * kPi * f * 1e6 * 7e-9); });

    // No math and no conversion: the measured value itself.
    LoadKeys(trace, {{"DataMath", "7"}, {"ConversionOn", "1"}, {"ConversionType", "9"}});
    trace.Recalculate();
    // The memory does fit. Data that come through unchanged are therefore due to the unknown code
    // and not to a memory that cannot be used.
    ASSERT_TRUE(trace.IsDataMathAvailable());
    EXPECT_EQ(trace.Settings().DataMath, 7);
    EXPECT_EQ(trace.Settings().ConversionType, 9);
    for (int i = 0; i < channel.Points(); i += 10) {
        SCOPED_TRACE(i);
        // Compared exactly: with both stages skipped no arithmetic touches the value.
        EXPECT_EQ(trace.Data()[static_cast<size_t>(i)], channel.Range().Point(i)->SParam[0]);
        EXPECT_EQ(trace.ValueAt(i), std::abs(channel.Range().Point(i)->SParam[0]));
    }

    // A gate type that is no notch keeps the band between the edges.
    auto gated = [&](const char* type) {
        LoadKeys(trace, {{"DataMath", "4"}, {"ConversionOn", "0"}, {"EnableGating", "1"}, {"GatingStart", "-2e-8"},
                            {"GatingStop", "2e-8"}, {"GatingType", type}});
        trace.Recalculate();
        return std::vector<TComplex>(trace.TimeData().begin(), trace.TimeData().end());
    };
    const std::vector<TComplex> bandpass = gated("0");
    EXPECT_EQ(gated("5"), bandpass);
    // The reflection at 7 ns lies between the edges, so a bandpass keeps it and a notch takes it
    // out. This shows that the equality above is not met by a gate that does nothing.
    EXPECT_NE(gated("1"), bandpass);

    // An unknown response type still transforms to numbers.
    LoadKeys(trace, {{"EnableGating", "0"}, {"EnableTransform", "1"}, {"TransformStart", "-2e-8"},
                        {"TransformStop", "2e-8"}, {"ResponseType", "7"}});
    trace.Recalculate();
    EXPECT_EQ(trace.Settings().ResponseType, 7);
    // Only finite values are asked for here, not a certain response.
    for (int i = 0; i < channel.Points(); ++i)
        ASSERT_TRUE(std::isfinite(trace.ValueAt(i))) << i;

    // An unknown parameter keeps each point as it was processed last.
    LoadKeys(trace, {{"EnableTransform", "0"}, {"MeasMode", "5"}, {"Port", "1"}});
    trace.Recalculate();
    // Copied before the channel's data change, because the trace reuses its vector.
    const std::vector<TComplex> kept(trace.Data().begin(), trace.Data().end());
    channel.SetS([](int, double) { return TComplex(0.9, 0.1); });
    trace.Recalculate();
    EXPECT_EQ(std::vector<TComplex>(trace.Data().begin(), trace.Data().end()), kept);
    // The port is loaded on its own and survives the unknown parameter beside it.
    EXPECT_EQ(trace.Port(), 1);
}

TEST(PipelineTest, AWholePassPointByPointEqualsARecomputation)
{
    TraceChannel channel(kSweepLin, 100.0, 300.0, 201);
    TMeasurement& trace = channel.Add(kMeasS11, kFormatExpandPhase);
    trace.SetPhaseOffset(10.0);
    // With the offset the phase passes -180 degrees at point 12: -1.7 * 112 + 10 = -180.4. Both
    // ways of computing must therefore unwrap alike.
    channel.SetS([](int i, double f) { return Degrees(0.5 + 0.001 * i, -f * 1.7); });
    channel.parts.log.clear();
    // CurrentPoint has to be set before the arrival is reported, because it tells the trace which
    // point to process.
    for (int i = 0; i < channel.Points(); ++i) {
        channel.Range().CurrentPoint = i;
        channel.view.PointArrived();
    }
    // Saved now, because Recalculate overwrites the displayed values.
    const std::vector<TComplex> swept(trace.DisplayData().begin(), trace.DisplayData().end());
    EXPECT_TRUE(channel.parts.log.empty()); // no markers or tests per point
    trace.Recalculate();
    for (size_t i = 0; i < swept.size(); ++i)
        ExpectNear(swept[i], trace.DisplayData()[i], 1e-12);
}

TEST(PipelineTest, GroupDelaysFirstPointRepeatsTheSecondOfTheSamePass)
{
    // A delay of 5 ns, then of 12 ns, over 1 MHz steps; with smoothing each
    // point averages one neighbour each side.
    for (const bool smoothing : {false, true}) {
        SCOPED_TRACE(smoothing ? "smoothed" : "plain");
        test::MarkerTrace t(std::vector<double>(101, 0.5));
        TMeasurement& trace = *t.trace;
        trace.SetTraceFormat(kFormatGroupDelay);
        trace.SetSmoAperture(1.0);
        trace.SetSmoothing(smoothing);
        TMarker& first = t.AddMarker();
        // Puts the marker on the first point, whose value is known only once the second has
        // arrived.
        first.SetArgument(trace.StimulusAt(0));
        // The second delay is what tests the rule. A first point filled in before the second
        // arrives would still hold the 5 ns of the pass before.
        for (const double tau : {5e-9, 12e-9}) {
            SCOPED_TRACE(tau);
            t.channel.SetS([&](int, double f) { return std::polar(0.5, -2.0 * kPi * f * 1e6 * tau); });
            for (int i = 0; i < t.channel.Points(); ++i) {
                t.channel.Range().CurrentPoint = i;
                t.channel.view.PointArrived();
            }
            // The markers are brought up to date here and not with each point.
            t.channel.view.SweepEnded();
            EXPECT_NEAR(trace.FormattedData()[1].real(), tau * 1e9, 1e-9);
            EXPECT_EQ(trace.FormattedData()[0], trace.FormattedData()[1]);
            // With smoothing, a first point left at 5 ns would show (5 + 0.5 * 12) / 1.5 = 7.33
            // instead of 12.
            EXPECT_NEAR(trace.ValueAt(0), tau * 1e9, 1e-9);
            EXPECT_NEAR(trace.FormattedDataAt(0).real(), tau, 1e-18);
            EXPECT_NEAR(first.Value, tau * 1e9, 1e-9); // the marker on the first point
        }
    }
}

TEST(PipelineTest, ARangeThatChangedUnseenStillFitsTheVectors)
{
    // A disabled range rebuilds without telling its channel.
    TraceChannel channel(kSweepLin, 100.0, 200.0, 101);
    channel.SetS([](int, double) { return TComplex(0.5, 0.0); });
    TMeasurement& trace = channel.Add(kMeasS11, kFormatLinMag);
    channel.Range().SetEnabled(false);
    channel.Range().SetPoints(301);
    // Index 300 lies outside the 101 values the trace holds so far, so UpdateCurrentPoint must fit
    // the vectors before it writes.
    channel.Range().CurrentPoint = 300;
    trace.UpdateCurrentPoint();
    ASSERT_EQ(trace.DisplayData().size(), 301u);
    EXPECT_EQ(trace.ValueAt(300), 1e-10); // a fresh point of the new list
    // Now the list shrinks from 301 to 11 points, and the recomputation has to follow downwards
    // too.
    channel.Range().SetPoints(11);
    trace.Recalculate();
    EXPECT_EQ(trace.DisplayData().size(), 11u);
    EXPECT_EQ(trace.StimulusAt(10), 200.0);
}

TEST(PipelineTest, TheDriversCallTheTracesPartsInOrder)
{
    TraceChannel channel;
    TMeasurement& trace = channel.Add();
    FakeTraceParts::Memories(trace).Memorize();
    // Both tests have to be switched on to appear in the log.
    LoadKeys(trace, {{"LimitTest", "1"}, {"RippleTest", "1"}});
    // Drops what memorizing and loading have logged, so that the log holds just the driver under
    // test.
    channel.parts.log.clear();
    const int repaints = channel.view.repaints;
    trace.Recalculate();
    // Markers come first, then the limit test, then the ripple test.
    EXPECT_EQ(channel.parts.log,
        (std::vector<std::string>{"markers.update", "limit.test", "ripple.test"}));
    EXPECT_EQ(channel.view.repaints, repaints + 1);

    channel.parts.log.clear();
    // The end of a sweep runs the same parts in the same order but without a repaint of its own.
    channel.view.SweepEnded();
    EXPECT_EQ(channel.parts.log,
        (std::vector<std::string>{"markers.update", "limit.test", "ripple.test"}));
    EXPECT_EQ(channel.view.repaints, repaints + 1); // the channel repaints after the batch
}

TEST(PipelineTest, TheTimeDomainWaitsForTheEndOfThePass)
{
    // A reflection 10 ns away, seen over -20..20 ns in 201 samples: the
    // peak lands on the sample at 10 ns.
    TraceChannel channel(kSweepLin, 100.0, 500.0, 201);
    channel.SetS([](int, double f) { return std::polar(0.8, -2.0 * kPi * f * 1e6 * 10e-9); });
    TMeasurement& trace = channel.Add(kMeasS11, kFormatLinMag);
    LoadKeys(trace, {{"EnableTransform", "1"}, {"TransformStart", "-2e-8"}, {"TransformStop", "2e-8"}});
    trace.Recalculate();
    // The samples are 40 / 200 = 0.2 ns apart, so 10 ns is sample (10 + 20) / 0.2 = 150.
    int peak = 0;
    for (int i = 0; i < 201; ++i)
        if (trace.ValueAt(i) > trace.ValueAt(peak))
            peak = i;
    EXPECT_EQ(peak, 150);
    EXPECT_NEAR(trace.StimulusAt(150), 10.0, 1e-9);
    // The transform is scaled so that a single reflection shows its own magnitude at the peak.
    EXPECT_NEAR(trace.ValueAt(150), 0.8, 1e-6);

    // While sweeping only the first stage runs; the pass end does the rest.
    channel.SetS([](int, double f) { return std::polar(0.4, -2.0 * kPi * f * 1e6 * 10e-9); });
    // Copied as the reference for the sweep below. The new data have half the level, so an early
    // update would show.
    const std::vector<TComplex> before(trace.DisplayData().begin(), trace.DisplayData().end());
    for (int i = 0; i < 201; ++i) {
        channel.Range().CurrentPoint = i;
        channel.view.PointArrived();
    }
    // With all the points in, the display still holds the pass before.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), trace.DisplayData().begin()));
    channel.view.SweepEnded();
    EXPECT_NEAR(trace.ValueAt(150), 0.4, 1e-6);

    // A gate that keeps the whole time range gives the data back.
    LoadKeys(trace, {{"EnableTransform", "0"}, {"EnableGating", "1"}, {"GatingStart", "-1e-6"}, {"GatingStop", "1e-6"}});
    // By the rule of steps over span the time range is 200 / 400 MHz = 0.5 us to each side, so
    // edges at 1 us cut nothing off.
    trace.Recalculate();
    for (int i = 0; i < 201; i += 20)
        ExpectNear(trace.TimeData()[static_cast<size_t>(i)], trace.Data()[static_cast<size_t>(i)], 1e-9);
}

TEST(PipelineTest, NewPointsFitTheTimeDomainToTheSweep)
{
    TraceChannel channel(kSweepLin, 100.0, 200.0, 101);
    TMeasurement& trace = channel.Add();
    // Edges of one second lie far outside the limits and come in unchecked; they are corrected
    // when the points change.
    LoadKeys(trace, {{"EnableTransform", "1"}, {"EnableGating", "1"}, {"TransformStart", "-1"},
                        {"TransformStop", "1"}, {"GatingStart", "-2e-7"}, {"GatingStop", "1"}});
    channel.Range().SetPoints(201); // 200 steps over 100 MHz: +-2 us
    EXPECT_NEAR(trace.Settings().TransformStart, -2e-6, 1e-18);
    EXPECT_NEAR(trace.Settings().TransformStop, 2e-6, 1e-18);
    EXPECT_EQ(trace.Settings().GatingStart, -2e-7); // moved only toward the limits
    EXPECT_NEAR(trace.Settings().GatingStop, 2e-6, 1e-18);
    EXPECT_TRUE(trace.Settings().EnableTransform);
    // A LOG sweep cannot carry the time domain, so both switches go off.
    channel.Range().SetSweepType(kSweepLog);
    EXPECT_FALSE(trace.Settings().EnableTransform);
    EXPECT_FALSE(trace.Settings().EnableGating);
}

TEST(PipelineTest, NewLimitsHoldBothEndsOfEachWindowInOrder)
{
    // Limit to either side after the change to 201 points.
    constexpr double kHi = 2e-6; // 200 steps over 100 MHz
    constexpr double kNs = 1e-9;
    const struct {
        const char* start;
        const char* stop;
        // The start is held between the lower limit and 1 ns below the upper one, then the stop
        // between start + 1 ns and the upper limit. The inverted pair 1e-6 and -1e-6 thus keeps
        // its start and gets its stop 1 ns above it.
        double transformStart, transformStop; // at least 1 ns apart
        // The gate follows the same order without the gap, so an inverted pair ends with both
        // edges on the start.
        double gateStart, gateStop;           // may close to nothing
    } cases[] = {
        {"99999.99999", "100000.0000000005", kHi - kNs, kHi, kHi, kHi}, // left from a zero span
        {"-100000", "-99999", -kHi, -kHi + kNs, -kHi, -kHi},
        {"1e-6", "-1e-6", 1e-6, 1e-6 + kNs, 1e-6, 1e-6}, // inverted inside the limits
        {"1e300", "-1e300", kHi - kNs, kHi, kHi, kHi},
        {"-3e-7", "4e-7", -3e-7, 4e-7, -3e-7, 4e-7}, // inside: kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " .. " + c.stop);
        TraceChannel channel(kSweepLin, 100.0, 200.0, 101);
        TMeasurement& trace = channel.Add();
        LoadKeys(trace, {{"EnableTransform", "1"}, {"EnableGating", "1"}, {"TransformStart", c.start},
                            {"TransformStop", c.stop}, {"GatingStart", c.start}, {"GatingStop", c.stop}});
        // The change of points is what applies the limits; loading the keys before it leaves them
        // for this step.
        channel.Range().SetPoints(201);
        const TTraceSettings& s = trace.Settings();
        EXPECT_NEAR(s.TransformStart, c.transformStart, 1e-18);
        EXPECT_NEAR(s.TransformStop, c.transformStop, 1e-18);
        EXPECT_NEAR(s.GatingStart, c.gateStart, 1e-18);
        EXPECT_NEAR(s.GatingStop, c.gateStop, 1e-18);
    }

    // A zero span cannot carry the time domain, and still holds the windows
    // to its limits of 1e5 s.
    TraceChannel channel(kSweepLin, 100.0, 100.0, 101);
    // Steps over span has no value for a span of zero, so a fixed limit takes its place.
    TMeasurement& trace = channel.Add();
    LoadKeys(trace, {{"TransformStart", "3e5"}, {"TransformStop", "2e5"}, {"GatingStart", "-3e5"},
                        {"GatingStop", "-2e5"}});
    channel.Range().SetPoints(201);
    // Near 1e5 neighbouring doubles are about 1.5e-11 apart, so the gap of 1 ns is kept only
    // roughly and needs the wider tolerance.
    EXPECT_NEAR(trace.Settings().TransformStart, 1e5 - kNs, 1e-10);
    EXPECT_EQ(trace.Settings().TransformStop, 1e5);
    // Both edges lie below the lower limit and meet on it, which closes the gate.
    EXPECT_EQ(trace.Settings().GatingStart, -1e5);
    EXPECT_EQ(trace.Settings().GatingStop, -1e5);
}

} // namespace
} // namespace zl
