/*
 * Checks the texts a marker shows for its value and its stimulus, read from a real trace that is
 * fed one constant reflection. The helper builds the channel, adds the trace and its marker, and
 * keeps the global TraceParts pointed at its own factory while it lives. As the reflection is the
 * same at every point, the marker's place affects only the stimulus text and, through the
 * frequency, the inductance or capacitance. One test also replaces the global ViewProperties and
 * has to put it back.
 */
#include "display/ViewProperties.h"
#include "model/Range.h"
#include "tests/support/ScopedLanguage.h"
#include "tests/traces/TraceChannel.h"
#include "traces/Marker.h"
#include "traces/MarkerList.h"

#include <gtest/gtest.h>

#include <string>

namespace zl {
namespace {

// One S11 trace over 100..200 MHz (or a power sweep at 100 MHz) whose
// every point reflects `gamma`, with one marker at `stimulus`.
struct ReadoutChannel {
    // The 101 points give steps of 1 MHz, or of 0.2 dB in a power sweep: 150 MHz is point 50 and
    // -15 dBm is point 25. The default stimulus of 100 fits only a frequency sweep.
    ReadoutChannel(uint8_t format, TComplex gamma, double stimulus = 100.0, uint8_t sweep = kSweepLin)
        : channel(sweep, sweep == kSweepPow ? -20.0 : 100.0, sweep == kSweepPow ? 0.0 : 200.0, 101)
    {
        // Has to come before Add, so that the trace is created with realParts installed.
        TraceParts = &realParts;
        trace = &channel.Add(kMeasS11, format);
        channel.SetS([&](int, double) { return gamma; });
        trace->Recalculate();
        List().AddMarker();
        Marker().SetArgument(stimulus);
    }
    // Runs before any member is destroyed, so the global stops pointing at realParts while that
    // still exists; channel, declared first, goes last.
    ~ReadoutChannel() { TraceParts = &channel.parts; }
    ReadoutChannel(const ReadoutChannel&) = delete;
    ReadoutChannel& operator=(const ReadoutChannel&) = delete;

    TMarkerList& List() { return *trace->Markers(); }
    TMarker& Marker() { return *List().GetMarker(0); }

