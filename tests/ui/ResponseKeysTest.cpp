/*
 * Drives the main window's response and time-domain keys and checks two results: the settings of
 * the active trace or channel, and what the window writes into its recording view. Click passes a
 * sender with a tag, Run passes none, and Get, Set and Step reach the value editors through names
 * built from the key's own. The change events of a trace or channel usually rewrite the captions
 * and key states, so many checks follow a setter directly; Refresh or UpdateResponseButtons is
 * called where a test wants the writing done at that moment. Table rows run in order on one
 * window, so a row often starts from what the row before it left.
 */
#include "acquisition/Device.h"
#include "model/Range.h"
#include "tests/ui/MainFrmFixture.h"
#include "traces/MainWindowServices.h"
#include "traces/Marker.h"
#include "traces/MarkerList.h"
#include "traces/MeasMode.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/MemoryList.h"
#include "traces/RangeView.h"
#include "traces/TraceFormat.h"
#include "traces/TracePartsFactory.h"

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace zl {
namespace {

// Typed into the editors to check that a value that compares with nothing cannot reach a setting.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The started main window with real trace parts: the response and
// time-domain keys through the handler registry, the refresh through the
// channel's change event, written into the recording window.
class ResponseKeysTest : public test::MainFrmFixture {
protected:
    ResponseKeysTest()
    {
        // Both globals are set before Start, so that whatever the start builds can already find
        // the factory and the window.
        TraceParts = &parts;
        MainWindowServices = &frm;
        Start();
    }
    ~ResponseKeysTest() override
    {
        // The window shuts down while the globals still point at live objects; clearing them first
        // would leave the shutdown without its services. They are cleared afterwards because they
        // would otherwise outlast the fixture.
        frm.Shutdown();
        MainWindowServices = nullptr;
        TraceParts = nullptr;
        Device = nullptr;
    }

    TRangeView& Channel() { return *frm.ActiveChannel(); }
    TMeasureList& Traces() { return Channel().Measurements(); }
    // Looked up again at each call, so it follows the active trace. A reference kept from an
    // earlier call goes on naming the trace that was active then.
    TMeasurement& Trace() { return *Traces().GetActiveMeasurement(); }
    TMemoryList& Memories() { return *Trace().Memories(); }

    void Click(const std::string& handler, int tag)
    {
        // The handler reads its choice from the tag; the sender is a local that lives only until
        // the handler returns.
        const TKeySender sender{"", tag};
        frm.KeyHandlers().Click(handler)(&sender);
    }
    // As a menu item runs it: no key.
    void Run(const std::string& handler) { frm.KeyHandlers().Click(handler)(nullptr); }
    double Get(const std::string& key) { return frm.KeyHandlers().GetValue(key + "GetValue")(); }
    void Set(const std::string& key, double value) { frm.KeyHandlers().SetValue(key + "SetValue")(value); }
    double Step(const std::string& key, double value, int n)
    {
        // The increment handler changes its argument in place. Since value is this function's own
        // copy, callers can pass literals and get the stepped number back.
        frm.KeyHandlers().Increment(key + "Increment")(value, n);
        return value;
    }
    // operator[] gives an empty text for a key that was not written and also adds an entry for it,
    // so a test that checks for an empty map must clear it after using Sub. Enabled uses at(),
    // which throws for an unwritten key instead.
    std::string Sub(const std::string& key) { return view.keySubCaptions[key]; }
    bool Enabled(const std::string& key) { return view.keyEnabled.at(key); }
    void Refresh()
    {
        // Cleared first, so that a text left by an earlier refresh cannot satisfy a check made
        // after this one.
        view.keySubCaptions.clear();
        frm.UpdateResponseButtons();
    }

    // Destroyed before the members of the base fixture, the window among them, which is why the
    // destructor body has to shut the window down first.
    ITracePartsFactory parts;
};

TEST_F(ResponseKeysTest, ChoicesFromSubPagesGoBackOthersStay)
{
    // The second trace gives btActiveTraceClick something to switch to; the first is then made
    // active so that the rows start on it.
    Traces().AddMeasurement(kMeasS21, kFormatLogMag);
    Traces().SetActiveMeasurement(0);
    const struct Case {
        const char* handler;
        int tag;
        bool fromKey; // false: a menu item or code runs it without a key
        // A function and not a stored value, because the setting has to be read after the click,
        // from the trace that is active by then.
        std::function<double()> read;
        double expected;
        const char* leaves; // the page that goes back, or none
    } cases[] = {
        {"btMeasModeClick", 1, true, [&] { return Trace().Settings().MeasMode; }, kMeasS21, "bbMeasMode"},
        {"btMeasModeClick", 0, false, [&] { return Trace().Settings().MeasMode; }, kMeasS21, "bbMeasMode"},
        {"btMeasModeClick", 0, true, [&] { return Trace().Settings().MeasMode; }, kMeasS11, "bbMeasMode"},
        // From bbSmith, the format page itself goes back to bbResponse.
        {"btTraceFormatClick", kFormatSmithRX, true, [&] { return Trace().Settings().TraceFormat; }, kFormatSmithRX,
         "bbFormat"},
        {"btTraceFormatClick", kFormatPhase, true, [&] { return Trace().Settings().TraceFormat; }, kFormatPhase,
         "bbFormat"},
        {"btResponseTypeClick", 2, true, [&] { return Trace().Settings().ResponseType; }, 2, "bbResponseType"},
        {"btKaiserWindowClick", 2, true, [&] { return Trace().Settings().Beta; }, 13, "bbKaiserWindow"},
        // Custom keeps Beta.
        {"btKaiserWindowClick", 3, true, [&] { return Trace().Settings().Beta; }, 13, "bbKaiserWindow"},
        {"btGatingTypeClick", 1, true, [&] { return Trace().Settings().GatingType; }, 1, "bbGatingType"},
        {"btShapeEditClick", 3, true, [&] { return Trace().Settings().GatingShape; }, 3, "bbGatingShape"},
        {"btActiveTraceClick", 1, true, [&] { return Traces().ActiveMeasurement(); }, 1, nullptr},
        {"btActiveTraceClick", 5, true, [&] { return Traces().ActiveMeasurement(); }, 1, nullptr},
        {"btMemoryTraceClick", 0, true, [&] { return Memories().ActiveMemory(); }, 0, nullptr},
        {"btDataMathClick", kMathDivide, true, [&] { return Trace().Settings().DataMath; }, kMathOff, nullptr},
        {"TimeDomainUnitClick", 2, true, [&] { return frm.DistanceUnit; }, 2, nullptr},
        {"btTimeDomainOnClick", 0, true, [&] { return Trace().Settings().EnableTransform; }, 1, nullptr},
        {"btGatingOnClick", 0, false, [&] { return Trace().Settings().EnableGating; }, 1, nullptr},
        {"btGatingOnClick", 0, true, [&] { return Trace().Settings().EnableGating; }, 0, nullptr},
    };
    // The order of the rows matters. The keyless btMeasModeClick must leave the S21 of the row
    // before it; Kaiser tag 3 keeps the 13 that tag 2 set; active trace 5 is refused with two
    // traces, so 1 stays. Divide stays off because no memory has been stored, and the two gating
    // rows switch on and then off again.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.handler) + " " + std::to_string(c.tag));
        view.log.clear();
        c.fromKey ? Click(c.handler, c.tag) : Run(c.handler);
        EXPECT_EQ(c.read(), c.expected);
        // The whole log is compared: a choice that leaves its page writes exactly one return, and
        // the others write nothing.
        EXPECT_EQ(view.log, c.leaves ? std::vector<std::string>{std::string("return ") + c.leaves}
                                     : std::vector<std::string>{});
    }
}

TEST_F(ResponseKeysTest, AddTraceAlternatesS11AndS21AndTheListKeepsOneToEight)
{
    // One trace exists at the start, so seven of the nine runs bring the count to eight and the
    // last two change nothing.
    for (int i = 0; i < 9; ++i)
        Run("btAddTraceClick");
    ASSERT_EQ(Traces().MeasurementCount(), 8);
    for (int i = 0; i < 8; ++i) {
        const TMeasurement& trace = *Traces().GetMeasurement(i);
        // The first trace is the channel's own S11; each added one follows the count before it.
        EXPECT_EQ(trace.Settings().MeasMode, i % 2 == 0 ? kMeasS11 : kMeasS21) << i;
        EXPECT_EQ(trace.Settings().TraceFormat, kFormatLogMag) << i;
    }
    EXPECT_EQ(Traces().ActiveMeasurement(), 7);
    EXPECT_TRUE(Enabled("btActiveTrace8"));

    // Seven of these runs remove a trace; the eighth finds one left and keeps it.
    for (int i = 0; i < 8; ++i)
        Run("btDeleteTraceClick");
    EXPECT_EQ(Traces().MeasurementCount(), 1);
    Run("btAddTraceClick");
    Run("btAddTraceClick");
    // The parameter comes from the current count, not from how many traces were ever added: a
    // count of one gives S21 again, and a count of two gives S11.
    EXPECT_EQ(Traces().GetMeasurement(1)->Settings().MeasMode, kMeasS21);
    EXPECT_EQ(Traces().GetMeasurement(2)->Settings().MeasMode, kMeasS11);
    // With three traces the keys 4 to 8 are disabled; the active one is checked.
    EXPECT_EQ(view.checkedTags["bbActiveTrace"], 2);
    // Key names count from 1 while the checked tag counts from 0, so tag 2 above belongs to
    // btActiveTrace3.
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(Enabled("btActiveTrace" + std::to_string(i)), i <= 3) << i;
}

TEST_F(ResponseKeysTest, DataMathNeedsACompatibleMemory)
{
    const char* mathKeys[] = {"btDataDivMem", "btDataMulMem", "btDataSubMem", "btDataAddMem", "btTraceMath"};
    // Checks the four math keys, the page key and the menu item together, since they have to open
    // and close as one.
    auto mathEnabled = [&](bool on) {
        for (const char* key : mathKeys)
            EXPECT_EQ(Enabled(key), on) << key;
        EXPECT_EQ(view.menuEnabled.at("miDataMath"), on);
        // The way back to no math is never closed.
        EXPECT_FALSE(view.keyEnabled.contains("btMathOFF"));
    };
    // With no memory stored the click is refused, and the setting and the checked key both stay at
    // off.
    Click("btDataMathClick", kMathSubtract);
    EXPECT_EQ(Trace().Settings().DataMath, kMathOff);
    mathEnabled(false);
    EXPECT_EQ(view.checkedTags["bbTraceMath"], kMathOff);

    // Each run stores a further memory and makes the newest active, so two runs leave slot 1
    // checked and the first two slot keys enabled.
    Run("btMemorizeDataClick");
    Run("btMemorizeDataClick");
    mathEnabled(true);
    EXPECT_EQ(view.checkedTags["bbMemorySlot"], 1);
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(Enabled("btMemoryTrace" + std::to_string(i)), i <= 2) << i;
    Click("btDataMathClick", kMathSubtract);
    EXPECT_EQ(Trace().Settings().DataMath, kMathSubtract);
    EXPECT_EQ(view.checkedTags["bbTraceMath"], kMathSubtract);

    Click("btMemoryTraceClick", 0);
    EXPECT_EQ(Memories().ActiveMemory(), 0);
    Run("btRemoveDataClick");
    EXPECT_EQ(Memories().MemoryCount(), 1);
    // Subtract is still the chosen math here. Removing the last memory must switch it off as well,
    // or the trace would go on calculating with data that is gone.
    Run("btRemoveAllDataClick");
    EXPECT_EQ(Memories().MemoryCount(), 0);
    EXPECT_EQ(Trace().Settings().DataMath, kMathOff);
    EXPECT_EQ(view.checkedTags["bbTraceMath"], kMathOff);
    mathEnabled(false);
}

TEST_F(ResponseKeysTest, TypedScaleValuesAreTruncatedClampedOrRefused)
{
    const struct Case {
        const char* key;
        double typed;
        double kept;
    } cases[] = {
        {"btRefPosition", 3.9, 3},
        {"btRefPosition", -2, 0}, // the trace limits it
        {"btRefPosition", 1e300, 10},
        {"btRefPosition", kNaN, 10},
        {"btDivisions", 7.5, 6}, // 7, then even
        {"btDivisions", 1e12, 20},
        {"btDivisions", kNaN, 20},
        {"btScaleDiv", 2.5, 2.5},
        {"btScaleDiv", 0, 0.001},
        {"btScaleDiv", INFINITY, 0.001},
        {"btRefValue", -42.25, -42.25},
        {"btRefValue", kNaN, -42.25},
    };
    // Rows for one key build on each other: a NaN row expects the value kept by the row before it,
    // such as 10 for btRefPosition. 1e300 and 1e12 do not fit an int, and converting them directly
    // would be undefined in C++, so the limits 10 and 20 are expected instead. Infinity for
    // btScaleDiv leaves the 0.001 that typing 0 had given.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.typed));
        Set(c.key, c.typed);
        EXPECT_DOUBLE_EQ(Get(c.key), c.kept);
    }
    // Automatic scaling runs on the points of the freshly started window; the check asks only that
    // the reference stays a finite number.
    Click("btAutoScaleClick", 0);
    Click("btAutoRefClick", 0);
    EXPECT_TRUE(std::isfinite(Trace().GetRefValue()));
}

