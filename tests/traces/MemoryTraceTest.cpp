/*
 * Checks the memories of a trace: how the list takes, selects and removes them, how a memory is
 * processed next to its trace, and how memories pass through state keys. A TraceChannel supplies
 * synthetic S data and a view that logs change events and repaints. The tests drive the list and
 * the trace's setters, then read results back through the trace or the memory. Events accumulate
 * in the view, so a test clears them just before the step it judges. References to a memory stay
 * in use while the trace's settings change, so the list must keep that object alive and in place.
 */
#include "model/FastIni.h"
#include "platform/ByteCodec.h"
#include "tests/traces/TraceChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace zl {
namespace {

using test::TraceChannel;

constexpr double kPi = std::numbers::pi;

// S11 of every point: a reflection 15 ns away whose level falls along the sweep.
TComplex Reflection(int i, double f) { return std::polar(0.9 - 0.002 * i, -2.0 * kPi * f * 1e6 * 15e-9); }

// Collects the tags in list order, so one comparison checks count, order and numbering together.
std::vector<int> Tags(const TMemoryList& list)
{
    std::vector<int> tags;
    for (int i = 0; i < list.MemoryCount(); ++i)
        tags.push_back(list.GetMemoryTrace(i)->Tag);
    return tags;
}

// ---- The list ---------------------------------------------------------------------

TEST(MemoryListTest, UpToEightMemoriesTheLastTakenActive)
{
    TraceChannel channel;
    TMeasurement& trace = channel.Add();
    TMemoryList& list = *trace.Memories();
    // With an empty list ActiveMemory() is still 0, so a null pointer here is what tells that
    // there is no memory.
    EXPECT_EQ(list.GetActiveMemoryTrace(), nullptr);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // Cleared in each round so that the comparison below sees one Memorize alone: exactly one
        // event, sent by the list, and one repaint.
        channel.view.changes.clear();
        const int repaints = channel.view.repaints;
        ASSERT_TRUE(list.Memorize());
        EXPECT_EQ(list.ActiveMemory(), i);
        EXPECT_EQ(channel.view.changes, std::vector<TFObject*>{&list});
        EXPECT_EQ(channel.view.repaints, repaints + 1);
    }
    EXPECT_EQ(Tags(list), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Index 2 is neither the first nor the last, so a refused Memorize that still moved the
    // selection would show up below.
    list.SetActiveMemory(2);
    channel.view.changes.clear();
    // The ninth memory is refused by the return value; count and selection stay, and no event goes
    // out.
    EXPECT_FALSE(list.Memorize());
    EXPECT_EQ(list.MemoryCount(), 8);
    EXPECT_EQ(list.ActiveMemory(), 2);
    EXPECT_TRUE(channel.view.changes.empty());
}

TEST(MemoryListTest, RemovingMakesTheOneBeforeActiveAndRenumbers)
{
    TraceChannel channel;
    TMeasurement& trace = channel.Add();
    TMemoryList& list = *trace.Memories();
    for (int i = 0; i < 3; ++i) {
        // The memories hold 1, 2 and 3, which tells them apart after their tags are renumbered.
        // Memorize picks up the new S data without a Recalculate in between.
        channel.SetS([i](int, double) { return TComplex(i + 1.0, 0.0); });
        list.Memorize();
    }
    // Removing index 1 takes out the value 2 and leaves 1 and 3, with index 0 active.
    list.SetActiveMemory(1);
    list.RemoveActiveMemory();
    EXPECT_EQ(Tags(list), (std::vector<int>{0, 1}));
    EXPECT_EQ(list.ActiveMemory(), 0);
    // The one taken third is now second.
    EXPECT_EQ(list.GetMemoryTrace(1)->Data()[0], TComplex(3.0, 0.0));
    // Index 0 has no memory before it, so the index stays at 0 and now means the former second
    // memory, with the value 3.
    list.RemoveActiveMemory();
    EXPECT_EQ(list.ActiveMemory(), 0);
    EXPECT_EQ(list.GetActiveMemoryTrace()->Data()[0], TComplex(3.0, 0.0));
    list.RemoveActiveMemory();
    EXPECT_EQ(list.MemoryCount(), 0);

    // Nothing to remove: no change, except that removing all still notifies.
    channel.view.changes.clear();
    list.RemoveActiveMemory();
    EXPECT_TRUE(channel.view.changes.empty());
    list.RemoveAllMemories();
    EXPECT_EQ(channel.view.changes, std::vector<TFObject*>{&list});

    // Two memories put the active index at 1, so the reset to 0 by RemoveAllMemories is a visible
    // change.
    list.Memorize();
    list.Memorize();
    list.RemoveAllMemories();
    EXPECT_EQ(list.MemoryCount(), 0);
    EXPECT_EQ(list.ActiveMemory(), 0);
}

TEST(MemoryListTest, OnlyAnExistingMemoryCanBeActive)
{
    TraceChannel channel;
    TMemoryList& list = *channel.Add().Memories();
    // On an empty list the last index would be -1; the selection must still end at 0.
    list.SetActiveMemory(5);
    EXPECT_EQ(list.ActiveMemory(), 0);
    list.Memorize();
    list.Memorize();
    list.Memorize();
    channel.view.changes.clear();
    // The index is limited to the existing memories: 7 becomes 2, which is active already, so
    // there is no event. Below, -3 becomes 0, a real change with one event.
    list.SetActiveMemory(7);
    EXPECT_EQ(list.ActiveMemory(), 2); // unchanged: no event
    EXPECT_TRUE(channel.view.changes.empty());
    list.SetActiveMemory(-3);
    EXPECT_EQ(list.ActiveMemory(), 0);
    EXPECT_EQ(channel.view.changes.size(), 1u);
    // Reading does not limit the index as selecting does: one past the end and -1 give null.
    EXPECT_EQ(list.GetMemoryTrace(3), nullptr);
    EXPECT_EQ(list.GetMemoryTrace(-1), nullptr);
}

TEST(MemoryListTest, DataMathFollowsTheActiveMemoryAtOnce)
{
    TraceChannel channel;
    TMeasurement& trace = channel.Add(kMeasS11, kFormatLinMag);
    TMemoryList& list = *trace.Memories();
    // The memories hold 2, 4 and 8, and the last one taken is active. With data of 16 each memory
    // gives a different quotient, so the shown value tells which one was used.
    for (double level : {2.0, 4.0, 8.0}) {
        channel.SetS([level](int, double) { return TComplex(level, 0.0); });
        list.Memorize();
    }
    channel.SetS([](int, double) { return TComplex(16.0, 0.0); });
    trace.Recalculate();
    trace.SetDataMath(kMathDivide);
    ASSERT_NEAR(trace.DisplayData()[10].real(), 2.0, 1e-12); // 16 / 8

    // No point arrives in between: the shown values must already divide by
    // the memory that is active now, or be the plain data once none is.
    const struct {
        const char* step;
        std::function<void()> run;
        // Linear magnitude expected on the display right after the step.
        double shown;
        // The math stays on while a memory is left to divide by and goes off with the last one.
        uint8_t math;
    } steps[] = {
        {"the data taken as a new memory", [&] { list.Memorize(); }, 1.0, kMathDivide},
        {"another memory chosen", [&] { list.SetActiveMemory(0); }, 8.0, kMathDivide},
        {"the active one removed", [&] { list.RemoveActiveMemory(); }, 4.0, kMathDivide},
        {"all removed", [&] { list.RemoveAllMemories(); }, 16.0, kMathOff},
    };
    // The steps build on each other, so their order matters. Memorize stores the 16 of the data,
    // not the quotient 2 on display, giving 16 / 16 = 1. Index 0 holds 2, giving 8. Its removal
    // leaves 4 at index 0, giving 4. With none left the plain 16 is shown.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.run();
        EXPECT_EQ(trace.Settings().DataMath, s.math);
        // Two points far apart are read, so an update of a single point would not pass.
        EXPECT_NEAR(trace.DisplayData()[10].real(), s.shown, 1e-12);
        EXPECT_NEAR(trace.DisplayData()[100].real(), s.shown, 1e-12);
    }
}

