/*
 * Checks the frequency-offset keys: typed values, steps, the adjustment settings of the selected
 * port, and what happens while the mode is off. Handlers write to the range, its change event
 * refreshes the stimulus texts, and the tests read both the range and the fake view. The mode has
 * to be switched on with btFOMStatusClick before the other keys take effect, so tests that edit
 * values click it first.
 */
#include "ui/keys/FrequencyOffsetKeys.h"

#include "model/Range.h"
#include "tests/model/FixtureNetworks.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/keys/FakeSoftKeyView.h"
#include "ui/keys/KeyHandlers.h"
#include "ui/keys/KeyTargets.h"
#include "ui/keys/StimulusKeys.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace zl {
namespace {

// The frequency-offset keys on one range whose change event refreshes the
// stimulus texts, as the main window subscribes them.
class FrequencyOffsetKeysTest : public testing::Test, public IKeyTargets {
protected:
    FrequencyOffsetKeysTest()
    {
        // An immediate adjustment leaves the key family through this callback, so the test just
        // counts the calls.
        keys.AdjustNow = [this] { ++adjustments; };
        keys.Register(handlers);
        range->OnChange = [this](TFObject*) { texts.UpdateStimulusButtons(); };
    }

    TRange* ActiveRange() override { return range.get(); }
    TScanner* Scanner() override { return nullptr; }

    double Get(const std::string& key) { return handlers.GetValue(key + "GetValue")(); }
    void Set(const std::string& key, double value) { handlers.SetValue(key + "SetValue")(value); }
    // Takes the full handler name, unlike Get and Set, because one increment handler serves
    // several keys: btFOMMultIncrement steps multipliers and dividers alike. The result is
    // returned, not stored.
    double Step(const std::string& handler, double value, int n)
    {
        handlers.Increment(handler)(value, n);
        return value;
    }
    // A null sender is enough, since the choice lies in the handler's name, as in
    // btFOMAdjPeriod100sClick.
    void Click(const std::string& handler) { handlers.Click(handler)(nullptr); }
    const RangeParam& P() const { return range->Params(); }