TEST_F(ResponseKeysTest, TheRefreshWritesTheActiveTraceInEitherLanguage)
{
    TMeasurement& trace = Trace();
    trace.SetTraceFormat(kFormatPhase);
    trace.SetScaleDiv(45);
    trace.SetRefValue(-90.5);
    trace.SetRefPosition(3);
    Channel().SetDivisions(12);
    trace.SetElectricalDelay(1.5e-9);
    trace.SetPhaseOffset(12.3456);
    trace.SetSmoAperture(2.5);
    trace.SetSmoothing(true);
    // Centre and span are derived from start and stop: -100 and 50 ns give -25 and 150 ns. The
    // gate from -2 to 3 ns gives a span of 5 ns and a centre of 0.5 ns, which is shown in the
    // smaller unit as 500 ps.
    trace.SetTransformStart(-100e-9);
    trace.SetTransformStop(50e-9);
    trace.SetGatingStart(-2e-9);
    trace.SetGatingStop(3e-9);
    // The electrical length depends on this factor: 1.5e-9 s times 299792458 m/s times 0.66 is
    // 0.29679453 m, shown as 29.679453 cm.
    frm.SetVelocityFactor(0.66);

    // The loop checks just the keys listed for a language. The Russian list is shorter, and it
    // covers the translated units and the word for off. Numbers keep the decimal point in both
    // languages.
    const struct Language {
        bool english;
        std::map<std::string, std::string> texts;
    } languages[] = {
        {true,
         {{"btScaleDiv", "45 °/Div"},
          {"btRefValue", "-90.5 °"},
          {"btRefPosition", "3"},
          {"btDivisions", "12"},
          {"btElectricalDelay", "1.5 ns"},
          {"btElectricalLength", "29.679453 cm"},
          {"btVelocityFactor", "0.66"},
          {"btVelocityFactor2", "0.66"},
          {"btPhaseOffset", "12.346 °"},
          {"btSmoAperture", "2.5 %"},
          {"btTimeDomainOn", "OFF"},
          {"btTime", "OFF"},
          {"btKaiserBeta", "6"},
          {"btTDStart", "-100 ns"},
          {"btTDStop", "50 ns"},
          {"btTDCenter", "-25 ns"},
          {"btTDSpan", "150 ns"},
          {"btGatingStart", "-2 ns"},
          {"btGatingCenter", "500 ps"},
          {"btGatingSpan", "5 ns"},
          {"btConversionOn", "OFF"}}},
        {false,
         {{"btScaleDiv", "45 °/дел"},
          {"btElectricalDelay", "1.5 нс"},
          {"btElectricalLength", "29.679453 см"},
          {"btVelocityFactor", "0.66"},
          {"btTimeDomainOn", "Откл."},
          {"btGating", "Откл."},
          {"btTDStart", "-100 нс"},
          {"btGatingCenter", "500 пс"},
          {"btConversion", "Откл."}}},
    };
    for (const Language& l : languages) {
        SCOPED_TRACE(l.english ? "English" : "Russian");
        lang.UseEnglish = l.english;
        Refresh();
        for (const auto& [key, text] : l.texts)
            EXPECT_EQ(Sub(key), text) << key;
    }
    EXPECT_EQ(view.checkedTags["bbFormat"], kFormatPhase);
    EXPECT_EQ(view.checkedTags["bbMeasMode"], kMeasS11);
    EXPECT_TRUE(view.keyChecked["btSmoothing"]);
    // Window, gating shape, unit and conversion function are not set in this test, so these checks
    // pin the values a started trace has. Window 1 agrees with the Beta of 6 shown above.
    EXPECT_EQ(view.checkedTags["bbKaiserWindow"], 1);
    EXPECT_EQ(view.checkedTags["bbGatingShape"], 1);
    EXPECT_EQ(view.checkedTags["bbTimeDomainUnit"], 0);
    EXPECT_EQ(view.checkedTags["bbConvFunction"], kConvImpedance);
    EXPECT_FALSE(view.menuChecked["miTimeDomain"]);
    EXPECT_FALSE(view.keyChecked["btMeasCaption"]);
    EXPECT_FALSE(view.keyEnabled["btMarkerHorzAlign"]);

    // A Smith format is checked on its own page; the parameter decides what is allowed.
    trace.SetTraceFormat(kFormatSmithGB);
    // No refresh is called here: the format change itself has to bring the view up to date.
    EXPECT_EQ(view.checkedTags["bbSmith"], kFormatSmithGB);
    // Choosing this parameter closes the Smith and polar keys, even though the trace had a Smith
    // format until now, and leaves the logarithmic one open.
    Click("btMeasModeClick", kMeasAbsR);
    EXPECT_EQ(view.checkedTags["bbMeasMode"], kMeasAbsR);
    EXPECT_TRUE(Enabled("btLogMag"));
    EXPECT_FALSE(Enabled("btSmithGjB"));
    EXPECT_FALSE(Enabled("btPloarCpx"));
}