// ---- Processing -------------------------------------------------------------------

TEST(MemoryTraceTest, AMemoryOfTheCurrentDataShowsWhatTheTraceShowsUnderEverySetting)
{
    // 201 points over 200 MHz give 1 MHz steps.
    TraceChannel channel(kSweepLin, 100.0, 300.0, 201);
    channel.SetS(Reflection);
    TMeasurement& trace = channel.Add(kMeasS11, kFormatLogMag);
    trace.Recalculate();
    // Must hold before the next line dereferences the active memory.
    ASSERT_TRUE(trace.Memories()->Memorize());
    const TMemoryTrace& memory = *trace.Memories()->GetActiveMemoryTrace();

    // Each setter reprocesses the memories itself, whichever recomputation it runs.
    const struct {
        const char* name;
        std::function<void(TMeasurement&)> set;
    } steps[] = {
        {"as taken", [](auto&) {}},
        {"phase offset", [](auto& t) { t.SetPhaseOffset(30.0); }},
        {"delay", [](auto& t) { t.SetElectricalDelay(2e-9); }},
        {"phase format", [](auto& t) { t.SetTraceFormat(kFormatPhase); }},
        {"expanded phase", [](auto& t) { t.SetTraceFormat(kFormatExpandPhase); }},
        {"group delay", [](auto& t) { t.SetTraceFormat(kFormatGroupDelay); }},
        {"SWR", [](auto& t) { t.SetTraceFormat(kFormatSwr); }},
        {"smoothing", [](auto& t) { t.SetSmoothing(true); }},
        {"aperture", [](auto& t) { t.SetSmoAperture(10.0); }},
        {"Smith", [](auto& t) { t.SetTraceFormat(kFormatSmithRX); }},
        {"conversion", [](auto& t) { t.SetConversionOn(true); }},
        {"admittance", [](auto& t) { t.SetConversionType(kConvAdmittance); }},
        {"conversion off", [](auto& t) { t.SetConversionOn(false); }},
        {"gate on", [](auto& t) { t.SetEnableGating(true); }},
        {"gate shape", [](auto& t) { t.SetGatingShape(0); }},
        {"notch", [](auto& t) { t.SetGatingType(1); }},
        {"gate moved", [](auto& t) { t.SetGatingCenter(15e-9); }},
        {"log mag", [](auto& t) { t.SetTraceFormat(kFormatLogMag); }},
        {"transform on", [](auto& t) { t.SetEnableTransform(true); }},
        {"transform window", [](auto& t) { t.SetTransformStop(40e-9); }},
        {"beta", [](auto& t) { t.SetBeta(2.5); }},
        {"lowpass step", [](auto& t) { t.SetResponseType(2); }},
        {"bandpass gate", [](auto& t) { t.SetGatingType(0); }},
        {"gate off", [](auto& t) { t.SetEnableGating(false); }},
    };
    // Settings pile up from step to step: the aperture is changed in SWR with smoothing on, and
    // the transform starts while the notch gate is still on. Moving a step changes what the later
    // ones cover.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.set(trace);
        // A memory that does not fit is left unprocessed, so the comparison below would then be
        // made with stale values.
        ASSERT_TRUE(memory.IsCompatible());
        ASSERT_EQ(memory.PointCount(), 201);
        for (int i = 0; i < 201; ++i) {
            const TComplex expected = trace.DisplayData()[static_cast<size_t>(i)];
            // The tolerance is absolute up to a magnitude of 1 and relative above it: an expanded
            // phase of 1000 degrees may differ by 1e-6.
            const double tolerance = 1e-9 * std::max(1.0, std::abs(expected));
            ASSERT_NEAR(memory.DisplayData()[static_cast<size_t>(i)].real(), expected.real(), tolerance) << i;
            ASSERT_NEAR(memory.DisplayData()[static_cast<size_t>(i)].imag(), expected.imag(), tolerance) << i;
            // The axis has to follow the format too, as group delay moves it to midpoints and the
            // transform turns it into time.
            ASSERT_EQ(memory.StimulusAt(i), trace.StimulusAt(i)) << i;
        }
    }

    // The channel moves on; the memory keeps what it stored.
    const std::vector<TComplex> shown(memory.DisplayData().begin(), memory.DisplayData().end());
    channel.SetS([](int, double) { return TComplex(0.01, 0.0); });
    trace.Recalculate();
    // The trace itself must have changed, or the equality below would prove nothing.
    EXPECT_NE(trace.DisplayData()[100], shown[100]);
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), memory.DisplayData().begin()));
}

