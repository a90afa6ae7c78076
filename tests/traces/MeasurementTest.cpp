/*
 * Checks a single trace: which formats its parameter and conversion allow, how setters, texts and
 * pick lists reach its settings, how editor steps are bounded, and how its state is saved and
 * loaded. A test adds traces to a TraceChannel and reads their settings, while the channel's view
 * and parts record reports, repaints and calls. Switching the parameter has the widest effect,
 * since it can also change the format, the conversion, the port and the range's power-meter mode.
 * Loading takes another path: it stores values without reporting a change and keeps codes that the
 * setter ignores.
 */
#include "acquisition/Device.h"
#include "model/FastIni.h"
#include "platform/Errors.h"
#include "tests/support/ScopedLanguage.h"
#include "tests/traces/TraceChannel.h"
#include "traces/FormatList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zl {
namespace {

using test::TraceChannel;

// Installs a device for the lifetime of the object.
class ScopedDevice {
public:
    // device is declared before old_ and is complete when the body publishes its address; old_ has
    // read the global by then. Fields of device may still be edited afterwards, since the global
    // points at this very object.
    ScopedDevice() : device(false), old_(Device) { Device = &device; }
    ~ScopedDevice() { Device = old_; }
    TDevice device;

private:
    TDevice* old_;
};

// Allowed formats as a mask, bit f for format f.
uint32_t AllowedMask(const TMeasurement& trace)
{
    uint32_t mask = 0;
    // The loop stops at the last format, so bits above 15 stay clear; Log Mag and Lin Mag alone
    // give 0x81.
    for (int f = 0; f < kFormatCount; ++f)
        if (trace.IsFormatAllowed(f))
            mask |= 1u << f;
    return mask;
}

TEST(FormatListTest, EachFormatStartsFromItsOwnScaleAndKeepsIt)
{
    TraceChannel channel;
    TMeasurement& trace = channel.Add();
    const TFormatList& formats = trace.Formats();
    ASSERT_EQ(formats.Count(), 16u);
    struct Case {
        int format;
        double scaleDiv, refValue, lower, upper;
    } cases[] = {{kFormatLogMag, 10, 0, -1000, 1000}, {kFormatPhase, 40, 0, -360, 360},
        {kFormatExpandPhase, 800, 0, -50000, 50000}, {kFormatGroupDelay, 10, 50, 0, 10000}, {kFormatSwr, 1, 6, 1, 1001},
        {kFormatLinMag, 1, 5, 0, 10000}, {kFormatPolarReIm, 0.1, 0.5, 0, 10000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const TFormat& f = *formats.GetFormat(c.format);
        EXPECT_EQ(f.ScaleDiv, c.scaleDiv);
        EXPECT_EQ(f.RefValue, c.refValue);
        EXPECT_EQ(f.LowerValueLimit, c.lower);
        EXPECT_EQ(f.UpperValueLimit, c.upper);
        EXPECT_EQ(f.RefPosition, 5);
    }
    // Log Mag: +50 dB at the top line, 10 dB a division.
    EXPECT_EQ(trace.GetTopValue(), 50.0);
    EXPECT_EQ(trace.GetFullScale(), 100.0);
    // Nothing reads outside the table.
    EXPECT_EQ(formats.GetFormat(-1), formats.GetFormat(0));
    EXPECT_EQ(formats.GetFormat(99), formats.GetFormat(15));

    // A scale changed in one format stays with it and touches no other.
    std::vector<double> before;
    // Taken before the change; the loop at the end starts at 1 because format 0, Log Mag, is the
    // one that was altered.
    for (int f = 0; f < kFormatCount; ++f)
        before.push_back(formats.GetFormat(f)->ScaleDiv);
    trace.SetScaleDiv(2.5);
    trace.SetTraceFormat(kFormatPhase);
    EXPECT_EQ(trace.GetScaleDiv(), 40.0);
    trace.SetTraceFormat(kFormatLogMag);
    EXPECT_EQ(trace.GetScaleDiv(), 2.5);
    for (int f = 1; f < kFormatCount; ++f)
        EXPECT_EQ(formats.GetFormat(f)->ScaleDiv, before[static_cast<size_t>(f)]) << f;
}

TEST(MeasurementTest, AllowedFormatsFollowTheParameterAndTheConversion)
{
    // Bit 4 is SWR: 0xEF lacks it and so bars SWR from S21, while 0xFE has it and lacks bit 0, so
    // conversion admits SWR but rules out Log Mag.
    constexpr uint32_t kAll = 0xFFFF;
    constexpr uint32_t kPhaseToLinMag = 0xFE;               // 1..7
    constexpr uint32_t kScalarWithoutSwr = 0xEF;            // 0, 1, 2, 3, 5, 6, 7
    constexpr uint32_t kLevels = (1u << 0) | (1u << 7);     // Log Mag and Lin Mag
    const struct {
        uint8_t measMode;
        uint32_t off, on;
    } cases[] = {{kMeasS11, kAll, kPhaseToLinMag}, {kMeasS21, kScalarWithoutSwr, kPhaseToLinMag},
        {kMeasAbsA, kLevels, kLevels}, {kMeasAbsB, kLevels, kLevels}, {kMeasPower, kLevels, kLevels},
        {kMeasAbsR, kLevels, kLevels}};
    TraceChannel channel;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.measMode));
        // Lin Mag is bit 7, which is set in all four masks, so neither the parameter nor the
        // conversion can force another format on the trace while the mask is read.
        TMeasurement& trace = channel.Add(c.measMode, kFormatLinMag);
        EXPECT_EQ(AllowedMask(trace), c.off);
        trace.SetConversionOn(true);
        EXPECT_EQ(AllowedMask(trace), c.on);
        EXPECT_FALSE(trace.IsFormatAllowed(16));
        EXPECT_FALSE(trace.IsFormatAllowed(-1));
    }
}