TEST_F(ResponseKeysTest, ChannelKeysFollowCouplingConversionAndSmoothing)
{
    // From here on the test calls no refresh, so every check below depends on the setters' own
    // change events reaching the keys.
    Traces().SetMarkerCouple(true);
    Channel().SetMarkerAlign(kMarkerAlignHor);
    Trace().SetConversionType(kConvAdmittance);
    Trace().SetConversionOn(true);
    Trace().SetSmoAperture(12.3456789);
    EXPECT_TRUE(view.keyChecked["btMarkerCouple"]);
    EXPECT_TRUE(Enabled("btMarkerHorzAlign"));
    EXPECT_EQ(view.checkedTags["bbMarkerAlign"], kMarkerAlignHor);
    EXPECT_TRUE(view.keyChecked["btActiveOnly"]); // the channel's default
    EXPECT_EQ(view.checkedTags["bbConvFunction"], kConvAdmittance);
    EXPECT_EQ(Sub("btConversionOn"), "ON");
    EXPECT_EQ(Sub("btConversion"), "ON");
    EXPECT_TRUE(view.menuChecked["miConversion"]);
    EXPECT_EQ(Sub("btSmoAperture"), "12.3457 %");

    // Uncoupling also takes the alignment from HOR to NONE.
    Traces().SetMarkerCouple(false);
    EXPECT_FALSE(view.keyChecked["btMarkerCouple"]);
    EXPECT_FALSE(Enabled("btMarkerHorzAlign"));
    EXPECT_EQ(view.checkedTags["bbMarkerAlign"], kMarkerAlignNone);
}