TEST(MemoryTraceTest, AMemoryThatNoLongerFitsIsLeftAsItWas)
{
    TraceChannel channel(kSweepLog, 10.0, 1000.0, 51);
    channel.SetS(Reflection);
    TMeasurement& trace = channel.Add(kMeasS11, kFormatLogMag);
    trace.Memories()->Memorize();
    // This reference is used again after a second Memorize, so a growing list must not move the
    // memories it holds.
    const TMemoryTrace& memory = *trace.Memories()->GetActiveMemoryTrace();
    // Copied, because the memory's own values are recomputed by later steps.
    const std::vector<TComplex> before(memory.DisplayData().begin(), memory.DisplayData().end());

    // Another parameter hides it; changes made meanwhile reach it when it fits again.
    trace.SetMeasMode(kMeasS21);
    EXPECT_FALSE(memory.IsCompatible());
    trace.SetPhaseOffset(90.0);
    // The offset of 90 degrees was set while the memory did not fit, so its shown values are still
    // the old ones.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), memory.DisplayData().begin()));
    trace.SetMeasMode(kMeasS11);
    EXPECT_TRUE(memory.IsCompatible());
    // The 90 degrees are caught up on once S11 is back. A quarter turn makes a + jb into -b + ja,
    // so the real part is minus the reflection's imaginary part.
    EXPECT_NEAR(memory.Data()[3].real(), -Reflection(3, channel.Range().Point(3)->Frequency).imag(), 1e-6);

    // A LOG-sweep memory cannot be transformed: on a LIN channel it fits
    // until the time domain is switched on.
    channel.Range().SetSweepType(kSweepLin);
    EXPECT_TRUE(memory.IsCompatible());
    trace.SetEnableGating(true);
    // Makes sure the switch was accepted; a refused gate would leave the next check without
    // meaning.
    ASSERT_TRUE(trace.Settings().EnableGating);
    EXPECT_FALSE(memory.IsCompatible());
    // Gating goes off again so that the sweep types alone decide the checks below.
    trace.SetEnableGating(false);

    // A frequency-sweep memory does not fit a power sweep; the reverse is allowed.
    channel.Range().SetSweepType(kSweepPow);
    EXPECT_FALSE(memory.IsCompatible());
    trace.Memories()->Memorize();
    const TMemoryTrace& power = *trace.Memories()->GetActiveMemoryTrace();
    EXPECT_TRUE(power.IsCompatible());
    // Back on LIN both memories fit, the first one again and the power one for the first time on a
    // frequency sweep. Fitting follows the channel's present sweep.
    channel.Range().SetSweepType(kSweepLin);
    EXPECT_TRUE(power.IsCompatible());
    EXPECT_TRUE(memory.IsCompatible());
}

