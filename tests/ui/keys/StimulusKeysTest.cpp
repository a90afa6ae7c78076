/*
 * Tests the sweep keys on a real range and a fake view, with the fixture itself serving as the key
 * targets. A value or click goes through the registered handler to the active range's setter; the
 * range then raises its change event, which runs the refresh that writes captions, states and
 * checks into the view. Most tests therefore change something and read the view straight away.
 * Setting the active pointer to null stands for having no channel, and the handlers must then
 * neither read nor write the range.
 */
#include "ui/keys/StimulusKeys.h"

#include "display/LangModule.h"
#include "model/Range.h"
#include "tests/model/FixtureNetworks.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/keys/FakeSoftKeyView.h"
#include "ui/keys/KeyHandlers.h"
#include "ui/keys/KeyTargets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zl {
namespace {

// The stimulus family on one range, its change event running the refresh
// as the main window subscribes it.
class StimulusKeysTest : public testing::Test, public IKeyTargets {
protected:
    StimulusKeysTest()
    {
        keys.Register(handlers);
        // Ties the setters to the refresh. Without it the view would keep its old texts unless a
        // test called the refresh itself.
        range->OnChange = [this](TFObject*) { keys.UpdateStimulusButtons(); };
    }

    // Returns a separate pointer instead of the range, so a test can take the channel away while
    // the range stays alive for inspection.
    TRange* ActiveRange() override { return active; }
    TScanner* Scanner() override { return nullptr; }

    // A key's callbacks are registered under its name plus a suffix, so btStart is read through
    // btStartGetValue.
    double Get(const std::string& key) { return handlers.GetValue(key + "GetValue")(); }
    void Set(const std::string& key, double value) { handlers.SetValue(key + "SetValue")(value); }
    // The callback changes the local copy in place; the result is what the key would then hold.
    double Step(const std::string& key, double value, int n)
    {
        handlers.Increment(key + "Increment")(value, n);
        return value;
    }
    void Click(const std::string& handler, int tag)
    {
        const TKeySender sender{"", tag};
        handlers.Click(handler)(&sender);
    }
    // Reads the range directly and not through the active pointer, so it still works once that
    // pointer is null.
    const RangeParam& P() const { return range->Params(); }
    // Indexing the map adds an empty entry for a key that was not written, so a test for an
    // untouched view must look at the map itself.
    std::string Sub(const std::string& key) { return view.subCaptions[key]; }