    test::FreshHome home;
    FOwned<TRange> range = CreateOwned<TRange>(nullptr);
    test::FakeSoftKeyView view;
    TKeyHandlers handlers;
    TStimulusKeys texts{*this, view};
    TFrequencyOffsetKeys keys{*this, view};
    int adjustments = 0;
};

TEST_F(FrequencyOffsetKeysTest, SecondPortMultipliedShowsItsOwnSweep)
{
    range->SetStartFrequency(100);
    range->SetStopFrequency(200);
    Click("btFOMStatusClick");
    ASSERT_TRUE(P().FOMState);
    Set("btFOMMult2", 2.9); // truncated
    Set("btFOMDiv2", 1);
    Set("btFOMOffset2", 0);
    EXPECT_EQ(P().FOMMultiplier[1], 2);
    EXPECT_EQ(Get("btFOMMult2"), 2.0);
    EXPECT_EQ(view.subCaptions["btFOMMult2"], "2");
    // The second port sweeps the base frequencies times multiplier over divider plus offset: 100 *
    // 2 / 1 + 0 gives 200 MHz and 200 * 2 / 1 + 0 gives 400 MHz. The first port still shows the
    // base start.
    EXPECT_EQ(view.subCaptions["btFOMStart2"], "200 MHz");
    EXPECT_EQ(view.subCaptions["btFOMStop2"], "400 MHz");
    EXPECT_EQ(view.subCaptions["btFOMStart1"], "100 MHz");

    // Offsets are typed in MHz, and the caption picks a smaller unit when it suits: 0.25 is shown
    // as 250 kHz.
    Set("btFOMOffset1", 0.25);
    EXPECT_DOUBLE_EQ(Get("btFOMOffset1"), 0.25);
    EXPECT_EQ(view.subCaptions["btFOMOffset1"], "250 kHz");
}

TEST_F(FrequencyOffsetKeysTest, StepsKeepTheirLimits)
{
    // A fractional multiplier is brought to a whole number first, so 2.5 counts as 3 and steps to
    // 4. Multiplier steps stop at 100 and -100. A huge offset is cut to 1299.7, and an adjustment
    // stops at 0.5 on either side of zero.
    const struct Case {
        const char* handler;
        double value;
        int n;
        double expected;
    } cases[] = {
        {"btFOMMultIncrement", 1, -1, 0}, // the divider's setter raises it to 1
        {"btFOMMultIncrement", 2.5, 1, 4},
        {"btFOMMultIncrement", 100, 1, 100},
        {"btFOMMultIncrement", -100, -10, -100},
        {"btFOMOffsetIncrement", 0, 1, 0.00001},
        {"btFOMOffsetIncrement", 1e9, 1, 1300 - 0.3},
        {"btFOMAdjValueIncrement", 0.45, 1, 0.46},
        {"btFOMAdjValueIncrement", 0.5, 1, 0.5},
        {"btFOMAdjValueIncrement", -0.5, -1, -0.5},
    };
    for (const Case& k : cases)
        EXPECT_NEAR(Step(k.handler, k.value, k.n), k.expected, 1e-12) << k.handler << " " << k.value;

    Click("btFOMStatusClick");
    // Read, step and write in turn: Get gives 1, the step gives 0, and the setter stores 1, so the
    // divider cannot become zero.
    Set("btFOMDiv1", Step("btFOMMultIncrement", Get("btFOMDiv1"), -1));
    EXPECT_EQ(P().FOMDivider[0], 1);
    // Huge and non-finite typed values.
    Set("btFOMMult1", 1e300);
    EXPECT_EQ(P().FOMMultiplier[0], 1000);
    // Limiting cannot give NaN or infinity a meaning, so such input is dropped and the earlier
    // values stay: 1000 and 0.
    Set("btFOMMult1", std::numeric_limits<double>::quiet_NaN());
    Set("btFOMOffset1", std::numeric_limits<double>::infinity());
    EXPECT_EQ(P().FOMMultiplier[0], 1000);
    EXPECT_EQ(P().FOMOffset[0], 0.0);
}

TEST_F(FrequencyOffsetKeysTest, AdjustmentKeysFollowTheSelectedPort)
{
    Click("btFOMStatusClick");
    Click("btFOMAdjustONClick");
    Set("btFOMAdjValue", 0.001);
    EXPECT_DOUBLE_EQ(P().FOMAdjValue[0], 0.001);
    // Toggles between the two ports. The range counts them 0 and 1, the key shows 1 and 2.
    Click("btFOMAdjPortClick");
    EXPECT_EQ(P().FOMAdjPort, 1);
    EXPECT_EQ(view.subCaptions["btFOMAdjPort"], "2");
    // The value belongs to the port: the second one still has 0 after 0.001 went to the first, and
    // switching back below brings 0.001 up again.
    EXPECT_EQ(Get("btFOMAdjValue"), 0.0);
    Set("btFOMAdjValue", -0.002);
    EXPECT_DOUBLE_EQ(P().FOMAdjValue[1], -0.002);
    EXPECT_EQ(view.subCaptions["btFOMAdjValue"], "-2 kHz");
    Click("btFOMAdjPortClick");
    EXPECT_EQ(view.subCaptions["btFOMAdjPort"], "1");
    EXPECT_DOUBLE_EQ(Get("btFOMAdjValue"), 0.001);
    EXPECT_EQ(view.subCaptions["btFOMAdjustON"], "ON");

    Click("btFOMAutoAdjustClick");
    EXPECT_TRUE(P().FOMAutoAdjust);
    Click("btFOMAdjPeriod100sClick");
    // The range stores the period as an index and not in seconds: 0 for the 3 s key, 3 for the 100
    // s key. The same number is the tag checked on the page.
    EXPECT_EQ(P().FOMAdjPeriod, 3);
    EXPECT_EQ(view.checkedTag["bbFOMAdjustPeriod"], 3);
    Click("btFOMAdjPeriod3sClick");
    EXPECT_EQ(P().FOMAdjPeriod, 0);
    EXPECT_EQ(view.checkedTag["bbFOMAdjustPeriod"], 0);

    Click("btFOMAdjImmediateClick");
    EXPECT_EQ(adjustments, 1);
}

TEST_F(FrequencyOffsetKeysTest, ModeOffChangesNothingAndShowsWhatTheRangeKept)
{
    // A copy, not a reference: P() refers to the live parameters, which would compare equal to
    // themselves whatever the keys did.
    const RangeParam before = P();
    Set("btFOMMult1", 3);
    Set("btFOMOffset2", 1);
    Click("btFOMAdjustONClick");
    Click("btFOMAdjPortClick");
    view.checkedTag["bbFOMAdjustPeriod"] = 4; // the radio the user pressed
    Click("btFOMAdjPeriod300sClick");
    EXPECT_EQ(P().FOMMultiplier, before.FOMMultiplier);
    EXPECT_EQ(P().FOMOffset, before.FOMOffset);
    EXPECT_EQ(P().FOMAdjust, before.FOMAdjust);
    EXPECT_EQ(P().FOMAdjPort, before.FOMAdjPort);
    EXPECT_EQ(P().FOMAdjPeriod, before.FOMAdjPeriod);
    // The refused click must still write the kept period to the view, or the page would go on
    // showing the pressed choice, 4.
    EXPECT_EQ(view.checkedTag["bbFOMAdjustPeriod"], before.FOMAdjPeriod);
}

TEST_F(FrequencyOffsetKeysTest, SwitchingOnTurnsTheFixtureOff)
{
    const std::string file = home.DataFolder() + "pad.s2p";
    test::WriteNetwork(file, {0.3, 1300}, test::MatchedPad(3));
    range->LoadDeembeddingFile(0, file);
    range->SetDeembedding(0, true);
    range->SetZConversion(true);
    // The fixture has to be on at this point, or finding it off after the click would prove
    // nothing.
    ASSERT_TRUE(P().DeembEnabled[0]);
    Click("btFOMStatusClick");
    EXPECT_TRUE(P().FOMState);
    EXPECT_FALSE(P().DeembEnabled[0]);
    EXPECT_FALSE(P().ZConvEnabled);
    EXPECT_EQ(view.subCaptions["btFOMStatus"], "ON");
    // The two exclude each other: the de-embedding key is disabled while the offset mode is on and
    // enabled again once it is off.
    EXPECT_FALSE(view.enabled["btDeEmbedding"]);
    Click("btFOMStatusClick");
    EXPECT_EQ(view.subCaptions["btFOMStatus"], "OFF");
    EXPECT_TRUE(view.enabled["btDeEmbedding"]);
}

} // namespace
} // namespace zl