    test::TraceChannel channel;
    ITracePartsFactory realParts;
    TMeasurement* trace = nullptr;
};

struct ValueCase {
    uint8_t format;
    TComplex gamma;
    const char* text;
};

TEST(MarkerReadoutTest, ValueTextOfEveryFormat)
{
    // The magnitude is 0.58316, shown as 0.5831 because digits are cut. At 50 Ohm it gives 44.593
    // + j67.577 Ohm, and 67.577 Ohm at 100 MHz is 107.55 nH. The conjugate turns the sign of the
    // reactance, so the third figure becomes a capacitance.
    const TComplex inductive(0.30007, 0.50003);
    const TComplex capacitive(0.30007, -0.50003);
    const ValueCase cases[] = {
        {kFormatLogMag, 0.5, "-6.0205 dB"}, // cut, not rounded
        {kFormatPhase, inductive, " 59.031 °"},
        {kFormatLinMag, inductive, " 0.5831"},
        {kFormatImag, capacitive, "-0.5000 j"},
        {kFormatSmithLin, inductive, " 0.5831  59.031 °"},
        {kFormatPolarLin, capacitive, " 0.5831 -59.031 °"},
        {kFormatSmithLog, inductive, "-4.6842 dB  59.031 °"},
        {kFormatPolarLog, capacitive, "-4.6842 dB -59.031 °"},
        {kFormatSmithReIm, capacitive, " 0.3000 -0.5000 j"},
        {kFormatPolarReIm, inductive, " 0.3000  0.5000 j"},
        {kFormatSmithRX, inductive, " 44.593 Ohm  67.577 Ohm  107.55 nH"},
        {kFormatSmithRX, capacitive, " 44.593 Ohm -67.577 Ohm  23.551 pF"},
        {kFormatSmithRX, 0.0, " 50.000 Ohm  0.0000 Ohm  0.0000 pH"}, // matched
        {kFormatSmithRX, 1.0, " 0.0000 Ohm  0.0000 Ohm  0.0000 pH"},  // open
        {kFormatSmithGB, inductive, " 0.0068 Sm -0.0103 Sm  154.38 nH"},
        {kFormatSmithGB, capacitive, " 0.0068 Sm  0.0103 Sm  16.406 pF"},
        {kFormatSmithGB, 1.0, " 0.0000 Sm  0.0000 Sm  0.0000 pF"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(std::string(FormatTexts[c.format].English) + " " + c.text);
        ReadoutChannel channel(c.format, c.gamma);
        EXPECT_EQ(channel.Marker().MarkerValueText(), c.text);
        EXPECT_EQ(channel.Marker().MarkerStimulusText(), " 100.00000 MHz");
    }
}

TEST(MarkerReadoutTest, DigitSettingsCutBothTexts)
{
    TViewProperties view;
    // The EXPECT checks carry on after a failure, so the restore at the end is reached; an ASSERT
    // that returned early would leave the global pointing at a destroyed local.
    TViewProperties* saved = ViewProperties;
    ViewProperties = &view;
    ReadoutChannel channel(kFormatLogMag, 0.5, 150.0);
    // The setting counts all digits, not decimals: 3 gives 6.02 and 8 gives 6.0205999. It is
    // changed after the marker exists, so the text has to follow without a recalculation.
    view.SetValueDigits(3);
    view.SetArgumentDigits(10);
    EXPECT_EQ(channel.Marker().MarkerValueText(), "-6.02 dB");
    EXPECT_EQ(channel.Marker().MarkerStimulusText(), " 150.0000000 MHz");
    view.SetValueDigits(8);
    view.SetArgumentDigits(5);
    EXPECT_EQ(channel.Marker().MarkerValueText(), "-6.0205999 dB");
    EXPECT_EQ(channel.Marker().MarkerStimulusText(), " 150.00 MHz");
    ViewProperties = saved;
}

TEST(MarkerReadoutTest, DifferencesToTheReferenceMarker)
{
    ReadoutChannel smith(kFormatSmithLin, TComplex(0.30007, 0.50003), 150.0);
    TMarkerList& list = smith.List();
    list.SetEnableReference(true);
    list.GetReferenceMarker()->SetArgument(150.0);
    // The same place as the reference: zero, and no magnitude or angle.
    EXPECT_EQ(smith.Marker().MarkerStimulusText(), " 0.0000000 MHz");
    EXPECT_EQ(smith.Marker().MarkerValueText(), "");
    // The reference's own line stays absolute.
    EXPECT_EQ(list.GetReferenceMarker()->MarkerStimulusText(), " 150.00000 MHz");
    EXPECT_EQ(list.GetReferenceMarker()->MarkerValueText(), " 0.5831  59.031 °");

    // With a constant reflection the value difference stays 0 dB, while the stimulus gives 170 -
    // 120 = 50 and then 170 - 180 = -10.
    ReadoutChannel logMag(kFormatLogMag, 0.5, 170.0);
    logMag.List().SetEnableReference(true);
    logMag.List().GetReferenceMarker()->SetArgument(120.0);
    EXPECT_EQ(logMag.Marker().MarkerStimulusText(), " 50.000000 MHz");
    EXPECT_EQ(logMag.Marker().MarkerValueText(), " 0.0000 dB");
    logMag.List().GetReferenceMarker()->SetArgument(180.0);
    EXPECT_EQ(logMag.Marker().MarkerStimulusText(), "-10.000000 MHz");
}

TEST(MarkerReadoutTest, PowerSweepTakesTheCwFrequencyForTheReactance)
{
    // The marker's argument is a level here, so the 107.55 nH can only come from the sweep's fixed
    // 100 MHz.
    ReadoutChannel channel(kFormatSmithRX, TComplex(0.30007, 0.50003), -15.0, kSweepPow);
    EXPECT_EQ(channel.Marker().MarkerStimulusText(), "-15.000000 dBm");
    EXPECT_EQ(channel.Marker().MarkerValueText(), " 44.593 Ohm  67.577 Ohm  107.55 nH");
}

TEST(MarkerReadoutTest, RussianUnits)
{
    // Declared before the channels, so it outlives them. The figures equal the English ones; only
    // the units differ.
    test::ScopedLanguage russian(false);
    ReadoutChannel rx(kFormatSmithRX, TComplex(0.30007, -0.50003));
    EXPECT_EQ(rx.Marker().MarkerValueText(), " 44.593 Ом -67.577 Ом  23.551 пФ");
    EXPECT_EQ(rx.Marker().MarkerStimulusText(), " 100.00000 МГц");
    ReadoutChannel gb(kFormatSmithGB, TComplex(0.30007, 0.50003));
    EXPECT_EQ(gb.Marker().MarkerValueText(), " 0.0068 См -0.0103 См  154.38 нГн");
    ReadoutChannel log(kFormatSmithLog, TComplex(0.30007, 0.50003));
    EXPECT_EQ(log.Marker().MarkerValueText(), "-4.6842 дБ  59.031 °");
}

} // namespace
} // namespace zl