TEST_F(ResponseKeysTest, KaiserWindowKeyFollowsBetaWithinOneStep)
{
    const struct Case {
        double beta;
        int window;
        const char* text;
    } cases[] = {
        {6.0004, 1, "6"},      {6.001, 1, "6.001"}, {5.999, 1, "5.999"}, {6.002, 3, "6.002"},
        {6.01, 3, "6.01"},     {0.001, 0, "0.001"}, {12.999, 2, "12.999"}, {20, 2, "13"},
        {-1, 0, "0"},          {kNaN, 0, "0"},
    };
    // Windows 0, 1 and 2 stand for Beta 0, 6 and 13, and 3 for anything else. A difference of up
    // to 0.001 still counts as the preset: 6.001 checks window 1, while 6.002 checks 3. Beta is
    // limited to 0 to 13, so 20 becomes 13 and -1 becomes 0. The text has at most three decimals,
    // so 6.0004 reads 6.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beta);
        Set("btKaiserBeta", c.beta);
        EXPECT_EQ(view.checkedTags["bbKaiserWindow"], c.window);
        EXPECT_EQ(Sub("btKaiserBeta"), c.text);
    }
    // Stepping from Normal by the editor's own step lands on Normal still.
    Set("btKaiserBeta", 6);
    // The sum is rounded in binary, so its distance from 6 need not be exactly 0.001; the
    // comparison has to allow for that.
    Set("btKaiserBeta", Get("btKaiserBeta") + 0.001);
    EXPECT_EQ(view.checkedTags["bbKaiserWindow"], 1);
}

