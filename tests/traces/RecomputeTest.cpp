// What a trace shows, and what its markers and its limit and ripple tests
// read, is what a full recomputation of the same settings and points gives,
// however the trace got there: the pass before, the setting before, or the
// kind of recomputation that ran last.
#include "model/MemoRange.h"
#include "model/Range.h"
#include "tests/traces/TraceChannel.h"
#include "traces/LimitLine.h"
#include "traces/Marker.h"
#include "traces/MarkerList.h"
#include "traces/MemoryList.h"
#include "traces/MemoryTrace.h"
#include "traces/RippleLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <span>
#include <string>
#include <vector>

namespace zl {
namespace {

constexpr double kPi = std::numbers::pi;

std::vector<TComplex> Copy(std::span<const TComplex> v) { return {v.begin(), v.end()}; }

// A channel whose traces get the program's own markers, limit and ripple lines.
class RealPartsChannel {
public:
    explicit RealPartsChannel(double start, double stop, int points)
        : channel(kSweepLin, start, stop, points)
    {
        TraceParts = &realParts;
    }
    ~RealPartsChannel() { TraceParts = &channel.parts; }
    RealPartsChannel(const RealPartsChannel&) = delete;
    RealPartsChannel& operator=(const RealPartsChannel&) = delete;

    TRange& Range() { return channel.Range(); }
    // One pass as the reply processing brings it: point by point in order,
    // then the end of the pass.
    void Sweep()
    {
        for (int i = 0; i < channel.Points(); ++i) {
            Range().CurrentPoint = i;
            channel.view.PointArrived();
        }
        channel.view.SweepEnded();
    }