    test::FreshHome home;
    FOwned<TRange> range = CreateOwned<TRange>(nullptr);
    // Initialised from the range, so it must be declared after it.
    TRange* active = range.get();
    test::FakeSoftKeyView view;
    TKeyHandlers handlers;
    TStimulusKeys keys{*this, view};
};

TEST_F(StimulusKeysTest, StepKeysKeepTheirOwnRulesAndLimits)
{
    // 0.3 MHz steps by 0.01, and 1300 would step by 100 but is held at the upper limit. The
    // largest spans are the limits' differences: 1300 - 0.3 = 1299.7 MHz and 3 - (-55) = 58 dB.
    // Landing on multiples turns 201 + 10 = 211 points into 210 and -10.4 + 1 = -9.4 dBm into -9;
    // a delay of 0.5 + 1 = 1.5 ms becomes 2.
    const struct Case {
        const char* key;
        uint8_t sweepMode;
        double value;
        // Signed number of steps.
        int n;
        double expected;
    } cases[] = {
        // Frequencies step by the value's decade, never below the minimum step.
        {"btStart", kSweepLin, 0.3, 1, 0.31},
        {"btStart", kSweepLin, 0.3, -1, 0.3},
        {"btStop", kSweepLin, 100, 1, 110},
        {"btCenter", kSweepLin, 1300, 1, 1300},
        {"btFixedFreq", kSweepLin, 100, -1, 90},
        {"btSpan", kSweepLin, 0, -1, 0},
        {"btSpan", kSweepLin, 1299, 1, 1299.7},
        // In a power sweep the same keys step powers by 1 dB.
        {"btStart", kSweepPow, -10, 1, -9},
        {"btStop", kSweepPow, 3, 1, 3},
        {"btCenter", kSweepPow, -55, -1, -55},
        {"btSpan", kSweepPow, 58, 1, 58},
        {"btSpan", kSweepPow, 0.5, -1, 0},
        // Whole steps land on a multiple of the step.
        {"btPoints", kSweepLin, 2, -1, 2},
        {"btPoints", kSweepLin, 10001, 1, 10001},
        {"btPoints", kSweepLin, 201, 10, 210},
        {"btPoints", kSweepLin, 201, -10, 190},
        {"btOutputPower", kSweepLin, 2.5, 1, 3},
        {"btOutputPower", kSweepLin, -54.6, -1, -55},
        {"btOutputPower", kSweepLin, -10.4, 1, -9},
        {"btPowerSlope", kSweepLin, 0.1, 1, 0.15},
        {"btPowerSlope", kSweepLin, 1.98, 1, 2},
        {"btPowerSlope", kSweepLin, 0.02, -1, 0},
        // The delay first lands on its 5 us resolution, then on whole milliseconds.
        {"btMeasDelay", kSweepLin, 0.5, 1, 2},
        {"btMeasDelay", kSweepLin, 0.5, -1, 0},
        {"btMeasDelay", kSweepLin, 320, 1, 320},
        // The averaging factor is left to its setter.
        {"btAverFactor", kSweepLin, 999, 1, 1000},
        {"btAverFactor", kSweepLin, 1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value) + " by " + std::to_string(c.n));
        // The mode has to be set before the step, because the same key takes its value as MHz or
        // as dBm depending on it.
        range->SetSweepType(c.sweepMode);
        EXPECT_NEAR(Step(c.key, c.value, c.n), c.expected, 1e-9);
    }
}

TEST_F(StimulusKeysTest, ValueKeysReadAndSetTheActiveRangeInItsUnits)
{
    // Centre and span are not set here: 100 and 200 MHz give a centre of 150 and a span of 100.
    Set("btStart", 100);
    Set("btStop", 200);
    EXPECT_EQ(P().MinFrequency, 100);
    EXPECT_EQ(Get("btCenter"), 150);
    EXPECT_EQ(Get("btSpan"), 100);

    // Typed values reach the setter unclamped; the setter clamps and truncates.
    Set("btPoints", 150.9);
    EXPECT_EQ(P().NPoints, 150);
    // 1e12 is beyond the range of an int, so it has to be saturated on the way to the setter,
    // which then holds it at 10001.
    Set("btPoints", 1e12);
    EXPECT_EQ(P().NPoints, 10001);
    Set("btMeasDelay", 1000);
    EXPECT_EQ(Get("btMeasDelay"), 320);
    Set("btAverFactor", 12.7);
    EXPECT_EQ(P().AverageFactor, 12);

    // A power sweep turns the sweep keys into power keys; the frequencies stay.
    range->SetSweepType(kSweepPow);
    Set("btStart", -20);
    Set("btSpan", 10);
    EXPECT_EQ(P().MinFrequency, 100);
    // Compared with the stored power and not with -20, because the span was set after the start
    // and may have moved it.
    EXPECT_EQ(Get("btStart"), P().MinPower);
    EXPECT_NEAR(Get("btSpan"), 10, 1e-9);
    Set("btFixedFreq", 2000);
    EXPECT_EQ(Get("btFixedFreq"), TRange::GetUpperFrequencyLimit());

    // Without channels the keys read 0 and change nothing.
    active = nullptr;
    EXPECT_EQ(Get("btStart"), 0);
    Set("btPoints", 3);
    EXPECT_EQ(P().NPoints, 10001);
    // Without a range there are no limits to step within, so the value comes back as it was.
    EXPECT_EQ(Step("btStart", 5, 1), 5);
}