TEST_F(ResponseKeysTest, VelocityFactorStaysInItsRangeAndChangesOnlyWhenItDiffers)
{
    const struct Case {
        double value;
        int n;
        double expected;
    } steps[] = {{1.0, 1, 1.0}, {0.001, -1, 0.001}, {0.5, 1, 0.51}, {0.66, -1, 0.65}, {0.0012, -1, 0.001}};
    for (const Case& c : steps)
        EXPECT_NEAR(Step("btVelocityFactor", c.value, c.n), c.expected, 1e-12) << c.value << " by " << c.n;

    const struct Typed {
        double value;
        double kept;
    } typed[] = {{0.5, 0.5}, {0, 0.001}, {kNaN, 0.001}, {2, 1.0}, {-INFINITY, 0.001}};
    // Minus infinity follows a row that kept 1.0, yet 0.001 is expected: it is limited like any
    // number that is too small. NaN leaves the value before it.
    for (const Typed& t : typed) {
        Set("btVelocityFactor", t.value);
        EXPECT_EQ(frm.VelocityFactor, t.kept) << t.value;
        EXPECT_EQ(Get("btVelocityFactor"), t.kept);
    }
    EXPECT_EQ(Sub("btVelocityFactor2"), "0.001");

    // The same value again raises nothing, so no key is written.
    view.keySubCaptions.clear();
    frm.SetVelocityFactor(0.001);
    frm.SetDistanceUnit(frm.DistanceUnit);
    EXPECT_TRUE(view.keySubCaptions.empty());
    frm.SetVelocityFactor(0.5);
    EXPECT_EQ(Sub("btVelocityFactor"), "0.5");
}