    test::TraceChannel channel;
    ITracePartsFactory realParts;
};

// Two reflections, 0.6 at 0 ns and 0.3 at 20 ns, and a slow loss.
TComplex TwoReflections(int i, double f)
{
    return (0.6 + 0.3 * std::polar(1.0, -2.0 * kPi * f * 1e6 * 20e-9)) * (1.0 - 0.0005 * i);
}

TMarker& AddMarkerAt(TMeasurement& trace, int point)
{
    TMarkerList& list = *trace.Markers();
    list.AddMarker();
    TMarker& marker = *list.GetActiveMarker();
    marker.SetArgument(trace.StimulusAt(point));
    return marker;
}

// ---- Smoothing at the end of a pass --------------------------------------------------

TEST(RecomputeTest, APassAfterANewPlanShowsEveryPointSmoothedOverItsOwnPass)
{
    const struct {
        const char* name;
        uint8_t format;
        bool divideByMemory;
    } cases[] = {
        {"Log Mag", kFormatLogMag, false}, {"Phase", kFormatPhase, false},
        {"Expand Phase", kFormatExpandPhase, false}, {"Group Delay", kFormatGroupDelay, false},
        {"SWR", kFormatSwr, false}, {"Smith R+jX", kFormatSmithRX, false}, {"Log Mag, D/M", kFormatLogMag, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RealPartsChannel ch(10.0, 1000.0, 201);
        ch.channel.SetS(TwoReflections);
        TMeasurement& trace = ch.channel.Add(kMeasS11, c.format);
        trace.SetSmoAperture(5.0); // 5 neighbours each side
        trace.SetSmoothing(true);
        TMarker& first = AddMarkerAt(trace, 0);
        TMarker& middle = AddMarkerAt(trace, 100);
        if (c.divideByMemory) {
            ASSERT_TRUE(trace.Memories()->Memorize());
            trace.SetDataMath(kMathDivide);
            ASSERT_EQ(trace.Settings().DataMath, kMathDivide);
            // A new plan of the settings in force (as a recalled state
            // brings it): the memory still fits.
            RangeParam params;
            TSegments segments;
            ch.Range().GetParams(params, segments);
            ch.Range().ApplyParams(true, segments, params);
            ASSERT_EQ(trace.Settings().DataMath, kMathDivide);
        } else {
            ch.Range().SetStartFrequency(20.0);
        }
        // The new plan's points stand unmeasured until the pass reaches them.
        ASSERT_EQ(ch.Range().Point(200)->SParam[0], TComplex(1e-10, 0.0));
        ch.channel.SetS([](int i, double f) { return TwoReflections(i, f) * std::polar(1.0, 0.1); });
        ch.Sweep();

        const std::vector<TComplex> swept = Copy(trace.DisplayData());
        const TComplex marked[] = {first.ComplexValue, middle.ComplexValue};
        trace.Recalculate();
        for (size_t i = 0; i < swept.size(); ++i)
            ASSERT_EQ(swept[i], trace.DisplayData()[i]) << "point " << i;
        EXPECT_EQ(marked[0], first.ComplexValue);
        EXPECT_EQ(marked[1], middle.ComplexValue);
    }
}

TEST(RecomputeTest, EachPassIsSmoothedOverItsOwnPointsNotThePassBefore)
{
    RealPartsChannel ch(10.0, 1000.0, 101);
    TMeasurement& trace = ch.channel.Add(kMeasS11, kFormatLinMag);
    trace.SetSmoAperture(10.0);
    trace.SetSmoothing(true);
    for (const double level : {0.2, 0.9, 0.5}) {
        SCOPED_TRACE(level);
        ch.channel.SetS([&](int i, double) { return TComplex(level * (1.0 + 0.01 * (i % 7)), 0.0); });
        ch.Sweep();
        const std::vector<TComplex> swept = Copy(trace.DisplayData());
        trace.Recalculate();
        for (size_t i = 0; i < swept.size(); ++i)
            ASSERT_EQ(swept[i], trace.DisplayData()[i]) << "point " << i;
    }
}

// ---- Data math against a memory processed with the current settings -------------------

// What the processing does to a value with one setting in force, by hand;
// the memory's values are processed alike before data math reads them.
struct Setting {
    const char* name;
    std::function<void(TMeasurement&)> apply;
    std::function<TComplex(TComplex v, double f)> model;
};

TComplex Impedance(TComplex s) { return 50.0 * (1.0 + s) / (1.0 - s); }

const std::vector<Setting>& SettingsTable()
{
    static const std::vector<Setting> settings = {
        {"phase offset 90", [](TMeasurement& t) { t.SetPhaseOffset(90.0); },
            [](TComplex v, double) { return v * TComplex(0.0, 1.0); }},
        {"electrical delay 1.3 ns", [](TMeasurement& t) { t.SetElectricalDelay(1.3e-9); },
            [](TComplex v, double f) { return v * std::polar(1.0, 2.0 * kPi * f * 1e6 * 1.3e-9); }},
        {"impedance",
            [](TMeasurement& t) {
                t.SetConversionOn(true);
                t.SetConversionType(kConvImpedance);
            },
            [](TComplex v, double) { return Impedance(v); }},
        {"admittance",
            [](TMeasurement& t) {
                t.SetConversionOn(true);
                t.SetConversionType(kConvAdmittance);
            },
            [](TComplex v, double) { return 1.0 / Impedance(v); }},
        {"inverse",
            [](TMeasurement& t) {
                t.SetConversionOn(true);
                t.SetConversionType(kConvInverse);
            },
            [](TComplex v, double) { return 1.0 / v; }},
        {"conjugate",
            [](TMeasurement& t) {
                t.SetConversionOn(true);
                t.SetConversionType(kConvConjugate);
            },
            [](TComplex v, double) { return std::conj(v); }},
    };
    return settings;
}

TComplex Combined(int math, TComplex v, TComplex m)
{
    switch (math) {
    case kMathDivide: return v / m;
    case kMathMultiply: return v * m;
    case kMathSubtract: return v - m;
    default: return v + m;
    }
}

void ExpectRelativelyEqual(std::span<const TComplex> actual, const std::vector<TComplex>& expected, double tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_LE(std::abs(actual[i] - expected[i]), tolerance * std::abs(expected[i])) << "point " << i;
}

TEST(RecomputeTest, DataMathGivesOneTraceWhicheverSettingCameFirst)
{
    // The memory: one sweep; the data: another sweep of the same plan.
    auto memorized = [](int i, double f) { return std::polar(0.3 + 0.002 * i, -2.0 * kPi * f * 1e6 * 3e-9); };
    auto measured = [](int i, double f) { return std::polar(0.5 - 0.003 * i, -2.0 * kPi * f * 1e6 * 4.5e-9); };
    const struct {
        const char* name;
        int math;
    } modes[] = {{"D/M", kMathDivide}, {"D*M", kMathMultiply}, {"D-M", kMathSubtract}, {"D+M", kMathAdd}};
    for (const auto& mode : modes)
        for (const Setting& setting : SettingsTable()) {
            SCOPED_TRACE(std::string(mode.name) + ", " + setting.name);
            std::vector<TComplex> traces[2];
            for (const bool mathFirst : {true, false}) {
                SCOPED_TRACE(mathFirst ? "data math first" : "data math last");
                test::TraceChannel channel(kSweepLin, 10.0, 1000.0, 51);
                channel.SetS(memorized);
                TMeasurement& trace = channel.Add(kMeasS11, kFormatLinMag);
                ASSERT_TRUE(trace.Memories()->Memorize());
                channel.SetS(measured);
                if (mathFirst) {
                    trace.SetDataMath(mode.math);
                    setting.apply(trace);
                } else {
                    setting.apply(trace);
                    trace.SetDataMath(mode.math);
                }
                ASSERT_EQ(trace.Settings().DataMath, mode.math);
                // The memory turns its points by its own frequencies, kept as float32.
                const TMemoRange& memory = trace.Memories()->GetActiveMemoryTrace()->Range();
                std::vector<TComplex> expected;
                for (int i = 0; i < channel.Points(); ++i) {
                    const double f = channel.Range().Point(i)->Frequency;
                    const double fm = memory.GetPointFrequency(i);
                    const TComplex m = setting.model(memorized(i, f), fm);
                    expected.push_back(setting.model(Combined(mode.math, measured(i, f), m), f));
                }
                ExpectRelativelyEqual(trace.TimeData(), expected, 1e-9);
                traces[mathFirst ? 0 : 1] = Copy(trace.TimeData());
                // A recomputation that changes no setting changes nothing.
                trace.SetSmoothing(true);
                trace.SetSmoothing(false);
                ExpectRelativelyEqual(trace.TimeData(), traces[mathFirst ? 0 : 1], 1e-12);
            }
            ExpectRelativelyEqual(traces[0], traces[1], 1e-12);
        }
}

TEST(RecomputeTest, DivisionByAMemoryOfTheSameSweepReadsOneUnderAnyOffsetAndDelay)
{
    test::TraceChannel channel(kSweepLin, 10.0, 1000.0, 51);
    channel.SetS([](int i, double f) { return std::polar(0.4 + 0.01 * i, -2.0 * kPi * f * 1e6 * 2e-9); });
    TMeasurement& trace = channel.Add(kMeasS11, kFormatPhase);
    trace.Recalculate();
    ASSERT_TRUE(trace.Memories()->Memorize());
    trace.SetDataMath(kMathDivide);
    // A memory keeps its frequencies as float32 values (up to 30 Hz off at
    // 1 GHz): under a delay its points turn by up to some 1e-7 rad more or less.
    constexpr double kExact = 1e-12;
    constexpr double kDelayed = 1e-6;
    const struct {
        std::function<void()> step;
        double tolerance;
    } steps[] = {
        {[&] { trace.SetPhaseOffset(90.0); }, kExact},
        {[&] { trace.SetSmoothing(true); }, kExact},
        {[&] { trace.SetSmoothing(false); }, kExact},
        {[&] { trace.SetPhaseOffset(0.0); }, kExact},
        {[&] { trace.SetPhaseOffset(-135.0); }, kExact},
        {[&] { trace.SetElectricalDelay(2.5e-9); }, kDelayed},
        {[&] { trace.SetElectricalDelay(-0.7e-9); }, kDelayed},
        {[&] { trace.SetPhaseOffset(360.0); }, kDelayed},
        {[&] { trace.SetElectricalDelay(0.0); }, kExact},
    };
    for (size_t k = 0; k < std::size(steps); ++k) {
        SCOPED_TRACE("step " + std::to_string(k));
        steps[k].step();
        for (int i = 0; i < channel.Points(); ++i)
            ASSERT_LE(std::abs(trace.CorrectedDataAt(i) - 1.0), steps[k].tolerance) << "point " << i;
    }
}

// ---- Markers and tests after the time-domain setters -----------------------------------

// Everything the markers and the two tests hold, in one list of numbers.
std::vector<double> Readers(const TMeasurement& trace)
{
    std::vector<double> r;
    const TLimitLine& limit = *trace.LimitLine();
    r.push_back(limit.LimitLinePassed());
    for (const FailSegment& s : limit.FailSegments())
        r.insert(r.end(), {1.0, double(s.Segment), double(s.First), double(s.Last)});
    for (const FailBound& b : limit.FailBounds())
        r.insert(r.end(), {2.0, double(b.Segment), double(b.Begin), double(b.End)});
    const TRippleLine& ripple = *trace.RippleLine();
    r.push_back(ripple.RippleLinePassed());
    for (const RippleSegment& s : ripple.Segments())
        r.insert(r.end(), {3.0, s.Mean, s.Min, s.Max, double(s.Tested)});
    for (const int32_t p : ripple.FailPoints())
        r.insert(r.end(), {4.0, double(p)});
    for (const FailBound& b : ripple.FailBounds())
        r.insert(r.end(), {5.0, double(b.Segment), double(b.Begin), double(b.End)});
    const TMarkerList& markers = *trace.Markers();
    for (int i = 0; i < markers.GetCount(); ++i) {
        const TMarker& m = *markers.GetMarker(i);
        r.insert(r.end(), {6.0, m.Argument, m.Value, m.ComplexValue.real(), m.ComplexValue.imag()});
    }
    return r;
}

TEST(RecomputeTest, MarkersAndTestsReadTheTraceShownAfterEveryTimeDomainSetter)
{
    RealPartsChannel ch(10.0, 1000.0, 201);
    ch.channel.SetS(TwoReflections);
    TMeasurement& trace = ch.channel.Add(kMeasS11, kFormatLogMag);
    trace.Recalculate();
    // One segment over both axes (MHz, and ns with the transform on): an
    // upper limit at -3 dB, which the ungated trace crosses, and 2 dB of ripple.
    TLimitLine& limit = *trace.LimitLine();
    limit.InsertSegment(0);
    limit.SetBegArgument(0, -1e4);
    limit.SetEndArgument(0, 1e4);
    limit.SetBegValue(0, -3.0);
    limit.SetEndValue(0, -3.0);
    limit.SetLimitType(0, kLimitMax);
    TRippleLine& ripple = *trace.RippleLine();
    ripple.InsertSegment(0);
    ripple.SetRippleBegArgument(0, -1e4);
    ripple.SetRippleEndArgument(0, 1e4);
    ripple.SetRippleLimit(0, 2.0);
    ripple.SetRippleType(0, kRippleOn);
    trace.SetLimitTest(true);
    trace.SetRippleTest(true);
    ASSERT_FALSE(limit.LimitLinePassed());
    trace.SetGatingStart(-5e-9);
    trace.SetGatingStop(5e-9);
    trace.SetTransformStart(-10e-9);
    trace.SetTransformStop(40e-9);
    auto markers = [&] {
        AddMarkerAt(trace, 50);
        AddMarkerAt(trace, 150);
    };
    markers();

    const struct {
        const char* name;
        std::function<void()> step;
    } steps[] = {
        {"gate on", [&] { trace.SetEnableGating(true); }},
        {"gate notch", [&] { trace.SetGatingTypeText("NOTCh"); }},
        {"gate shape MAX", [&] { trace.SetGatingShapeText("MAX"); }},
        {"gate shape MIN", [&] { trace.SetGatingShape(0); }},
        {"gate bandpass", [&] { trace.SetGatingType(0); }},
        {"gate off", [&] { trace.SetEnableGating(false); }},
        // The transform's switch recomputes everything and deletes the markers.
        {"transform on",
            [&] {
                trace.SetEnableTransform(true);
                markers();
            }},
        {"lowpass impulse", [&] { trace.SetResponseTypeText("LPASs"); }},
        {"lowpass step", [&] { trace.SetResponseStimulusText("STEP"); }},
        {"bandpass", [&] { trace.SetResponseTypeText("BPAS"); }},
        {"gate on with the transform", [&] { trace.SetEnableGating(true); }},
        {"gate shape WIDE", [&] { trace.SetGatingShape(2); }},
        {"gate off with the transform", [&] { trace.SetEnableGating(false); }},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        const std::vector<double> before = Readers(trace);
        s.step();
        const std::vector<double> after = Readers(trace);
        trace.Recalculate();
        EXPECT_EQ(after, Readers(trace));
        EXPECT_NE(before, Readers(trace)); // the step changed what they read
    }
}

} // namespace
} // namespace zl