TEST_F(StimulusKeysTest, ChoicesSetTheirTagAndLeaveTheirPage)
{
    // The tag is the value to be set: a sweep mode here, a bandwidth in Hz for the next key.
    Click("btSweepModeClick", kSweepLog);
    EXPECT_EQ(P().SweepMode, kSweepLog);
    Click("btIFBWClick", 300);
    EXPECT_EQ(P().CommonIFBW, 300);
    // From the menu or code (no soft key) nothing is set, the page still returns.
    handlers.Click("btSweepModeClick")(nullptr);
    handlers.Click("btIFBWClick")(nullptr);
    EXPECT_EQ(P().SweepMode, kSweepLog);
    EXPECT_EQ(P().CommonIFBW, 300);
    // Four clicks, four returns: the page is left whether or not a choice came with the click.
    EXPECT_EQ(view.log, (std::vector<std::string>{"return bbSweepMode", "return bbIFBW", "return bbSweepMode",
                                                  "return bbIFBW"}));

    // This key toggles: the tag of 0 still switches averaging on, and the second click, without a
    // sender, switches it off.
    Click("btAverEnabledClick", 0);
    EXPECT_TRUE(P().AverageEnabled);
    EXPECT_TRUE(view.checked["btAverEnabled"]);
    handlers.Click("btAverEnabledClick")(nullptr);
    EXPECT_FALSE(P().AverageEnabled);
    EXPECT_FALSE(view.checked["btAverEnabled"]);
}

TEST_F(StimulusKeysTest, TheRefreshWritesTheSweepInUnits)
{
    // The start-up refresh of a new range.
    keys.UpdateStimulusButtons();
    EXPECT_EQ(Sub("btStart"), "300 kHz");
    EXPECT_EQ(Sub("btStop"), "1.3 GHz");
    // (0.3 + 1300) / 2 = 650.15 MHz; the span is 1299.7 MHz, which is shown in GHz because it
    // exceeds 1000.
    EXPECT_EQ(Sub("btCenter"), "650.15 MHz");
    EXPECT_EQ(Sub("btSpan"), "1.2997 GHz");
    EXPECT_EQ(Sub("btPoints"), "201");
    EXPECT_EQ(Sub("btOutputPower"), "-10 dBm");
    EXPECT_EQ(Sub("btPowerSlope"), "0 dB/GHz");
    EXPECT_EQ(Sub("btMeasDelay"), "0 ms");
    EXPECT_EQ(Sub("btFixedFreq"), "650.15 MHz");
    EXPECT_EQ(view.checkedTag["bbSweepMode"], kSweepLin);
    EXPECT_EQ(view.checkedTag["bbIFBW"], 10000);
    // The fixed frequency matters only while the power is swept, so its key is disabled in a
    // linear frequency sweep.
    EXPECT_FALSE(view.enabled["btFixedFreq"]);
    EXPECT_TRUE(view.enabled["btOutputPower"]);

    // The setter rounds to steps of 0.005 ms: 0.503 / 0.005 = 100.6, which becomes 101 steps or
    // 0.505 ms.
    Set("btMeasDelay", 0.503);
    EXPECT_EQ(Sub("btMeasDelay"), "0.505 ms");

    // A power sweep shows powers, the span in dBm too, and only the CW frequency for power.
    Click("btSweepModeClick", kSweepPow);
    EXPECT_EQ(view.checkedTag["bbSweepMode"], kSweepPow);
    // The powers run from -55 to 3 dBm, so the centre is -52 / 2 = -26 and the span 58.
    EXPECT_EQ(Sub("btStart"), "-55 dBm");
    EXPECT_EQ(Sub("btStop"), "3 dBm");
    EXPECT_EQ(Sub("btCenter"), "-26 dBm");
    EXPECT_EQ(Sub("btSpan"), "58 dBm");
    EXPECT_TRUE(view.enabled["btFixedFreq"]);
    // The start and stop keys now set the power, so the fixed level and the slope have nothing
    // left to control.
    EXPECT_FALSE(view.enabled["btOutputPower"]);
    EXPECT_FALSE(view.enabled["btPowerSlope"]);
}