TEST(MemoryTraceTest, PowerMemoriesShowLevelsInDbmAndTheirPowerAxis)
{
    // A power sweep -20 .. 0 dBm at 100 MHz; the meter read 5 dB less.
    TraceChannel channel(kSweepPow, -20.0, 0.0, 21);
    // Power is the level set and PowerLevel the one measured. At point 10 they are -10 and -15
    // dBm.
    for (int i = 0; i < channel.Points(); ++i)
        channel.Range().Point(i)->PowerLevel = channel.Range().Point(i)->Power - 5.0;
    TMeasurement& trace = channel.Add(kMeasPower, kFormatLogMag);
    trace.Recalculate();
    trace.Memories()->Memorize();
    const TMemoryTrace& memory = *trace.Memories()->GetActiveMemoryTrace();
    for (int i : {0, 10, 20}) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(trace.ValueAt(i), -25.0 + i, 1e-9);
        EXPECT_NEAR(memory.ValueAt(i), trace.ValueAt(i), 1e-9);
        // The axis shows the set power, -20 + i, and not the measured level, which is 5 dB lower.
        EXPECT_EQ(memory.StimulusAt(i), -20.0 + i);
        EXPECT_EQ(memory.Range().GetPointFrequency(i), 100.0);
    }
    // Data math divides like quantities: the same data give 0 dB.
    trace.SetDataMath(kMathDivide);
    // Without an accepted division point 7 would show its own level, -25 + 7 = -18 dBm.
    ASSERT_EQ(trace.Settings().DataMath, kMathDivide);
    // The quotient is one of powers: -18 dBm over itself is 1, which is 0 dB. Dividing the dBm
    // figures would show 1.
    EXPECT_NEAR(trace.ValueAt(7), 0.0, 1e-9);
}