TEST(MeasurementTest, SwitchingTheParameterRepairsAFormatItDoesNotAllow)
{
    TraceChannel channel;
    // A format the new parameter bars is replaced by Log Mag with conversion switched off; one it
    // allows leaves both as they were. SWR to S21 shows both sides: without conversion the mask
    // 0xEF lacks SWR and Log Mag results, with conversion 0xFE contains it and nothing changes.
    const struct {
        uint8_t format;
        bool conversion;
        uint8_t measMode;
        uint8_t expectedFormat;
        bool expectedConversion;
    } cases[] = {
        {kFormatSmithRX, false, kMeasAbsA, kFormatLogMag, false}, // the levels lose conversion too
        {kFormatSwr, false, kMeasS21, kFormatLogMag, false},
        {kFormatSwr, true, kMeasS21, kFormatSwr, true},       // allowed with conversion
        {kFormatReal, true, kMeasAbsA, kFormatLogMag, false}, // Real is not a level format
        {kFormatLinMag, true, kMeasAbsA, kFormatLinMag, true}, // allowed: conversion stays on
        {kFormatPolarLin, false, kMeasPower, kFormatLogMag, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " -> meas " + std::to_string(c.measMode));
        TMeasurement& trace = channel.Add(kMeasS11, c.format);
        // Set before the parameter, because SetMeasMode judges the format by the conversion state
        // it finds.
        trace.SetConversionOn(c.conversion);
        trace.SetMeasMode(c.measMode);
        EXPECT_EQ(trace.Settings().MeasMode, c.measMode);
        EXPECT_EQ(trace.Settings().TraceFormat, c.expectedFormat);
        EXPECT_EQ(trace.Settings().ConversionOn, c.expectedConversion);
    }

    // A trace measuring power puts the range into its power-meter sweep,
    // and leaving it takes the range out again.
    TraceChannel power;
    TMeasurement& trace = power.Add(kMeasPower, kFormatLogMag);
    EXPECT_TRUE(power.view.powerMeterMode);
    EXPECT_EQ(trace.Port(), 2);
    trace.SetMeasMode(kMeasAbsR);
    EXPECT_FALSE(power.view.powerMeterMode);
    EXPECT_EQ(trace.Port(), 2);
    // An unknown code is dropped and the trace keeps Abs R; loading from stored keys treats the
    // same code differently.
    trace.SetMeasMode(5); // not a parameter
    EXPECT_EQ(trace.Settings().MeasMode, kMeasAbsR);
}