TEST_F(StimulusKeysTest, TheRefreshSpeaksTheInterfaceLanguage)
{
    TLangModule russian;
    russian.UseEnglish = false;
    // The language must be in place before the values are set, because the refresh that writes the
    // texts runs inside each setter call.
    LangModule = &russian;
    Set("btStart", 0.3);
    Set("btMeasDelay", 2);
    LangModule = nullptr;
    EXPECT_EQ(Sub("btStart"), "300 кГц");
    // The refresh rewrites the captions of some keys as well as their value lines.
    EXPECT_EQ(view.captions["btOutputPower"], "Вых. мощность");
    EXPECT_EQ(Sub("btOutputPower"), "-10 дБм");
    EXPECT_EQ(view.captions["btPowerSlope"], "Наклон мощн");
    EXPECT_EQ(Sub("btPowerSlope"), "0 дБ/ГГц");
    EXPECT_EQ(Sub("btMeasDelay"), "2 мс");
    EXPECT_EQ(Sub("btSegmMode"), "Старт / Стоп");
    EXPECT_EQ(Sub("btFOMStatus"), "Откл.");
    EXPECT_EQ(Sub("btPort1ConvZ0"), "50 Ом");
}

TEST_F(StimulusKeysTest, TheRefreshWritesTheSegmentTableKeys)
{
    // No refresh is called here; the change event of the range brings the new text.
    range->SetSegmentCenterPriority(true);
    EXPECT_EQ(Sub("btSegmMode"), "Center / Span");
    EXPECT_FALSE(view.enabled["btSegmDelete"]); // the only segment
    EXPECT_TRUE(view.enabled["btSegmAdd"]);
    range->SetSegmentListPower(true);
    EXPECT_TRUE(view.checked["btListPower"]);
    EXPECT_FALSE(view.checked["btListIFBW"]);

    // Brings the segment down to two points first, which leaves plenty of the total for the one to
    // be inserted.
    range->SetSegmentPoints(0, 2);
    ASSERT_TRUE(range->InsertSegment(0));
    EXPECT_TRUE(view.enabled["btSegmDelete"]);
    // Asks for the whole total although the other segment holds some points. The setter gives only
    // what is left, the sum reaches kMaxPoints exactly, and with no point to spare another segment
    // cannot be added.
    range->SetSegmentPoints(0, kMaxPoints);
    EXPECT_EQ(range->GetSegmentTotalPoints(), kMaxPoints);
    EXPECT_FALSE(view.enabled["btSegmAdd"]);
    range->SetSegmentCenterPriority(false);
    EXPECT_EQ(Sub("btSegmMode"), "Start / Stop");
}

TEST_F(StimulusKeysTest, FrequencyOffsetShutsTheTimeDomainAndFixtureEntries)
{
    const char* entries[] = {"btTime", "btTimeDomainOn", "btGating", "btGatingOn", "btFixtureSim",
                             "btPortZConv", "btPortZConvOn", "btDeEmbedding", "btEmbedding"};
    // Sets round sweep limits for the port frequencies worked out further down.
    Set("btStart", 100);
    Set("btStop", 200);
    // Switching the offset off again must bring the entries back, so both directions are checked
    // on the same range.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        range->SetFOMState(on);
        EXPECT_EQ(Sub("btFOMStatus"), on ? "ON" : "OFF");
        EXPECT_EQ(Sub("btFrequencyOffset"), on ? "ON" : "OFF");
        for (const char* item : {"miTimeDomain", "miGating", "miFixtureSimulator"})
            EXPECT_EQ(view.menuEnabled[item], !on) << item;
        for (const char* key : entries)
            EXPECT_EQ(view.enabled[key], !on) << key;
    }

    // Port 2 working at twice the sweep; ports are shown as 1 and 2.
    range->SetFOMState(true);
    // Port numbers count from 0 in the range, so index 1 is the key set ending in 2.
    range->SetFOMMultiplier(1, 2);
    range->SetFOMAdjPort(1);
    range->SetFOMAdjust(true);
    range->SetFOMAdjValue(1, 0.25);
    EXPECT_EQ(Sub("btFOMMult2"), "2");
    EXPECT_EQ(Sub("btFOMDiv2"), "1");
    EXPECT_EQ(Sub("btFOMOffset2"), "0 Hz");
    EXPECT_EQ(Sub("btFOMStart1"), "100 MHz");
    EXPECT_EQ(Sub("btFOMStart2"), "200 MHz");
    // 200 MHz times 2, divided by 1, plus an offset of 0. The adjustment of 0.25 MHz is on but is
    // not part of the shown limits.
    EXPECT_EQ(Sub("btFOMStop2"), "400 MHz");
    EXPECT_EQ(Sub("btFOMAdjPort"), "2");
    EXPECT_EQ(Sub("btFOMAdjValue"), "250 kHz");
    EXPECT_EQ(Sub("btFOMAdjust"), "ON");
    EXPECT_EQ(Sub("btFOMAdjustON"), "ON");
    EXPECT_EQ(view.checkedTag["bbFOMAdjustPeriod"], 2);
}