TEST(MemoryTraceTest, QueriesOfAMemorysPoints)
{
    TraceChannel channel(kSweepLin, 100.0, 200.0, 101);
    channel.SetS([](int i, double) { return std::polar(0.5, -0.1 * i); });
    TMeasurement& trace = channel.Add(kMeasS11, kFormatGroupDelay);
    trace.Memories()->Memorize();
    const TMemoryTrace& memory = *trace.Memories()->GetActiveMemoryTrace();
    // -0.1 rad a MHz: 0.1 / (2 pi 1e6) s.
    const double delayNs = 0.1 / (2 * kPi * 1e6) * 1e9;
    // About 15.9 ns. ValueAt gives group delay in nanoseconds, while FormattedDataAt below gives
    // it in seconds.
    EXPECT_NEAR(memory.ValueAt(40), delayNs, 1e-9);
    EXPECT_NEAR(memory.FormattedDataAt(40).real(), delayNs * 1e-9, 1e-18);
    // Point 40 is at 140 MHz and the next at 141, hence 140.5. The last point has no step after it
    // and keeps its own 200.
    EXPECT_EQ(memory.StimulusAt(40), 140.5); // the step's midpoint
    EXPECT_EQ(memory.StimulusAt(100), 200.0);
    // Read under group delay and compared again under the phase format: corrected data do not
    // depend on the format. At point 40 the angle is -0.1 * 40 = -4 rad.
    const TComplex corrected = memory.CorrectedDataAt(40);
    EXPECT_NEAR(std::abs(corrected - std::polar(0.5, -4.0)), 0.0, 1e-12);
    trace.SetTraceFormat(kFormatPhase);
    EXPECT_EQ(memory.CorrectedDataAt(40), corrected);
    // Outside group delay no change of unit is needed, so both queries agree.
    EXPECT_EQ(memory.FormattedDataAt(40), memory.ComplexAt(40));
    EXPECT_EQ(memory.StimulusAt(40), 140.0);
    // The nearest indices outside 0..100: queries answer with zeros and do not fail.
    for (int i : {-1, 101}) {
        EXPECT_EQ(memory.StimulusAt(i), 0.0);
        EXPECT_EQ(memory.ComplexAt(i), TComplex());
        EXPECT_EQ(memory.CorrectedDataAt(i), TComplex());
    }

    // SWR of a magnitude of exactly 1 is the format's cap.
    channel.SetS([](int, double) { return TComplex(0.6, 0.8); });
    // A magnitude of 1 would make the divisor in (1 + m) / (1 - m) zero. The new memory becomes
    // the active one, so it is fetched from the list again; the reference above still means the
    // first.
    trace.Memories()->Memorize();
    trace.SetTraceFormat(kFormatSwr);
    EXPECT_EQ(trace.Memories()->GetActiveMemoryTrace()->ValueAt(5), 1001.0);
}

// ---- State keys ---------------------------------------------------------------------

struct Record {
    // The fields stand in stored order, because Records fills them by position.
    float stimulus;
    float level;
    float phase;
};

// Decodes the RawData key of a section into records of three 32-bit floats, 12 bytes each.
std::vector<Record> Records(const TFastIni& ini, const std::string& section)
{
    std::vector<uint8_t> raw;
    ini.ReadBinaryStream(section, "RawData", raw);
    std::vector<Record> records;
    ByteReader in(raw);
    // The braces matter: a braced list is evaluated left to right, so the three reads reach
    // stimulus, level and phase in order.
    while (in.Remaining() >= 12)
        records.push_back({in.F32(), in.F32(), in.F32()});
    // Left-over bytes mean a broken record size. EXPECT is used because a fatal assertion cannot
    // stand in a function that returns a value.
    EXPECT_EQ(in.Remaining(), 0u);
    return records;
}