TEST(MeasurementTest, ADeviceWithoutTransmissionReceiverMeasuresS11Instead)
{
    ScopedDevice device;
    device.device.TransmissionReceiver = -1;
    TraceChannel channel;
    TMeasurement& trace = channel.Add(kMeasAbsA, kFormatLogMag);
    // Both the code setter and the text setter apply the substitution: a receiver of -1 turns S21
    // into S11, whose port is 0.
    trace.SetMeasMode(kMeasS21);
    EXPECT_EQ(trace.Settings().MeasMode, kMeasS11);
    trace.SetMeasMode(kMeasAbsA);
    trace.SetMeasModeText("S21");
    EXPECT_EQ(trace.Settings().MeasMode, kMeasS11);
    EXPECT_EQ(trace.Port(), 0);
}

TEST(MeasurementTest, ANewS11TraceIsQuietAndAnyOtherIsSwitchedToAsByTheUser)
{
    TraceChannel channel;
    // The first function supplies S11 and the second S21, so 0.5 and 0.25 tell the traces' sources
    // apart.
    channel.SetS([](int, double) { return TComplex(0.5, 0.0); }, [](int, double) { return TComplex(0.25, 0.0); });
    TMeasurement& s11 = channel.Add(kMeasS11, kFormatLinMag);
    EXPECT_EQ(s11.Port(), 0);
    EXPECT_EQ(s11.Data().size(), 101u);
    EXPECT_EQ(s11.Data()[0], TComplex()); // not recomputed
    EXPECT_TRUE(channel.view.changes.empty());

    TMeasurement& s21 = channel.Add(kMeasS21, kFormatLinMag);
    EXPECT_EQ(s21.Port(), 1);
    EXPECT_EQ(s21.ValueAt(40), 0.25);
    // The switch to S21 recomputes the trace and reports it as the changed object; the S11 trace
    // before it left the record empty.
    EXPECT_EQ(channel.view.changes, std::vector<TFObject*>{&s21});
    EXPECT_EQ(channel.view.List().MeasurementCount(), 2);
}

TEST(MeasurementTest, KeywordSettersTakeAnyCaseAndLongerTextsAndRefuseShorterOnes)
{
    TraceChannel channel;
    TMeasurement& trace = channel.Add();
    // A text is accepted when it begins with a whole keyword in any case: "PLINEAR" runs on past
    // its keyword and is taken, "PL" stops short of one, and "LOGM" begins with none.
    const struct {
        const char* text;
        int format; // -1: refused with 209
    } formats[] = {{"pol", kFormatPolarReIm}, {"PLINEAR", kFormatPolarLin}, {"SMITH", kFormatSmithRX},
        {"Slog", kFormatSmithLog}, {"swr", kFormatSwr}, {"uph", kFormatExpandPhase}, {"PL", -1}, {"", -1},
        {"LOGM", -1}};
    for (const auto& c : formats) {
        SCOPED_TRACE(c.text);
        // Every case starts from Log Mag, so a refused text can be seen to leave the format alone
        // and an accepted one cannot pass on an earlier result.
        trace.SetTraceFormat(kFormatLogMag);
        if (c.format < 0) {
            try {
                trace.SetTraceFormatText(c.text);
                ADD_FAILURE() << "accepted";
            } catch (const AbortError& e) {
                EXPECT_EQ(e.code(), 209);
                EXPECT_EQ(e.text(), "Invalid format specifier");
            }
            EXPECT_EQ(trace.Settings().TraceFormat, kFormatLogMag);
        } else {
            trace.SetTraceFormatText(c.text);
            EXPECT_EQ(trace.Settings().TraceFormat, c.format);
            // Reads back the keyword from the table, not the text that was given, so a longer text
            // comes back shortened.
            EXPECT_EQ(trace.GetTraceFormatText(), FormatTexts[static_cast<size_t>(c.format)].Keyword);
        }
    }

    // Conversions are matched the same way: "CON" is one letter short of CONJ and is refused, as
    // is "Z", which begins with no keyword.
    const struct {
        const char* text;
        int type; // -1: refused with 217
    } conversions[] = {{"imp", 0}, {"ADMITTANCE", 1}, {"Inv", 2}, {"conjugate", 3}, {"CON", -1}, {"Z", -1}};
    for (const auto& c : conversions) {
        SCOPED_TRACE(c.text);
        if (c.type < 0) {
            try {
                trace.SetConversionTypeText(c.text);
                ADD_FAILURE() << "accepted";
            } catch (const AbortError& e) {
                EXPECT_EQ(e.code(), 217);
            }
        } else {
            trace.SetConversionTypeText(c.text);
            EXPECT_EQ(trace.Settings().ConversionType, c.type);
        }
    }

    // A format the parameter does not allow is ignored without an error.
    TMeasurement& s21 = channel.Add(kMeasS21);
    s21.SetTraceFormatText("SWR");
    EXPECT_EQ(s21.Settings().TraceFormat, kFormatLogMag);
}