TEST_F(StimulusKeysTest, FixtureKeysShowOnlyWhatIsLoaded)
{
    // Any change would do: it triggers the first refresh, without which the view would still be
    // empty.
    range->SetAverageFactor(7);
    EXPECT_EQ(Sub("btAverFactor"), "7");
    for (const char* key : {"btDeembPort1File", "btDeembPort2File", "btEmbPort1File", "btEmbPort2File"})
        EXPECT_EQ(Sub(key), "-") << key;
    // A network that is not loaded cannot be switched on, so its key is disabled and reads OFF.
    for (const char* key : {"btDeembPort1On", "btDeembPort2On", "btEmbPort1On", "btEmbPort2On"}) {
        EXPECT_FALSE(view.enabled[key]) << key;
        EXPECT_EQ(Sub(key), "OFF") << key;
    }
    EXPECT_EQ(Sub("btPortZConv"), "OFF");
    EXPECT_EQ(Sub("btPort1ConvZ0"), "50 Ohm");

    // A recalled set-up names its networks with their folders, or with
    // another system's separators; a name whose file is gone loads nothing
    // and shows as no network, as the bus reads it.
    const std::string probe = home.DataFolder() + "FixtureSim/probe.s2p";
    // Where the backslash is an ordinary character, this whole text is the name of one file in the
    // folder. The key still has to cut it at the last backslash and show match.s2p.
    const std::string match = "C:\\Nets\\match.s2p"; // a bare name in FixtureSim
    // The folder has to exist before the two networks are written into it.
    std::filesystem::create_directories(home.DataFolder() + "FixtureSim");
    test::WriteNetwork(probe, {100.0, 1000.0}, test::Thru());
    test::WriteNetwork(home.DataFolder() + "FixtureSim/" + match, {100.0, 1000.0}, test::Thru());
    RangeParam p;
    TSegments s;
    // Starts from the present parameters, so that applying them changes only the four fields set
    // below.
    range->GetParams(p, s);
    p.DeembFile[1] = probe;
    p.EmbFile[0] = match;
    // This file is never written, so the name is set but nothing can be loaded for it.
    p.EmbFile[1] = home.DataFolder() + "FixtureSim/gone.s2p";
    p.ZConvValue[1] = 75.125;
    range->ApplyParams(true, s, p);
    EXPECT_EQ(Sub("btDeembPort2File"), "probe.s2p");
    EXPECT_EQ(Sub("btEmbPort1File"), "match.s2p");
    EXPECT_EQ(Sub("btEmbPort2File"), "-");
    EXPECT_TRUE(view.enabled["btDeembPort2On"]);
    EXPECT_TRUE(view.enabled["btEmbPort1On"]);
    EXPECT_FALSE(view.enabled["btDeembPort1On"]);
    EXPECT_FALSE(view.enabled["btEmbPort2On"]);
    // The impedance is shown with its three decimals, not rounded to whole ohms.
    EXPECT_EQ(Sub("btPort2ConvZ0"), "75.125 Ohm");
}

TEST_F(StimulusKeysTest, NoChannelNoRefresh)
{
    active = nullptr;
    keys.UpdateStimulusButtons();
    // The maps are checked directly, since reading a key through Sub would add an entry. Both
    // being empty shows that the refresh gave up before writing any value line or state.
    EXPECT_TRUE(view.subCaptions.empty());
    EXPECT_TRUE(view.enabled.empty());
}

} // namespace
} // namespace zl
