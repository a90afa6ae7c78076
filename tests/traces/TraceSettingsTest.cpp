/*
 * Drives the trace's setters for format, time domain, gate and display units, and checks the
 * stored values together with their side effects. A fake view counts repaints and collects change
 * events, and fake parts log marker calls, so the tests can tell a full recomputation from a
 * time-domain one or none. Times are stored in seconds and frequencies passed in MHz; display
 * setters convert on the way in and getters on the way out. Several tests keep one trace through a
 * list of cases, so the order of those cases matters. The last test covers the channel's frequency
 * grid for lowpass transforms.
 */
#include "model/FastIni.h"
#include "platform/Errors.h"
#include "tests/traces/TraceChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace zl {
namespace {

using test::TraceChannel;

constexpr double kPi = std::numbers::pi;
constexpr double kC = 299792458.0;
constexpr double kNs = 1e-9;

// A reflection `delay` seconds away, seen over the channel's frequencies.
std::function<TComplex(int, double)> Echo(double magnitude, double delay)
{
    // The frequency comes in MHz, so it is scaled to Hz before the phase is formed: 20 ns at 100
    // MHz is two full turns. The values are captured by copy, so the function may outlive this
    // call.
    return [=](int, double f) { return std::polar(magnitude, -2.0 * kPi * f * 1e6 * delay); };
}

// Puts keys into a trace the way a state file does.
void LoadKeys(TMeasurement& trace, const std::vector<std::pair<const char*, const char*>>& keys)
{
    // The trace is saved first and the given keys written over the result, so settings not listed
    // keep their present values. Loading bypasses the setters, which lets a test give a Beta of
    // 6.0009 that SetBeta would round to 6.001.
    TFastIni ini;
    trace.SaveToIni(ini, "T");
    for (const auto& [key, value] : keys)
        ini.WriteString("T", key, value);
    trace.LoadFromIni(ini, "T");
}

// Counts whole entries that are equal; a longer entry that merely contains the text is not
// counted.
int Count(const TPartsLog& log, const std::string& entry) { return static_cast<int>(std::count(log.begin(), log.end(), entry)); }

// ---- What each setter stores and recomputes -----------------------------------------

TEST(TraceSettingsTest, EachSetterClampsStoresAndRecomputesWhatDependsOnIt)
{
    TraceChannel channel(kSweepLin, 100.0, 200.0, 101);
    channel.SetS(Echo(0.5, 20 * kNs));
    // One trace goes through the cases in order, and many start from what the case before left.
    // "same format" is no change just because "format" came first, and the gate start recomputes
    // once "transform on" has run.
    TMeasurement& trace = channel.Add(kMeasS11, kFormatLogMag);
    // What a setter must redo: nothing, the time domain from the data at hand, or the full
    // calculation. The test tells them apart by repaints, marker updates and the time data.
    enum Recompute { kNone, kTime, kFull };
    const struct {
        const char* name;
        std::function<void(TMeasurement&)> set;
        // Returns double for every field, so that switches, codes and times fit one comparison; a
        // switch that is on reads 1.0.
        std::function<double(const TTraceSettings&)> read;
        double expected;
        Recompute recompute;
        // Change events are counted apart from recomputation. A gate start with the time domain
        // off raises an event but recomputes nothing, and the centre/span flag is stored with
        // neither.
        int events;
    } cases[] = {
        {"format", [](auto& t) { t.SetTraceFormat(kFormatPhase); }, [](auto& s) { return s.TraceFormat; },
            kFormatPhase, kFull, 1},
        {"same format", [](auto& t) { t.SetTraceFormat(kFormatPhase); }, [](auto& s) { return s.TraceFormat; },
            kFormatPhase, kNone, 0},
        {"format not allowed", [](auto& t) { t.SetTraceFormat(16); }, [](auto& s) { return s.TraceFormat; },
            kFormatPhase, kNone, 0},
        {"phase offset above", [](auto& t) { t.SetPhaseOffset(400.0); }, [](auto& s) { return s.PhaseOffset; }, 360.0,
            kFull, 1},
        {"phase offset clamps to the same", [](auto& t) { t.SetPhaseOffset(361.0); },
            [](auto& s) { return s.PhaseOffset; }, 360.0, kNone, 0},
        {"phase offset not finite", [](auto& t) { t.SetPhaseOffset(std::nan("")); },
            [](auto& s) { return s.PhaseOffset; }, 360.0, kNone, 0},
        {"delay below", [](auto& t) { t.SetElectricalDelay(-20.0); }, [](auto& s) { return s.ElectricalDelay; },
            -10.0, kFull, 1},
        {"delay", [](auto& t) { t.SetElectricalDelay(1.5e-9); }, [](auto& s) { return s.ElectricalDelay; }, 1.5e-9,
            kFull, 1},
        {"conversion on", [](auto& t) { t.SetConversionOn(true); }, [](auto& s) { return s.ConversionOn; }, 1.0,
            kFull, 1},
        {"conversion type", [](auto& t) { t.SetConversionType(kConvInverse); },
            [](auto& s) { return s.ConversionType; }, kConvInverse, kFull, 1},
        {"conversion type out of range", [](auto& t) { t.SetConversionType(4); },
            [](auto& s) { return s.ConversionType; }, kConvInverse, kNone, 0},
        {"smoothing", [](auto& t) { t.SetSmoothing(true); }, [](auto& s) { return s.Smoothing; }, 1.0, kFull, 1},
        {"aperture below", [](auto& t) { t.SetSmoAperture(0.0); }, [](auto& s) { return s.SmoAperture; }, 0.01,
            kFull, 1},
        {"beta rounds to the same", [](auto& t) { t.SetBeta(6.0004); }, [](auto& s) { return s.Beta; }, 6.0, kNone,
            0},
        {"beta rounds up", [](auto& t) { t.SetBeta(6.0006); }, [](auto& s) { return s.Beta; }, 6.001, kFull, 1},
        {"beta below", [](auto& t) { t.SetBeta(-1.0); }, [](auto& s) { return s.Beta; }, 0.0, kFull, 1},
        {"beta above", [](auto& t) { t.SetBeta(20.0); }, [](auto& s) { return s.Beta; }, 13.0, kFull, 1},
        {"window Normal", [](auto& t) { t.SetKaiserWindow(1); }, [](auto& s) { return s.Beta; }, 6.0, kFull, 1},
        {"window Custom is no choice", [](auto& t) { t.SetKaiserWindow(3); }, [](auto& s) { return s.Beta; }, 6.0,
            kNone, 0},
        {"response type", [](auto& t) { t.SetResponseType(2); }, [](auto& s) { return s.ResponseType; }, 2.0, kTime,
            1},
        {"gate type", [](auto& t) { t.SetGatingType(1); }, [](auto& s) { return s.GatingType; }, 1.0, kTime, 1},
        {"gate type out of range", [](auto& t) { t.SetGatingType(2); }, [](auto& s) { return s.GatingType; }, 1.0,
            kNone, 0},
        {"gate shape", [](auto& t) { t.SetGatingShape(3); }, [](auto& s) { return s.GatingShape; }, 3.0, kTime, 1},
        {"gate start with the time domain off", [](auto& t) { t.SetGatingStart(-5e-9); },
            [](auto& s) { return s.GatingStart; }, -5e-9, kNone, 1},
        {"transform start", [](auto& t) { t.SetTransformStart(-5e-9); }, [](auto& s) { return s.TransformStart; },
            -5e-9, kFull, 1},
        {"centre/span mode", [](auto& t) { t.SetTransformCenterSpanMode(true); },
            [](auto& s) { return s.TransformCenterSpanMode; }, 1.0, kNone, 0},
        {"transform on", [](auto& t) { t.SetEnableTransform(true); }, [](auto& s) { return s.EnableTransform; }, 1.0,
            kFull, 1},
        {"gate start with the time domain on", [](auto& t) { t.SetGatingStart(-4e-9); },
            [](auto& s) { return s.GatingStart; }, -4e-9, kFull, 1},
        {"gate on", [](auto& t) { t.SetEnableGating(true); }, [](auto& s) { return s.EnableGating; }, 1.0, kTime, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        channel.parts.log.clear();
        channel.view.changes.clear();
        // The repaint counter runs on through the cases, so the difference is checked; the log and
        // the change list are emptied instead.
        const int repaints = channel.view.repaints;
        // A copy, because the setter may overwrite the trace's time data in place.
        const std::vector<TComplex> before(trace.TimeData().begin(), trace.TimeData().end());
        c.set(trace);
        EXPECT_DOUBLE_EQ(c.read(trace.Settings()), c.expected);
        EXPECT_EQ(channel.view.changes.size(), static_cast<size_t>(c.events));
        // back() on an empty list is undefined, so the sender is looked at when an event is
        // expected.
        if (c.events > 0) {
            EXPECT_EQ(channel.view.changes.back(), &trace);
        }
        // Either recomputation updates the markers and asks for a repaint;
        // the time-domain one redoes the time domain only.
        EXPECT_EQ(channel.view.repaints - repaints, c.recompute == kNone ? 0 : 1);
        EXPECT_EQ(Count(channel.parts.log, "markers.update"), c.recompute == kNone ? 0 : 1);
        // With the transform off, the time data need not change. The response and gate cases
        // therefore skip this comparison; "gate on", which runs after "transform on", is the one
        // that makes it.
        if (c.recompute == kTime && trace.Settings().EnableTransform) {
            EXPECT_FALSE(std::equal(before.begin(), before.end(), trace.TimeData().begin()));
        }
    }
}

TEST(TraceSettingsTest, KaiserWindowChoiceAndImpulseWidth)
{
    // A span of 999.7 MHz, the span of the width table.
    TraceChannel channel(kSweepLin, 0.3, 1000.0, 201);
    TMeasurement& trace = channel.Add();
    // The choice is found from Beta with a small tolerance: 0.001 still counts as 0 and 6.0009 as
    // 6, while 6.002 is already Custom, choice 3. The last entry, 1, lies far from all three
    // presets.
    const struct {
        const char* beta;
        int choice;
    } choices[] = {{"0", 0}, {"0.001", 0}, {"6.0009", 1}, {"5.9995", 1}, {"6.002", 3}, {"12.9995", 2}, {"13", 2},
        {"1", 3}};
    for (const auto& c : choices) {
        SCOPED_TRACE(c.beta);
        // Loaded as text rather than set, so Beta keeps its last digit and the tolerance itself is
        // tested.
        LoadKeys(trace, {{"Beta", c.beta}});
        EXPECT_EQ(trace.GetKaiserWindow(), c.choice);
    }

    // The width scales with the inverse of the span: half of 999.7 MHz turns 1.951707512 ns into
    // 3.903415024 ns. A Beta between two rows is interpolated, so 6.5 gives the mean of both
    // neighbours, 2.019257777 ns.
    const struct {
        int response;
        double beta;
        double span;
        double width;
    } widths[] = {
        {0, 6.0, 999.7, 1.951707512e-9},
        {1, 6.0, 999.7, 1.951707512e-9 / 2},          // the mirrored sweep is twice as wide
        {2, 6.0, 999.7, 9.86295889e-10},              // the step's rise time
        {0, 6.0, 999.7 / 2, 2 * 1.951707512e-9},      // half the span, twice the width
        {0, 6.5, 999.7, (1.951707512e-9 + 2.086808042e-9) / 2}, // linear between rows
        {0, 0.0, 999.7, 1.203813144e-9},
        {2, 13.0, 999.7, 1.466439932e-9},
    };
    for (const auto& c : widths) {
        SCOPED_TRACE(std::to_string(c.response) + " beta " + std::to_string(c.beta) + " over " + std::to_string(c.span));
        // The sweep starts at 100 MHz here and not at 0.3, so a width that depended on the band's
        // position instead of its span would fail.
        TraceChannel other(kSweepLin, 100.0, 100.0 + c.span, 201);
        TMeasurement& t = other.Add();
        t.SetResponseType(c.response);
        t.SetBeta(c.beta);
        // 1e-21 s is about a part in 1e12 of a width near 1 ns, which leaves room for rounding
        // alone.
        EXPECT_NEAR(t.GetImpulseWidth(), c.width, 1e-21);
        // And back: the width sets the same Beta.
        t.SetBeta(3.0);
        // Beta was moved to 3 just before, so the original value can come back only through the
        // width. This inverts the same table, scaled for the same response type and span.
        t.SetImpulseWidth(c.width);
        EXPECT_NEAR(t.Settings().Beta, c.beta, 1e-12);
    }

    // Widths outside the table extrapolate and end in SetBeta's limits.
    trace.SetImpulseWidth(1e-12);
    // 1 ps is far below the table's width at Beta 0 and the 1 us tried next far above its width at
    // Beta 13. Both would run out of range without the limits of 0 and 13.
    EXPECT_EQ(trace.Settings().Beta, 0.0);
    trace.SetImpulseWidth(1e-6);
    EXPECT_EQ(trace.Settings().Beta, 13.0);
    // Without a span there is no finite resolution to divide out; the width is reported as 0.
    TraceChannel zero(kSweepLin, 100.0, 100.0, 11);
    EXPECT_EQ(zero.Add().GetImpulseWidth(), 0.0);
}

// ---- Time windows ------------------------------------------------------------------

TEST(TraceSettingsTest, TimeWindowsStayInsideTheLimitsAndKeepTheirWidth)
{
    // 201 points over 100 MHz: the limits are -2 us .. +2 us.
    const double tmax = 2e-6;
    const double tmin = -tmax;
    // These values index the setter arrays below, so both must keep the same order.
    enum Op { kStart, kStop, kCenter, kSpan };
    // A transform window keeps at least 1 ns, a gate may shrink to 0. With a 20 ns window centred
    // on 1998 ns, the upper half would reach 2008 ns; it is cut to the 2 ns of room, and the lower
    // half with it, giving 1996 to 2000 ns.
    const struct {
        const char* name;
        bool gate;
        Op op;
        double value;
        double start, stop;
        bool centerSpan;
    } cases[] = {
        {"start above the limit", false, kStart, 1.0, tmax - kNs, tmax, false},
        {"stop below the limit", false, kStop, -1.0, tmin, tmin + kNs, false},
        {"start past the stop pushes it", false, kStart, 15 * kNs, 15 * kNs, 16 * kNs, false},
        {"stop before the start pulls it", false, kStop, -12 * kNs, -13 * kNs, -12 * kNs, false},
        {"centre keeps the span", false, kCenter, 1e-6, 1e-6 - 10 * kNs, 1e-6 + 10 * kNs, true},
        {"centre at the limit: the narrowest window below it", false, kCenter, tmax, tmax - kNs, tmax, true},
        {"centre near the limit narrows", false, kCenter, tmax - 2 * kNs, tmax - 4 * kNs, tmax, true},
        {"span around the centre", false, kSpan, 4 * kNs, -2 * kNs, 2 * kNs, true},
        {"span below 1 ns", false, kSpan, 0.0, -0.5 * kNs, 0.5 * kNs, true},
        {"span beyond the limits", false, kSpan, 1.0, tmin, tmax, true},
        {"gate start past the stop: equal", true, kStart, 15 * kNs, 15 * kNs, 15 * kNs, false},
        {"gate stop below the limit", true, kStop, -1.0, tmin, tmin, false},
        {"gate centre at the limit: width 0", true, kCenter, tmax, tmax, tmax, true},
        {"gate span 0", true, kSpan, -3.0, 0.0, 0.0, true},
        {"gate span beyond the limits", true, kSpan, 1.0, tmin, tmax, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TraceChannel channel(kSweepLin, 100.0, 200.0, 201);
        TMeasurement& trace = channel.Add();
        // The expected windows are written in terms of this limit, so a wrong one ends the test
        // before it causes a row of misleading failures.
        ASSERT_DOUBLE_EQ(trace.GetTimeMax(), tmax);
        using Setter = void (TMeasurement::*)(double);
        const Setter transform[] = {&TMeasurement::SetTransformStart, &TMeasurement::SetTransformStop,
            &TMeasurement::SetTransformCenter, &TMeasurement::SetTransformSpan};
        const Setter gate[] = {&TMeasurement::SetGatingStart, &TMeasurement::SetGatingStop,
            &TMeasurement::SetGatingCenter, &TMeasurement::SetGatingSpan};
        // The windows start at -10 .. +10 ns, the other mode flag first.
        LoadKeys(trace, {{"TransformStart", "-1e-8"}, {"TransformStop", "1e-8"}, {"GatingStart", "-1e-8"},
                            {"GatingStop", "1e-8"}});
        // Sets the opposite mode flag without moving the window: -10 ns is already its start, and
        // 0 already its centre. The call under test then has to switch the flag itself, so a flag
        // that happened to be right cannot pass.
        if (c.op == kCenter || c.op == kSpan)
            (trace.*(c.gate ? gate : transform)[kStart])(-10 * kNs);
        else
            (trace.*(c.gate ? gate : transform)[kCenter])(0.0);
        (trace.*(c.gate ? gate : transform)[c.op])(c.value);
        const TTraceSettings& s = trace.Settings();
        // The tolerance of 1e-18 s is a billionth of the narrowest transform window.
        EXPECT_NEAR(c.gate ? s.GatingStart : s.TransformStart, c.start, 1e-18);
        EXPECT_NEAR(c.gate ? s.GatingStop : s.TransformStop, c.stop, 1e-18);
        EXPECT_EQ(c.gate ? s.GatingCenterSpanMode : s.TransformCenterSpanMode, c.centerSpan);
        // The other window is untouched.
        EXPECT_NEAR(c.gate ? s.TransformStart : s.GatingStart, -10 * kNs, 1e-18);
    }
}

TEST(TraceSettingsTest, AWindowCentredAtOrPastALimitEndsInsideIt)
{
    // The second sweep has a single step of 1299.7 MHz, whose inverse is about 0.77 ns, so its
    // limits lie some 1.54 ns apart. The third has no step to invert and uses fixed, very wide
    // limits, where rounding becomes coarse.
    const struct {
        const char* name;
        double start, stop;
        int points;
    } sweeps[] = {
        {"+-2 us", 100.0, 200.0, 201},
        {"limits 1.5 ns apart", 0.3, 1300.0, 2}, // barely room for the narrowest transform
        {"zero span: +-1e5 s", 100.0, 100.0, 11},
    };
    using Setter = void (TMeasurement::*)(double);
    const struct {
        const char* name;
        Setter set;
        bool gate;
    } edits[] = {
        {"transform centre", &TMeasurement::SetTransformCenter, false},
        {"transform span", &TMeasurement::SetTransformSpan, false},
        {"gate centre", &TMeasurement::SetGatingCenter, true},
        {"gate span", &TMeasurement::SetGatingSpan, true},
    };
    for (const auto& sweep : sweeps) {
        TraceChannel channel(kSweepLin, sweep.start, sweep.stop, sweep.points);
        TMeasurement& trace = channel.Add();
        // Taken from the trace and not computed here, so the same values and checks fit the three
        // sweeps.
        const double lo = trace.GetTimeMin();
        const double hi = trace.GetTimeMax();
        // Goes through the limits, a little past them, far past them, and 0.2 ns inside. That last
        // distance is less than half of the narrowest transform, so a centre there leaves no room
        // for 0.5 ns on the near side.
        const std::pair<const char*, double> values[] = {{"at the lower limit", lo}, {"at the upper limit", hi},
            {"1 ns below", lo - kNs}, {"1 ns above", hi + kNs}, {"-1e300", -1e300}, {"1e300", 1e300},
            {"0.2 ns inside the lower", lo + 0.2 * kNs}, {"0.2 ns inside the upper", hi - 0.2 * kNs}};
        for (const auto& edit : edits) {
            for (const auto& [where, value] : values) {
                SCOPED_TRACE(std::string(sweep.name) + ", " + edit.name + " " + where);
                // From a window wider than 1 ns off the centre, so that every value moves it.
                trace.SetTransformStart(lo);
                // 1.2 ns is more than the minimum of 1 ns but still fits between the limits of the
                // narrow sweep, 1.54 ns apart. The start is set first, and the stop then fixes the
                // width whatever the previous edit left.
                trace.SetTransformStop(lo + 1.2 * kNs);
                trace.SetGatingStart(lo);
                trace.SetGatingStop(lo + 1.2 * kNs);
                (trace.*edit.set)(value);
                const TTraceSettings& s = trace.Settings();
                const double start = edit.gate ? s.GatingStart : s.TransformStart;
                const double stop = edit.gate ? s.GatingStop : s.TransformStop;
                EXPECT_GE(start, lo);
                EXPECT_LE(stop, hi);
                // The gate has no minimum width, so an equal start and stop is a valid result for
                // it.
                EXPECT_LE(start, stop);
                // The narrowest transform, give or take the rounding at the limits' size.
                if (!edit.gate) {
                    // Near 1e5 s neighbouring doubles are about 1.5e-11 s apart, so a 1 ns window
                    // cannot be met exactly. The allowance grows with the limit: 1e-10 s there,
                    // and 1e-15 s for limits below one second.
                    EXPECT_GE(stop - start, kNs - 1e-15 * std::max(1.0, hi));
                }
            }
        }
    }
}

TEST(TraceSettingsTest, AnUnchangedWindowStillSwitchesTheAnnotationsPair)
{
    TraceChannel channel(kSweepLin, 100.0, 200.0, 201);
    TMeasurement& trace = channel.Add();
    // Writes back the value just read, so the window stays the same and the mode flag alone can
    // change: centre or span sets it, start or stop clears it.
    trace.SetTransformCenter(trace.GetTransformCenter());
    EXPECT_TRUE(trace.Settings().TransformCenterSpanMode);
    channel.view.changes.clear();
    trace.SetTransformStart(trace.Settings().TransformStart);
    EXPECT_FALSE(trace.Settings().TransformCenterSpanMode);
    // A flag that changes on its own raises no change event, because the window and the data are
    // as before.
    EXPECT_TRUE(channel.view.changes.empty());
    trace.SetGatingSpan(trace.GetGatingSpan());
    EXPECT_TRUE(trace.Settings().GatingCenterSpanMode);
    // The transform and the gate have a flag each; editing the gate's span must not bring the
    // transform's flag back.
    EXPECT_FALSE(trace.Settings().TransformCenterSpanMode);
    EXPECT_TRUE(channel.view.changes.empty());
}

TEST(TraceSettingsTest, DisplayUnitsConvertBothWays)
{
    TraceChannel channel(kSweepLin, 100.0, 200.0, 201);
    TMeasurement& trace = channel.Add();
    // System 0 shows nanoseconds and ignores the velocity factor, so 0.5 gives the same unit as 1.
    // Systems 1 and 2 show metres and feet along the line: at a factor of 0.66 one metre takes
    // 1/(299792458 * 0.66) s, about 5.054 ns.
    const struct {
        int metricSystem;
        double velocityFactor;
        double unit; // seconds per display unit
    } units[] = {{0, 1.0, 1e-9}, {0, 0.5, 1e-9}, {1, 0.66, 1.0 / (kC * 0.66)}, {2, 0.66, 0.3048 / (kC * 0.66)},
        {1, 1.0, 1.0 / kC}};
    using Get = double (TMeasurement::*)() const;
    using Set = void (TMeasurement::*)(double);
    const struct {
        const char* name;
        Set set;
        Get get;
    } quantities[] = {
        {"transform start", &TMeasurement::SetTransformStartDisplay, &TMeasurement::GetTransformStartDisplay},
        {"transform stop", &TMeasurement::SetTransformStopDisplay, &TMeasurement::GetTransformStopDisplay},
        {"transform centre", &TMeasurement::SetTransformCenterDisplay, &TMeasurement::GetTransformCenterDisplay},
        {"transform span", &TMeasurement::SetTransformSpanDisplay, &TMeasurement::GetTransformSpanDisplay},
        {"gate start", &TMeasurement::SetGatingStartDisplay, &TMeasurement::GetGatingStartDisplay},
        {"gate stop", &TMeasurement::SetGatingStopDisplay, &TMeasurement::GetGatingStopDisplay},
        {"gate centre", &TMeasurement::SetGatingCenterDisplay, &TMeasurement::GetGatingCenterDisplay},
        {"gate span", &TMeasurement::SetGatingSpanDisplay, &TMeasurement::GetGatingSpanDisplay},
    };
    for (const auto& u : units) {
        SCOPED_TRACE("unit " + std::to_string(u.metricSystem) + " at " + std::to_string(u.velocityFactor));
        channel.view.timeUnit = {u.metricSystem, u.velocityFactor};
        // The limits are converted like any other time: 2 us reads 2000 in nanoseconds and about
        // 395.7 in metres at a factor of 0.66. The tolerance is relative, as the sizes differ
        // between units.
        EXPECT_NEAR(trace.GetTimeMaxDisplay(), 2e-6 / u.unit, 1e-9 * 2e-6 / u.unit);
        EXPECT_NEAR(trace.GetTimeMinDisplay(), -2e-6 / u.unit, 1e-9 * 2e-6 / u.unit);
        for (const auto& q : quantities) {
            SCOPED_TRACE(q.name);
            // Puts both windows back to -10 to +10 ns. Otherwise the edit before could leave one
            // so placed that the next value pushes an edge or is cut at a limit.
            LoadKeys(trace, {{"TransformStart", "-1e-8"}, {"TransformStop", "1e-8"}, {"GatingStart", "-1e-8"},
                                {"GatingStop", "1e-8"}});
            // A value inside the window's room in every unit: 1 ns or its distance.
            const double value = 1e-9 / u.unit;
            (trace.*q.set)(value);
            EXPECT_NEAR((trace.*q.get)(), value, 1e-12 * value);
        }
        // The stored value is seconds.
        trace.SetTransformStopDisplay(3e-9 / u.unit);
        // Follows the conversion through to the stored setting: 3 ns goes in as about 0.594 m at a
        // factor of 0.66 and is kept as 3e-9 s. A setter and getter that shared a wrong unit would
        // pass the round trip but not this.
        EXPECT_NEAR(trace.Settings().TransformStop, 3e-9, 1e-21);
    }
    // 1 m at a velocity factor of 0.66.
    channel.view.timeUnit = {1, 0.66};
    trace.SetGatingStopDisplay(1.0);
    // The distance counts one way, with no factor of two for a reflection: 1 m is kept as about
    // 5.054 ns.
    EXPECT_DOUBLE_EQ(trace.Settings().GatingStop, 1.0 / (kC * 0.66));
    EXPECT_DOUBLE_EQ(trace.GetGatingStopDisplay(), 1.0);
}

// ---- Switches -------------------------------------------------------------------

TEST(TraceSettingsTest, TheTimeDomainNeedsALinearSweepOfAnSParameterWithASpan)
{
    // Each case breaks one condition and keeps the others: the sweep form, an S-parameter, no
    // offset mode, and a stop above the start of 100 MHz. A check left out therefore shows up
    // under its own name.
    const struct {
        const char* name;
        uint8_t sweep;
        double stop;
        uint8_t measMode;
        bool offsetMode;
    } cases[] = {
        {"LOG sweep", kSweepLog, 200.0, kMeasS11, false},
        {"Abs A", kSweepLin, 200.0, kMeasAbsA, false},
        {"frequency-offset mode", kSweepLin, 200.0, kMeasS21, true},
        {"zero span", kSweepLin, 100.0, kMeasS11, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TraceChannel channel(c.sweep, 100.0, c.stop, 51);
        if (c.offsetMode)
            channel.Range().SetFOMState(true);
        TMeasurement& trace = channel.Add(c.measMode, kFormatLogMag);
        // Cleared after the channel is set up, so that offset mode and the new trace leave nothing
        // in the lists; what follows comes from the two switches.
        channel.view.changes.clear();
        channel.parts.log.clear();
        trace.SetEnableTransform(true);
        trace.SetEnableGating(true);
        // The refusal is silent: no error, no event, no marker call. Gating is refused under the
        // same conditions as the transform, although it could be used without showing the time
        // domain.
        EXPECT_FALSE(trace.Settings().EnableTransform);
        EXPECT_FALSE(trace.Settings().EnableGating);
        EXPECT_TRUE(channel.view.changes.empty());
        EXPECT_TRUE(channel.parts.log.empty());
    }
}

TEST(TraceSettingsTest, TheTransformSwitchDeletesTheMarkersAndEndsMarkerCoupling)
{
    TraceChannel channel;
    TMeasurement& trace = channel.Add();
    // The reference marker has to be switched off before the markers are deleted, so the order
    // counts. Just the start of the log is compared, because the recomputation that follows adds
    // entries of its own.
    const TPartsLog deleted = {"markers.reference.off", "markers.delete"};
    channel.view.List().SetMarkerCouple(true);
    channel.parts.log.clear();
    trace.SetEnableTransform(true);
    ASSERT_TRUE(trace.Settings().EnableTransform);
    EXPECT_TRUE(std::equal(deleted.begin(), deleted.end(), channel.parts.log.begin()));
    // Markers coupled across traces share a stimulus, which a trace on a time axis can no longer
    // follow; switching on therefore ends the coupling.
    EXPECT_FALSE(channel.view.List().MarkerCouple());

    // Switching off deletes them again and leaves the coupling alone.
    channel.view.List().SetMarkerCouple(true);
    // Drops the entries of the first switch, so the deletion seen next must belong to switching
    // off.
    channel.parts.log.clear();
    trace.SetEnableTransform(false);
    ASSERT_FALSE(trace.Settings().EnableTransform);
    EXPECT_TRUE(std::equal(deleted.begin(), deleted.end(), channel.parts.log.begin()));
    EXPECT_TRUE(channel.view.List().MarkerCouple());
}

TEST(TraceSettingsTest, SwitchingTheGateOffShowsTheUngatedDataAtOnce)
{
    TraceChannel channel(kSweepLin, 100.0, 300.0, 201);
    // Two reflections; the gate keeps the one at 10 ns.
    channel.SetS([](int i, double f) { return Echo(0.5, 10 * kNs)(i, f) + Echo(0.25, 40 * kNs)(i, f); });
    TMeasurement& trace = channel.Add(kMeasS11, kFormatLinMag);
    trace.Recalculate();
    // Copied before the gate is set up, since the display data is recalculated in place; it is the
    // reference for the exact comparison at the end.
    const std::vector<TComplex> ungated(trace.DisplayData().begin(), trace.DisplayData().end());
    // The memory is taken from the ungated trace. It must follow the gate later without being
    // memorized again.
    FakeTraceParts::Memories(trace).Memorize();
    const TMemoryTrace& memory = *FakeTraceParts::Memories(trace).GetActiveMemoryTrace();
    // The window from 0 to 20 ns encloses the 10 ns reflection and leaves out the one at 40 ns.
    // The transform stays off, so the gate acts on a trace shown over frequency.
    trace.SetGatingStart(0.0);
    trace.SetGatingStop(20 * kNs);
    trace.SetEnableGating(true);
    // Gated, the ripple of the second reflection is gone: near 0.5 away from the band edges.
    double gatedRipple = 0.0;
    double ungatedRipple = 0.0;
    // Stays in the middle of the band, away from the gate's edge effects. The reflections are 30
    // ns apart and beat every 33 MHz or so; these 100 points of 1 MHz hold three beats, enough to
    // find the ungated extremes of 0.25 and 0.75.
    for (int i = 50; i <= 150; ++i) {
        gatedRipple = std::max(gatedRipple, std::abs(trace.ValueAt(i) - 0.5));
        ungatedRipple = std::max(ungatedRipple, std::abs(ungated[static_cast<size_t>(i)].real() - 0.5));
    }
    EXPECT_LT(gatedRipple, 0.01);
    EXPECT_GT(ungatedRipple, 0.2);
    // The memory passes through the same gate as the live trace, so both agree at the sampled
    // points although the memory was stored earlier.
    for (int i = 0; i < 201; i += 25)
        EXPECT_NEAR(memory.ValueAt(i), trace.ValueAt(i), 1e-12) << i;

    channel.view.changes.clear();
    trace.SetEnableGating(false);
    // Switching off raises one event for the trace; the change in its memory is not announced
    // separately.
    EXPECT_EQ(channel.view.changes, std::vector<TFObject*>{&trace});
    for (int i = 0; i < 201; ++i) {
        // Compared for equality, without a tolerance: the original data must be shown again. Data
        // sent through the time domain and back would differ in the last digits.
        ASSERT_EQ(trace.DisplayData()[static_cast<size_t>(i)], ungated[static_cast<size_t>(i)]) << i;
        ASSERT_EQ(memory.DisplayData()[static_cast<size_t>(i)], ungated[static_cast<size_t>(i)]) << i;
    }
}

// ---- Keyword texts ---------------------------------------------------------------

TEST(TraceSettingsTest, GateKeywordsAndTheirErrors)
{
    TraceChannel channel;
    TMeasurement& trace = channel.Add();
    // A keyword is taken in its short or its full form and in any letter case, but not cut
    // shorter: NOTC reads back from NOTCH, while NOT is refused. The refused rows expect the text
    // left by the row before them, so their order matters.
    const struct {
        bool shape;
        const char* text;
        int code; // -1: refused
        const char* reads;
    } cases[] = {
        {true, "MAXIMUM", 3, "MAX"},
        {true, "wide", 2, "WIDE"},
        {true, "Normal", 1, "NORM"},
        {true, "min", 0, "MIN"},
        {true, "MID", -1, "MIN"},
        {true, "", -1, "MIN"},
        {false, "NOTCH", 1, "NOTC"},
        {false, "bpass", 0, "BPAS"},
        {false, "NOT", -1, "BPAS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            if (c.shape)
                trace.SetGatingShapeText(c.text);
            else
                trace.SetGatingTypeText(c.text);
            // Reached when the setter did not throw, which is wrong for the rows marked -1.
            EXPECT_NE(c.code, -1) << "accepted";
        } catch (const AbortError& e) {
            EXPECT_EQ(c.code, -1);
            // Shape and type have codes and texts of their own, so a setter that reported the
            // other one's error would be caught.
            EXPECT_EQ(e.code(), c.shape ? 218 : 219);
            EXPECT_EQ(e.text(), c.shape ? "Invalid gating shape specifier" : "Invalid gating type specifier");
        }
        if (c.code >= 0) {
            EXPECT_EQ(c.shape ? trace.Settings().GatingShape : trace.Settings().GatingType, c.code);
        }
        // Checked after a refusal too: the earlier choice must still be in place.
        EXPECT_EQ(c.shape ? trace.GetGatingShapeText() : trace.GetGatingTypeText(), c.reads);
    }
}

// ---- The lowpass grid --------------------------------------------------------------

TEST(TraceSettingsTest, LowPassFrequenciesMakeAHarmonicGrid)
{
    // On a harmonic grid the start equals the step, so point k lies at k times the start. With 201
    // points up to 1000 MHz the start becomes 1000/201, about 4.975 MHz. A present start of 10 MHz
    // is above that, so the grid begins at the lower limit of 0.3 MHz and its stop falls to 201 *
    // 0.3 = 60.3 MHz.
    const struct {
        const char* name;
        uint8_t sweep;
        double start, stop;
        int points;
        double newStart, newStop;
    } cases[] = {
        {"stop kept", kSweepLin, 0.3, 1000.0, 201, 1000.0 / 201, 1000.0},
        // 51 * (1000 / 51) is a rounding step above 1000: still the same grid.
        {"stop kept though the product misses it", kSweepLin, 0.3, 1000.0, 51, 1000.0 / 51, 1000.0},
        {"start too high: from the lower limit", kSweepLin, 10.0, 1000.0, 201, 0.3, 201 * 0.3},
        {"a LOG sweep becomes linear", kSweepLog, 1.0, 500.0, 101, 500.0 / 101, 500.0},
        {"already a grid", kSweepLin, 2.0, 200.0, 100, 2.0, 200.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TraceChannel channel(c.sweep, c.start, c.stop, c.points);
        TMeasurement& trace = channel.Add();
        trace.SetLowPassFrequencies();
        // A reference to the channel's live parameters, read after the call; the point count must
        // survive while the sweep form and the ends may change.
        const RangeParam& p = channel.Range().Params();
        EXPECT_EQ(p.SweepMode, kSweepLin);
        EXPECT_EQ(p.NPoints, c.points);
        EXPECT_DOUBLE_EQ(p.MinFrequency, c.newStart);
        EXPECT_DOUBLE_EQ(p.MaxFrequency, c.newStop);
        // The channel recomputed its traces for the new points.
        EXPECT_NEAR(trace.StimulusAt(c.points - 1), c.newStop, 1e-6);
        // Once a grid, always the same grid.
        trace.SetLowPassFrequencies();
        // The second call must find its own grid and leave it. With 51 points the product of count
        // and start lands just above 1000, and a strict comparison would take the start for too
        // high and drop to 0.3 MHz.
        EXPECT_DOUBLE_EQ(channel.Range().Params().MinFrequency, c.newStart);
        EXPECT_DOUBLE_EQ(channel.Range().Params().MaxFrequency, c.newStop);
    }
}

} // namespace
} // namespace zl