TEST(MeasurementTest, MeasuredParameterTextsAreMatchedExactly)
{
    TraceChannel channel;
    TMeasurement& trace = channel.Add();
    // All cases run on one trace in this order, so a refused text shows the parameter left by the
    // case before: "s11" in small letters and "Abs  A" with two spaces both leave S21. Moving a
    // case changes what its neighbours expect.
    const struct {
        const char* text;
        uint8_t expected;
    } cases[] = {{"S21", kMeasS21}, {"s11", kMeasS21}, {"Abs  A", kMeasS21}, {"Abs R", kMeasAbsR}, {"Power", kMeasPower},
        {"POWER", kMeasPower}, {"Abs B", kMeasAbsB}, {"S11", kMeasS11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        trace.SetMeasModeText(c.text);
        EXPECT_EQ(trace.Settings().MeasMode, c.expected);
    }
    EXPECT_EQ(trace.GetMeasModeText(), "S11");
}

TEST(MeasurementTest, ConversionAndResponseTexts)
{
    TraceChannel channel;
    TMeasurement& s11 = channel.Add(kMeasS11, kFormatLinMag);
    TMeasurement& s21 = channel.Add(kMeasS21, kFormatLinMag);
    TMeasurement& absA = channel.Add(kMeasAbsA, kFormatLinMag);
    // Empty while conversion is off; later the names depend on the parameter for the first two
    // types only, Zr and Yr for reflection against Zt and Yt for transmission.
    EXPECT_EQ(s11.GetConversionName(), "");
    const char* reflection[] = {"Zr", "Yr", "1/S", "Conj"};
    const char* transmission[] = {"Zt", "Yt", "1/S", "Conj"};
    const char* keywords[] = {"IMP", "ADM", "INV", "CONJ"};
    for (TMeasurement* t : {&s11, &s21, &absA})
        t->SetConversionOn(true);
    for (int type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        for (TMeasurement* t : {&s11, &s21, &absA})
            t->SetConversionType(type);
        EXPECT_EQ(s11.GetConversionName(), reflection[type]);
        EXPECT_EQ(s21.GetConversionName(), transmission[type]);
        EXPECT_EQ(absA.GetConversionName(), "");
        EXPECT_EQ(s21.GetConversionTypeText(), keywords[type]);
        EXPECT_EQ(absA.GetConversionTypeText(), "");
    }

    // A lowpass step stays a step under "LPAS"; "IMP" leaves bandpass alone.
    const struct {
        int from;
        bool stimulus; // the text goes to SetResponseStimulusText
        const char* text;
        int expected;
    } responses[] = {{0, false, "LPASS", 1}, {2, false, "lpas", 2}, {1, false, "BPAS", 0}, {0, true, "IMPULSE", 0},
        {0, true, "step", 2}, {2, true, "IMP", 1}, {1, false, "XYZ", 1}, {1, true, "XYZ", 1}};
    for (const auto& c : responses) {
        SCOPED_TRACE(c.text);
        s11.SetResponseType(c.from);
        if (c.stimulus)
            s11.SetResponseStimulusText(c.text);
        else
            s11.SetResponseTypeText(c.text);
        EXPECT_EQ(s11.Settings().ResponseType, c.expected);
    }
    EXPECT_EQ(s11.GetResponseTypeText(), "LPAS");
    EXPECT_EQ(s11.GetResponseStimulusText(), "IMP");
}

TEST(MeasurementTest, FormatNamesFollowTheInterfaceLanguage)
{
    TraceChannel channel;
    TMeasurement& trace = channel.Add(kMeasS11, kFormatSmithRX);
    EXPECT_EQ(trace.GetTraceFormatName(), "Smith (R+jX)");
    // The name is looked up when asked for, so the language switch shows at once on a trace
    // created before it.
    test::ScopedLanguage russian(false);
    EXPECT_EQ(trace.GetTraceFormatName(), "Вольп (R+jX)");
}

TEST(MeasurementTest, PickListsWalkTheirOwnOrder)
{
    TraceChannel channel;
    TMeasurement& s21 = channel.Add(kMeasS21);
    // SWR is not allowed for S21, so the second allowed format is Phase.
    s21.SelectFormatItem(1);
    EXPECT_EQ(s21.Settings().TraceFormat, kFormatPhase);
    // Items count from 0 over the formats allowed just then: without SWR the seven of S21 are
    // items 0 to 6, REAL is item 5, and item 7 is ignored.
    s21.SelectFormatItem(5); // MLOG PHAS UPH GDEL MLIN REAL
    EXPECT_EQ(s21.Settings().TraceFormat, kFormatReal);
    s21.SelectFormatItem(7); // past the last allowed format
    EXPECT_EQ(s21.Settings().TraceFormat, kFormatReal);

    TMeasurement& s11 = channel.Add();
    s11.SelectFormatItem(8);
    EXPECT_EQ(s11.Settings().TraceFormat, kFormatSmithLin);
    s11.SelectMeasModeItem(4);
    EXPECT_EQ(s11.Settings().MeasMode, kMeasAbsR);
    // A position is not a parameter code: item 5 picks Power, although code 5 names no parameter.
    // Item 6 lies past the end and changes nothing.
    s11.SelectMeasModeItem(5);
    EXPECT_EQ(s11.Settings().MeasMode, kMeasPower);
    s11.SelectMeasModeItem(6);
    EXPECT_EQ(s11.Settings().MeasMode, kMeasPower);
}

TEST(MeasurementTest, EditorStepsStayWithinTheFormatsScale)
{
    TraceChannel channel;
    TMeasurement& trace = channel.Add(kMeasS11, kFormatSwr);
    // For 10 the step is 1 and for 1.5 it is 0.1, a tenth of the decade the value lies in. The
    // result is then held within the format's limits, which for SWR allow a reference of 1 to 1001
    // and, over ten divisions, at most 100 a division.
    const struct {
        bool scale;
        double value;
        int n;
        double expected;
    } cases[] = {
        {true, 10.0, 1, 11.0},     // one step of the decade below
        {true, 99.0, 1, 100.0},    // (1001 - 1) / 10 divisions
        {true, 100.0, 1, 100.0},   //
        {true, 0.005, -1, 0.001},  // never below 0.001
        {false, 1.5, -1, 1.4},     //
        {false, 1.0, -1, 1.0},     // SWR cannot go below 1
        {false, 1000.0, 1, 1001.0}, // nor above 1001
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        double v = c.value;
        if (c.scale)
            trace.ScaleDivIncrement(v, c.n);
        else
            trace.RefValueIncrement(v, c.n);
        EXPECT_NEAR(v, c.expected, 1e-12);
    }
}

// ---- State keys ----------------------------------------------------------------

TEST(MeasurementStateTest, KeysAreWrittenInTheirOrderAndReadBack)
{
    TraceChannel channel;
    TMeasurement& trace = channel.Add(kMeasS21, kFormatGroupDelay);
    // Values away from the defaults, so that reading them back proves they came from the stored
    // keys and not from a new trace.
    trace.SetConversionOn(true);
    trace.SetConversionType(kConvAdmittance);
    trace.SetPhaseOffset(12.5);
    trace.SetElectricalDelay(3.25e-9);
    trace.SetSmoothing(true);
    trace.SetSmoAperture(2.5);
    trace.SetResponseType(2);
    // The three scale setters act on the format in use, here Group Delay, which is why Log Mag
    // still has 10 a division after loading.
    trace.SetScaleDiv(7.5);
    trace.SetRefValue(125.0);
    trace.SetRefPosition(3);

    TFastIni ini;
    trace.SaveToIni(ini, "RangeView0Measurement0");
    std::vector<std::string> keys;
    ini.ReadSection("RangeView0Measurement0", keys);
    // The order is part of what is checked: 20 fixed keys, then three for each of the 16 formats,
    // then 12 more from FakeMarkers to FakeRippleTable, 80 in all.
    std::vector<std::string> expected = {"Offset", "TraceFormat", "ConversionOn", "ConversionType", "MeasMode", "Port",
        "EnableGating", "GatingStart", "GatingStop", "GatingType", "GatingShape", "EnableTransform", "TransformStart",
        "TransformStop", "ResponseType", "Beta", "PhaseOffset", "ElectricalDelay", "SmoAperture", "Smoothing"};
    for (int i = 0; i < 16; ++i)
        for (const char* word : {"RefPosition", "ScaleDiv", "RefValue"})
            expected.push_back(word + std::to_string(i));
    for (const char* key : {"FakeMarkers", "TraceCount", "ActiveMemory", "DataMath", "LimitTest", "ShowLimit", "ShowFailSign",
             "FakeLimitTable", "RippleTest", "ShowRippleLimit", "ShowRippleFailSign", "FakeRippleTable"})
        expected.push_back(key);
    EXPECT_EQ(keys, expected);

    TraceChannel other;
    TMeasurement& loaded = other.Add();
    other.view.changes.clear();
    const int repaints = other.view.repaints;
    other.parts.log.clear();
    loaded.LoadFromIni(ini, "RangeView0Measurement0");
    const TTraceSettings& a = trace.Settings();
    const TTraceSettings& b = loaded.Settings();
    EXPECT_EQ(b.MeasMode, kMeasS21);
    EXPECT_EQ(b.TraceFormat, kFormatGroupDelay);
    EXPECT_TRUE(b.ConversionOn);
    EXPECT_EQ(b.ConversionType, kConvAdmittance);
    EXPECT_EQ(b.PhaseOffset, a.PhaseOffset);
    EXPECT_EQ(b.ElectricalDelay, a.ElectricalDelay);
    EXPECT_TRUE(b.Smoothing);
    EXPECT_EQ(b.SmoAperture, 2.5);
    EXPECT_EQ(b.ResponseType, 2);
    EXPECT_EQ(b.Beta, 6.0);
    EXPECT_EQ(loaded.Port(), 1);
    EXPECT_EQ(loaded.GetScaleDiv(), 7.5);
    EXPECT_EQ(loaded.GetRefValue(), 125.0);
    EXPECT_EQ(loaded.GetRefPosition(), 3);
    EXPECT_EQ(loaded.Formats().GetFormat(kFormatLogMag)->ScaleDiv, 10.0);
    // Loading stores: no recomputation, no event; the parts read their keys.
    EXPECT_TRUE(other.view.changes.empty());
    EXPECT_EQ(other.view.repaints, repaints);
    EXPECT_EQ(other.parts.log,
        (std::vector<std::string>{"markers.read", "limit.read", "ripple.read"}));
}

TEST(MeasurementStateTest, MissingKeysAndFaultyValuesLoadAsDefaults)
{
    TraceChannel channel;
    TMeasurement& trace = channel.Add(kMeasS11, kFormatSwr);
    TFastIni ini;
    // Four values lie outside their range: format 16 is one past the last and becomes Log Mag,
    // shape 7 becomes 1, aperture 500 is cut to 20, and a scale of 0 is raised to 0.001. Keys
    // ending in 4 belong to SWR.
    ini.SetText("[T]\nTraceFormat=16\nGatingShape=7\nSmoAperture=500\nScaleDiv4=0\nRefValue4=-3\n");
    trace.LoadFromIni(ini, "T");
    const TTraceSettings& s = trace.Settings();
    EXPECT_EQ(s.TraceFormat, kFormatLogMag);
    EXPECT_EQ(s.MeasMode, kMeasS11);
    EXPECT_EQ(trace.Port(), 0); // the device's receiver of the parameter
    EXPECT_EQ(s.ConversionType, kConvImpedance);
    EXPECT_EQ(s.GatingType, 0);
    EXPECT_EQ(s.GatingShape, 1);
    EXPECT_EQ(s.ResponseType, 0);
    EXPECT_EQ(s.DataMath, kMathOff);
    EXPECT_EQ(s.SmoAperture, 20.0);
    EXPECT_EQ(s.Beta, 6.0); // no key: the value before loading
    EXPECT_EQ(s.GatingStart, -1e-8);
    // Every format without keys gets 5, 10 and 0, not its own defaults; a
    // zero scale would break the plot; the reference value loads as read.
    const TFormat& gdel = *trace.Formats().GetFormat(kFormatGroupDelay);
    // Group Delay normally starts with a reference of 50; after a load without its keys it has 0.
    EXPECT_EQ(gdel.RefPosition, 5);
    EXPECT_EQ(gdel.ScaleDiv, 10.0);
    EXPECT_EQ(gdel.RefValue, 0.0);
    EXPECT_EQ(trace.Formats().GetFormat(kFormatSwr)->ScaleDiv, 0.001);
    EXPECT_EQ(trace.Formats().GetFormat(kFormatSwr)->RefValue, -3.0);
}

TEST(MeasurementStateTest, CodesOutsideTheirTablesLoadAsReadInTheirByteAndReadAsWhatTheyRunAs)
{
    // MeasMode, ConversionType, GatingType, ResponseType and DataMath keep the low byte of the
    // number read: 261 becomes 5, -1 becomes 255, 258 becomes 2 and 300 becomes 44. Port is not
    // narrowed and stays -4.
    const struct {
        const char* keys;
        int measMode, port, conversion, gatingType, response, math;
    } cases[] = {
        // MeasMode 5 keeps the port read.
        {"MeasMode=5\nPort=7\nConversionType=9\nGatingType=2\nResponseType=3\nDataMath=12\n", 5, 7, 9, 2, 3, 12},
        {"MeasMode=5\nPort=1\nConversionType=9\nGatingType=5\nResponseType=7\nDataMath=7\n", 5, 1, 9, 5, 7, 7},
        // Each is kept in a byte, as its field is.
        {"MeasMode=261\nPort=-4\nConversionType=-1\nGatingType=258\nResponseType=-2\nDataMath=300\n", 5, -4, 255,
            2, 254, 44},
        // So does any other code that names no parameter.
        {"MeasMode=99\nPort=1\nConversionType=4\nGatingType=255\nResponseType=3\nDataMath=5\n", 99, 1, 4, 255, 3,
            5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        TraceChannel channel;
        TMeasurement& trace = channel.Add(kMeasS21, kFormatPhase);
        TFastIni ini;
        // Conversion is switched on, so the empty conversion texts checked below come from the
        // codes and not from conversion being off.
        ini.SetText(std::string("[T]\nConversionOn=1\n") + c.keys);
        channel.view.changes.clear();
        trace.LoadFromIni(ini, "T");
        const TTraceSettings& s = trace.Settings();
        EXPECT_EQ(int{s.MeasMode}, c.measMode);
        EXPECT_EQ(trace.Port(), c.port);
        EXPECT_EQ(int{s.ConversionType}, c.conversion);
        EXPECT_EQ(s.GatingType, c.gatingType);
        EXPECT_EQ(s.ResponseType, c.response);
        EXPECT_EQ(int{s.DataMath}, c.math);
        EXPECT_TRUE(channel.view.changes.empty());

        // A parameter or conversion no table names reads as no text; a gate
        // that is no notch gates as bandpass, data math past NORM combines
        // nothing and a transform past the step runs as the step: so they read.
        EXPECT_EQ(trace.GetMeasModeText(), "");
        EXPECT_EQ(trace.GetConversionName(), "");
        EXPECT_EQ(trace.GetConversionTypeText(), "");
        EXPECT_EQ(trace.GetGatingTypeText(), "BPAS");
        EXPECT_EQ(trace.GetDataMathText(), "NORM");
        EXPECT_EQ(trace.GetDataMathName(), "");
        EXPECT_EQ(trace.GetResponseTypeText(), "LPAS");
        EXPECT_EQ(trace.GetResponseStimulusText(), "STEP");
        // An unknown parameter allows no format at all, even with conversion on.
        EXPECT_EQ(AllowedMask(trace), 0u);

        // Stored again as read.
        TFastIni stored;
        trace.SaveToIni(stored, "T");
        // The default of -1 exposes a missing key, since no case expects -1. A narrowed number is
        // stored narrowed: 261 was read, 5 is written.
        EXPECT_EQ(stored.ReadInteger("T", "MeasMode", -1), c.measMode);
        EXPECT_EQ(stored.ReadInteger("T", "Port", -1), c.port);
        EXPECT_EQ(stored.ReadInteger("T", "ConversionType", -1), c.conversion);
        EXPECT_EQ(stored.ReadInteger("T", "GatingType", -1), c.gatingType);
        EXPECT_EQ(stored.ReadInteger("T", "ResponseType", -1), c.response);
        EXPECT_EQ(stored.ReadInteger("T", "DataMath", -1), c.math);
    }
}

} // namespace
} // namespace zl