TEST(MemoryStateTest, MemoriesAreWrittenAsRecordsAndReadBack)
{
    TraceChannel channel(kSweepLin, 100.0, 200.0, 101);
    // The magnitude is zero at points 0, 50 and 100. The angle runs from -2 to 3 rad and so never
    // wraps.
    channel.SetS([](int i, double) { return std::polar(0.02 * (i % 50), 0.05 * i - 2.0); });
    TMeasurement& trace = channel.Add();
    TMemoryList& list = *trace.Memories();
    list.Memorize();
    // The second memory gets another sweep than the first, which shows whether each is saved and
    // loaded with its own.
    channel.Range().SetPoints(11);
    channel.SetS([](int, double) { return TComplex(0.0, -0.5); });
    list.Memorize();
    // Memorize left index 1 active; choosing 0 makes the stored selection differ from the last
    // memory.
    list.SetActiveMemory(0);

    TFastIni ini;
    trace.SaveToIni(ini, "RangeView0Measurement0");
    // Defaults that differ from the expected values make a key that was not written fail the
    // check.
    EXPECT_EQ(ini.ReadInteger("RangeView0Measurement0", "TraceCount", -1), 2);
    EXPECT_EQ(ini.ReadInteger("RangeView0Measurement0", "ActiveMemory", -1), 0);
    const std::string first = "RangeView0Measurement0MemoryTrace0";
    std::vector<std::string> keys;
    ini.ReadSection(first, keys);
    ASSERT_GE(keys.size(), 4u);
    EXPECT_EQ(keys[0], "Tag");
    EXPECT_EQ(keys[1], "MeasMode");
    EXPECT_EQ(keys[2], "NPoints");
    EXPECT_EQ(keys.back(), "RawData");
    EXPECT_EQ(ini.ReadInteger(first, "NPoints", 0), 101); // its own sweep, not the channel's now
    EXPECT_EQ(ini.ReadInteger("RangeView0Measurement0MemoryTrace1", "Tag", -1), 1);

    // One record a point: stimulus, level in dB, phase in radians.
    const std::vector<Record> records = Records(ini, first);
    ASSERT_EQ(records.size(), 101u);
    // Points 0, 50 and 100 have no magnitude and so minus infinity dB. Point 1 has 0.02, about
    // -33.98 dB, and point 37 has 0.74, about -2.6 dB.
    for (int i : {0, 1, 37, 50, 100}) {
        SCOPED_TRACE(i);
        const TComplex v = std::polar(0.02 * (i % 50), 0.05 * i - 2.0);
        EXPECT_EQ(records[static_cast<size_t>(i)].stimulus, static_cast<float>(channel.Range().Params().MinFrequency
                                                                               + i * 1.0));
        if (i % 50 == 0)
            EXPECT_EQ(records[static_cast<size_t>(i)].level, -std::numeric_limits<float>::infinity());
        else
            EXPECT_EQ(records[static_cast<size_t>(i)].level, static_cast<float>(20.0 * std::log10(std::abs(v))));
        // Compared through atan2 and not with 0.05 * i - 2, because a point of magnitude zero does
        // not keep its angle.
        EXPECT_EQ(records[static_cast<size_t>(i)].phase, static_cast<float>(std::atan2(v.imag(), v.real())));
    }

    // Only the second memory, with 11 points, has the same sweep as this channel.
    TraceChannel other(kSweepLin, 100.0, 200.0, 11);
    TMeasurement& loaded = other.Add();
    loaded.Memories()->Memorize(); // replaced by the loaded ones
    loaded.LoadFromIni(ini, "RangeView0Measurement0");
    const TMemoryList& back = *loaded.Memories();
    ASSERT_EQ(back.MemoryCount(), 2);
    EXPECT_EQ(back.ActiveMemory(), 0);
    EXPECT_EQ(Tags(back), (std::vector<int>{0, 1}));
    const TMemoryTrace& a = *back.GetMemoryTrace(0);
    ASSERT_EQ(a.PointCount(), 101);
    // The loaded memory carries its own 101-point range and does not borrow the channel's 11
    // points.
    EXPECT_EQ(a.Range().Params().NPoints, 101);
    for (int i = 0; i < 101; ++i) {
        const TComplex v = std::polar(0.02 * (i % 50), 0.05 * i - 2.0);
        // Level and phase were stored as 32-bit floats, so about seven digits survive. The
        // stimulus can be compared exactly, since whole MHz fit a float.
        ASSERT_NEAR(std::abs(a.Data()[static_cast<size_t>(i)] - v), 0.0, 1e-6) << i;
        ASSERT_EQ(a.StimulusAt(i), 100.0 + i) << i;
    }
    EXPECT_EQ(a.Data()[0], TComplex()); // minus infinity dB is 0
    EXPECT_EQ(back.GetMemoryTrace(1)->PointCount(), 11);
    EXPECT_NEAR(std::abs(back.GetMemoryTrace(1)->Data()[4] - TComplex(0.0, -0.5)), 0.0, 1e-7);
    // Data math needs a memory of the channel's own sweep.
    EXPECT_FALSE(loaded.IsDataMathAvailable());
    // The second memory was taken over 100..200 MHz with 11 points, just like this channel.
    loaded.Memories()->SetActiveMemory(1);
    EXPECT_TRUE(loaded.IsDataMathAvailable());
}