TEST_F(ResponseKeysTest, TimeDomainValuesFollowTheDistanceUnit)
{
    TMeasurement& trace = Trace();
    trace.SetTransformStart(10e-9);
    frm.SetVelocityFactor(0.5);
    Click("TimeDomainUnitClick", 1);
    // 10 ns times 299792458 m/s times the factor 0.5 is 1.49896229 m. The editor works with the
    // full value, while the caption is rounded to six decimals.
    EXPECT_NEAR(Get("btTDStart"), 1.49896229, 1e-12);
    EXPECT_EQ(Sub("btTDStart"), "1.498962 m");
    EXPECT_EQ(view.checkedTags["bbTimeDomainUnit"], 1);

    // Typed in feet, stored in seconds.
    Click("TimeDomainUnitClick", 2);
    // The way back: -49.17855 ft times 0.3048 is -14.98962 m, and dividing by half the speed of
    // light gives -100 ns.
    Set("btTDStart", -49.1785528215223);
    EXPECT_NEAR(trace.Settings().TransformStart, -100e-9, 1e-18);
    EXPECT_EQ(Sub("btTDStart"), "-49.178553 ft");
    // The size of a step follows the size of the value: 1.5 moves by 0.1, but 250 moves by 10.
    EXPECT_NEAR(Step("btTDStart", 1.5, 1), 1.6, 1e-12);
    EXPECT_NEAR(Step("btGatingSpan", 250, -1), 240, 1e-12);

    // A unit outside the table (only a file can hold one) shows times in
    // ns, as the plot and every other reader of the unit do.
    frm.SetDistanceUnit(0);
    // Copied out before the unit changes, because the next refresh overwrites the caption in the
    // map.
    const std::string nanoseconds = Sub("btGatingStop");
    frm.SetDistanceUnit(3);
    EXPECT_EQ(view.keySubCaptions["btTDStart"], "-100 ns");
    EXPECT_EQ(view.keySubCaptions["btGatingStop"], nanoseconds);
    EXPECT_EQ(view.checkedTags["bbTimeDomainUnit"], 0);
}

// A marker on a time axis stays at its place on the plot when the unit of
// that axis changes: its stimulus is read again in the new unit.
TEST_F(ResponseKeysTest, MarkersKeepTheirPlaceWhenTheDistanceUnitChanges)
{
    TMeasurement& trace = Trace();
    trace.SetEnableTransform(true);
    // Without a time axis the unit would not touch the marker, and the checks below would prove
    // nothing.
    ASSERT_TRUE(trace.ShowsTimeAxis());
    TMarkerList& markers = *trace.Markers();
    ASSERT_TRUE(markers.AddMarker());
    TMarker& marker = *markers.GetMarker(0);
    marker.SetRelativeX(0.25);
    const double inSeconds = marker.Argument;

    frm.SetVelocityFactor(0.5);
    Click("TimeDomainUnitClick", 1);
    EXPECT_DOUBLE_EQ(marker.RelativeX, 0.25);
    EXPECT_DOUBLE_EQ(marker.Argument, trace.RelativeToStimulus(0.25));
    // Makes sure that the argument really was converted; an unchanged number would mean that the
    // marker had moved on the plot.
    EXPECT_NE(marker.Argument, inSeconds);

    Click("TimeDomainUnitClick", 0);
    // The velocity factor is still 0.5 here, but a time does not depend on it, so the first
    // argument returns. The tolerance is relative, with the absolute value in case the argument is
    // negative, because the conversions round.
    EXPECT_NEAR(marker.Argument, inSeconds, 1e-12 * std::abs(inSeconds));
}