TEST(MemoryStateTest, DamagedKeysLoadWithinTheirLimits)
{
    TraceChannel channel(kSweepLin, 100.0, 200.0, 11);
    TMeasurement& trace = channel.Add();
    TFastIni saved;
    trace.Memories()->Memorize();
    trace.SaveToIni(saved, "T");
    const std::string raw = saved.ReadString("TMemoryTrace0", "RawData", "");
    // 11 points of 12 bytes, two hexadecimal digits a byte: 264 characters. The cases below cut
    // and extend this text. Its section name is the trace's name followed by MemoryTrace and the
    // index.
    ASSERT_EQ(raw.size(), 11u * 24u);

    const struct {
        const char* name;
        std::string text;
        // Memories expected after loading. The stored count is held to 0..8, and sections that do
        // not exist still give memories, without points.
        int count;
        // The stored index is held to the loaded memories: 5 of two becomes 1, 11 of eight becomes
        // 7, and 3 of none becomes 0.
        int active;
        // Bad raw data cost the memory its points altogether, even where ten good records come
        // before the damage. -1 stands for no first memory to look at.
        int points; // of the first memory
    } cases[] = {
        {"active beyond the last", "[T]\nTraceCount=2\nActiveMemory=5\n[TMemoryTrace0]\nRawData=" + raw, 2, 1, 11},
        {"negative active", "[T]\nTraceCount=1\nActiveMemory=-2\n[TMemoryTrace0]\nRawData=" + raw, 1, 0, 11},
        {"more than eight", "[T]\nTraceCount=12\nActiveMemory=11\n", 8, 7, 0},
        {"negative count", "[T]\nTraceCount=-1\nActiveMemory=3\n", 0, 0, -1},
        {"a partial record", "[T]\nTraceCount=1\n[TMemoryTrace0]\nRawData=" + raw + "0000", 1, 0, 0},
        {"not hexadecimal", "[T]\nTraceCount=1\n[TMemoryTrace0]\nRawData=" + raw.substr(0, 24 * 10) + std::string(24, 'X'),
            1, 0, 0},
        {"an odd digit", "[T]\nTraceCount=1\n[TMemoryTrace0]\nRawData=" + raw.substr(0, raw.size() - 1), 1, 0, 0},
        {"no data", "[T]\nTraceCount=1\n[TMemoryTrace0]\nMeasMode=0\n", 1, 0, 0},
    };
    // Each case loads into a channel of its own, so nothing carries over. The cases with 11 good
    // records still lack the keys of a sweep, which is why data math stays unavailable for them
    // too.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFastIni ini;
        ini.SetText(c.text);
        TraceChannel other(kSweepLin, 100.0, 200.0, 11);
        TMeasurement& loaded = other.Add();
        loaded.Memories()->LoadFromIni(ini, "T");
        const TMemoryList& list = *loaded.Memories();
        EXPECT_EQ(list.MemoryCount(), c.count);
        EXPECT_EQ(list.ActiveMemory(), c.active);
        if (c.points >= 0) {
            ASSERT_NE(list.GetMemoryTrace(0), nullptr);
            EXPECT_EQ(list.GetMemoryTrace(0)->PointCount(), c.points);
        }
        // None is a memory of the channel's sweep; those without points
        // least of all.
        EXPECT_FALSE(loaded.IsDataMathAvailable());
    }

    // A parameter code that is none fits no trace.
    TFastIni ini;
    ini.SetText("[T]\nTraceCount=1\n[TMemoryTrace0]\nMeasMode=5\nRawData=" + raw + "\n");
    // Loading replaces the memory taken at the start of the test, so index 0 is the one with the
    // odd code. Its records are good; the parameter alone keeps it from fitting.
    trace.Memories()->LoadFromIni(ini, "T");
    EXPECT_FALSE(trace.Memories()->GetMemoryTrace(0)->IsCompatible());
}

} // namespace
} // namespace zl