TEST_F(ResponseKeysTest, SwitchesAreRefusedWhereTheSweepCannotCarryThem)
{
    // The same two handlers run under both sweep types, so the refusal comes from the sweep: under
    // the linear one the transform switches on.
    Channel().Range().SetSweepType(kSweepLog);
    Run("btTimeDomainOnClick");
    Run("btGatingOnClick");
    EXPECT_FALSE(Trace().Settings().EnableTransform);
    EXPECT_FALSE(Trace().Settings().EnableGating);
    EXPECT_EQ(Sub("btTime"), "OFF");
    EXPECT_FALSE(view.menuChecked["miGating"]);

    Channel().Range().SetSweepType(kSweepLin);
    Run("btTimeDomainOnClick");
    EXPECT_EQ(Sub("btTimeDomainOn"), "ON");
    EXPECT_EQ(Sub("btTime"), "ON");
    EXPECT_TRUE(view.menuChecked["miTimeDomain"]);
    // The width is typed in nanoseconds and shown to the picosecond.
    Set("btImpulseWidth", 1.2345678);
    // The width read back may differ a little from the typed one, so the caption is compared below
    // with what the editor returns, not with 1.2345678.
    EXPECT_NEAR(Get("btImpulseWidth"), 1.2345678, 0.01);
    const std::string width = Sub("btImpulseWidth");
    // stod stops at the space, so the unit is left out. Rounding to thousandths of a nanosecond
    // gives the picosecond, and dividing the whole number by 1000 yields the same double as
    // parsing the text.
    const double shown = std::stod(width);
    EXPECT_TRUE(width.ends_with(" ns")) << width;
    EXPECT_EQ(shown, std::round(Get("btImpulseWidth") * 1000) / 1000) << width;
}

TEST_F(ResponseKeysTest, LowPassKeyIsOffOnTheHarmonicGrid)
{
    TRange& range = Channel().Range();
    const struct Case {
        double start, stop;
        int points;
        bool enabled;
    } cases[] = {{0.3, 60.3, 201, false}, {0.3, 60.0, 201, true}, {1.0, 101.0, 101, false}, {1.0, 101.0, 100, true}};
    // The grid is harmonic when the start equals the step. From 0.3 to 60.3 in 201 points the step
    // is 60 / 200 = 0.3, so the key is off; ending at 60.0 makes it 0.2985, and the key is on.
    // From 1 to 101 the step is 1 with 101 points, but 100 / 99 with 100.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stop) + " with " + std::to_string(c.points));
        range.SetPoints(c.points);
        range.SetStartFrequency(c.start);
        range.SetStopFrequency(c.stop);
        frm.UpdateResponseButtons();
        EXPECT_EQ(Enabled("btFreqLowPass"), c.enabled);
    }
    // The last row left the range off the grid with the key enabled. The click moves the range
    // onto the grid, so the key has nothing more to do and goes off.
    Click("btFreqLowPassClick", 0);
    frm.UpdateResponseButtons();
    EXPECT_FALSE(Enabled("btFreqLowPass"));
}

TEST_F(ResponseKeysTest, CalibrationStandardsNeedTheirReceivers)
{
    TDevice device(false);
    device.TransmissionReceiver = 7;
    Device = &device;
    // The key states are written again after Device is set, so that they reflect its receivers.
    frm.UpdateResponseButtons();
    // Open, short and load keys stay enabled with this receiver setting, while the thru keys for
    // both directions and the F variant are closed.
    for (const char* key : {"btRespOpen1", "btRespShortF", "btRespLoad2", "btRespLoadF"})
        EXPECT_TRUE(Enabled(key)) << key;
    for (const char* key : {"btRespThru1", "btRespThru2", "btRespThruF"})
        EXPECT_FALSE(Enabled(key)) << key;
}

} // namespace
} // namespace zl
