/*
 * Checks the synthesizer's settings and what follows from them: reference and intermediate
 * frequency, control words, the plans of the signal and heterodyne channels, validation, the ini
 * section and the preset. The fixture builds the startup tables, publishes tables, sweep and
 * synthesizer through their globals and then lets UpdateChannels ready the channels, without which
 * no plan succeeds. The recorded sweep calls and the change counter show whether a setting led to
 * a replan or was only announced. The last two tests look at planning before the tables are there.
 */
#include "acquisition/SweepControl.h"
#include "acquisition/SynthesizerZL2650.h"
#include "model/FastIni.h"
#include "tests/acquisition/StartupTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zl {
namespace {

// Records what the settings ask of the sweep.
class RecordingSweep : public ISweepControl {
public:
    void StopSweep() override { calls.push_back("stop"); }
    void RebuildAllRanges() override { calls.push_back("rebuild"); }
    void StartSweep(int item) override { calls.push_back("start " + std::to_string(item)); }
    std::vector<std::string> calls;
};

// A full replan in its required order: the sweep stops before its ranges are rebuilt and starts
// again at item 0.
const std::vector<std::string> kReplan{"stop", "rebuild", "start 0"};

class SynthesizerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The tables are built and published before UpdateChannels, which needs them to ready the
        // planners. OnChange is attached last, so that changes starts from zero in each test.
        tables.BuildStartupTable();
        SynthesizerBase = &tables;
        SweepControl = &sweep;
        synth = CreateOwned<TSynthesizerZL2650>(nullptr);
        SynthesizerZL2650 = synth.get();
        synth->UpdateChannels();
        synth->OnChange = [this](TFObject*) { ++changes; };
    }
    void TearDown() override
    {
        SynthesizerZL2650 = nullptr;
        SweepControl = nullptr;
        SynthesizerBase = nullptr;
    }

    // A setting whose loops run at the given whole multiples of 10 MHz plus a fraction.
    static TSynthSetting Loops(int lowInt, int lowFrac, int lowMod, int highInt, int highFrac, int highMod)
    {
        // Entries 0 to 4 describe the low loop and 5 to 9 the high one: reference divider, whole
        // part, fraction, modulus and a zero. Divider 2 turns the 20 MHz reference into 10 MHz
        // steps, so 149, 99, 100 means 149.99 * 10 = 1499.9 MHz.
        return {2, lowInt, lowFrac, lowMod, 0, 2, highInt, highFrac, highMod, 0};
    }

    // Declared before synth, so the tables and the sweep are destroyed after the synthesizer that
    // works with them.
    TSynthesizerBase tables;
    RecordingSweep sweep;
    FOwned<TSynthesizerZL2650> synth;
    int changes = 0;
};

TEST_F(SynthesizerTest, IntermediateAndReferenceFrequency)
{
    EXPECT_DOUBLE_EQ(synth->GetIntermediateFrequency(), 5.037);
    // The mirrored value is 10 - 5.037 = 4.963 MHz.
    synth->MirrorIF2 = true;
    EXPECT_DOUBLE_EQ(synth->GetIntermediateFrequency(), 4.963);
    EXPECT_EQ(synth->GetReferenceFrequency(), 20.0);
    EXPECT_EQ(synth->ComparisonFrequencyHz(), 10e6);
    EXPECT_TRUE(tables.Addresses.Built());
    EXPECT_EQ(tables.Addresses.Frequency(), 10e6);
}

TEST_F(SynthesizerTest, ReferenceOffsetIsLimitedAndReplansWhenEnabled)
{
    synth->SetReferenceCorrectionEnabled(true);
    EXPECT_EQ(sweep.calls, kReplan);
    EXPECT_EQ(changes, 1);
    sweep.calls.clear();

    // 250 is cut to the limit of 100 Hz. The correction on the 20 MHz reference is twice that,
    // 0.0002 MHz, so the comparison frequency, half the reference, rises by exactly 100 Hz.
    synth->SetReferenceOffsetHz(250);
    EXPECT_DOUBLE_EQ(synth->RefCorrection(), 0.0002);
    EXPECT_DOUBLE_EQ(synth->GetReferenceFrequency(), 20.0002);
    EXPECT_DOUBLE_EQ(synth->GetReferenceOffsetHz(), 100);
    EXPECT_EQ(sweep.calls, kReplan);
    EXPECT_EQ(changes, 2);
    // The bucket index follows the new comparison frequency, and plans use it.
    EXPECT_DOUBLE_EQ(tables.Addresses.Frequency(), 10.0001e6);
    EXPECT_DOUBLE_EQ(synth->SignalChannel->Planner->ComparisonFrequency(), 10.0001e6);
    const TSynthSetting s = synth->PlanSignalSynth(123.456789);
    ASSERT_TRUE(synth->SignalChannel->Succeeded);
    EXPECT_NEAR(synth->OutputFrequency(s), 123.456789, 1e-6);

    sweep.calls.clear();
    // Neither call may count as a change: 100 equals the offset already limited above, and NaN is
    // ignored.
    synth->SetReferenceOffsetHz(100);
    synth->SetReferenceOffsetHz(std::nan(""));
    EXPECT_TRUE(sweep.calls.empty());
    EXPECT_EQ(changes, 2);

    // Disabled, the offset is kept and announced but nothing is replanned.
    synth->SetReferenceCorrectionEnabled(false);
    sweep.calls.clear();
    synth->SetReferenceOffsetHz(-30);
    EXPECT_TRUE(sweep.calls.empty());
    // Switching the correction off is the third change and the new offset the fourth.
    EXPECT_EQ(changes, 4);
    EXPECT_DOUBLE_EQ(synth->GetReferenceOffsetHz(), -30);
    EXPECT_EQ(synth->GetReferenceFrequency(), 20.0);
}

TEST_F(SynthesizerTest, ControlWordTakesTheCurrentFromTheTable)
{
    // The member pointer picks the word function, so one table covers both bands. Each expected
    // value is the band's mask with bits 5 to 8 cleared and the current put there: 112 leaves 16,
    // and with current 5 the word is 16 + 160 = 176.
    struct Case {
        const char* what;
        TSynthSetting setting;
        int (TSynthesizerZL2650::*word)(const TSynthSetting&) const;
        int expected;
    } cases[] = {
        // Low band at 1650 MHz: current 5 into bits 5-8 of mask 112.
        {"NB 1650", Loops(165, 0, 1, 200, 0, 1), &TSynthesizerZL2650::NbsControlWord, 16 | (5 << 5)},
        {"NB 1499.9", Loops(149, 99, 100, 200, 0, 1), &TSynthesizerZL2650::NbhControlWord, 16 | (4 << 5)},
        {"NB 2200", Loops(220, 0, 1, 200, 0, 1), &TSynthesizerZL2650::NbsControlWord, 16 | (6 << 5)},
        // High band at exactly 2800 MHz takes entry 5, at 2399 MHz entry 0.
        {"WB 2800", Loops(100, 0, 1, 280, 0, 1), &TSynthesizerZL2650::WbsControlWord, (15968 & 0x3E1F) | (5 << 5)},
        {"WB 2399", Loops(100, 0, 1, 239, 9, 10), &TSynthesizerZL2650::WbhControlWord, (15968 & 0x3E1F) | (2 << 5)},
        {"WB 2450", Loops(100, 0, 1, 245, 0, 1), &TSynthesizerZL2650::WbsControlWord, (15968 & 0x3E1F) | (3 << 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ((synth.get()->*c.word)(c.setting), c.expected);
    }
    // With the table off, the mask goes out whole, its own current bits included, whatever the
    // frequency.
    synth->TableCurrentNBS = false;
    EXPECT_EQ(synth->NbsControlWord(Loops(165, 0, 1, 200, 0, 1)), 112);
    EXPECT_EQ(synth->NbsControlWord(Loops(230, 0, 1, 200, 0, 1)), 112);
    // A setting with zero divider or modulus gives a frequency, not a fault.
    EXPECT_EQ(synth->OutputFrequency(TSynthSetting{}), 0.0);
    // Modulus 0 drops the fraction 5, which leaves 100 * 10 = 1000 MHz.
    EXPECT_EQ(synth->NbsFrequency({2, 100, 5, 0, 0, 2, 0, 0, 0, 0}), 1000.0);
}

TEST_F(SynthesizerTest, PlansUseTheBandShiftOfTheirSide)
{
    // 600 MHz itself still belongs to the first shift; one hertz more moves to the second. For the
    // signal that gives 2300 + 20 = 2320 MHz, whole part 232, and then 2900 - 30 - 600.000001 =
    // 2269.999999 MHz, which is 227 steps of 10 MHz to the nearest whole.
    synth->SignalShift1 = 20;
    synth->SignalShift2 = -30;
    synth->HeterShift1 = 0;
    synth->HeterShift2 = 40;
    struct Case {
        bool signal;
        double f;
        int lowInt;
    } cases[] = {
        {true, 600, 232},        // 2.3 GHz + 20 MHz
        {true, 600.000001, 227}, // 2.9 GHz - 30 MHz - f
        {false, 600, 230},
        {false, 600.000001, 234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.signal ? "signal " : "heterodyne ") << c.f);
        const TSynthSetting s = c.signal ? synth->PlanSignalSynth(c.f) : synth->PlanHeterodyneSynth(c.f);
        // A plan call returns a setting even when it fails, so Succeeded has to be checked before
        // the entries mean anything.
        ASSERT_TRUE((c.signal ? synth->SignalChannel : synth->HeterodyneChannel)->Succeeded);
        EXPECT_EQ(s[1], c.lowInt);
        EXPECT_EQ(s[0], 2);
        EXPECT_EQ(s[5], 2);
        EXPECT_EQ(s[4], 0);
        EXPECT_EQ(s[9], 0);
        // The signal channel searches to MinStep and the heterodyne to IFAccuracy. The small
        // factor leaves room for rounding in a plan that uses its whole tolerance.
        const double tol = c.signal ? synth->MinStep : synth->IFAccuracy;
        EXPECT_NEAR(synth->OutputFrequency(s), c.f, tol * 1.000001);
        // The output is the high loop minus the low loop, so a shift common to both cancels out.
        EXPECT_DOUBLE_EQ(synth->WbsFrequency(s) - synth->NbsFrequency(s), synth->OutputFrequency(s));
    }
}

TEST_F(SynthesizerTest, ValidationCorrectsOutOfRangeValues)
{
    // Codes in the wrong order are exchanged, not cut, so both numbers survive.
    synth->UpCode = 300;
    synth->DownCode = 500;
    synth->MinFrequency = 0.3;
    synth->MaxFrequency = 0.2;
    synth->MinStep = -1;
    synth->IFAccuracy = 0;
    synth->ReferenceFreq = 0.5;
    synth->ConstantCode = -7;
    // NaN cannot be brought to a nearest bound, so the default of 90 takes its place.
    synth->MeasureDelay = std::nan("");
    synth->NBSMask = 0x7FFFF;
    // Limited, not masked: 99 becomes 15, while its low four bits would give 3.
    synth->LowBandCurrent[3] = 99;
    synth->AttenuatorAx = 0xFF;
    synth->ValidateSettings();
    EXPECT_EQ(synth->UpCode, 500);
    EXPECT_EQ(synth->DownCode, 300);
    EXPECT_EQ(synth->MinStep, 1e-7);
    EXPECT_EQ(synth->IFAccuracy, 1e-7);
    // The step must be corrected before the maximum is derived from it; the -1 set above would put
    // the maximum below the minimum.
    EXPECT_DOUBLE_EQ(synth->MaxFrequency, 0.3 + 1e-7);
    EXPECT_EQ(synth->ReferenceFreq, 10);
    EXPECT_EQ(synth->ConstantCode, 0);
    EXPECT_EQ(synth->MeasureDelay, 90);
    EXPECT_EQ(synth->NBSMask, 0x3FFF);
    EXPECT_EQ(synth->LowBandCurrent[3], 15);
    EXPECT_EQ(synth->AttenuatorCode(), 7);

    // The up code has to stay above the down code, so equal codes 700/700 lower the down code to
    // 699. At 0/0 there is no room below, and the pair stays equal.
    struct Case {
        int up, down, expectedUp, expectedDown;
    } codes[] = {{5000, 100, 4095, 100}, {700, 700, 700, 699}, {0, 0, 0, 0}, {-5, -9, 0, 0}};
    for (const Case& c : codes) {
        SCOPED_TRACE(testing::Message() << c.up << "/" << c.down);
        synth->UpCode = c.up;
        synth->DownCode = c.down;
        synth->ValidateSettings();
        EXPECT_EQ(synth->UpCode, c.expectedUp);
        EXPECT_EQ(synth->DownCode, c.expectedDown);
    }
    synth->MinStep = 1e-6;
    // MinFrequency is still 0.3 from above, so the maximum moves to one step over it, 0.300001.
    synth->MaxFrequency = 0.2;
    synth->ValidateSettings();
    EXPECT_DOUBLE_EQ(synth->MaxFrequency, 0.300001);

    // Values that size a range or a plan search are kept to what the plan
    // works with; values inside the bounds stay as they are.
    struct Bound {
        double TSynthParams::*field;
        double value, expected;
    } bounds[] = {{&TSynthParams::MaxFrequency, 1e20, 1300},
                  {&TSynthParams::MaxFrequency, 1299.5, 1299.5},
                  {&TSynthParams::MinFrequency, 5000, 1300 - 1e-6},
                  {&TSynthParams::MinStep, 1e20, 1},
                  {&TSynthParams::MinStep, 1e-8, 1e-7},
                  {&TSynthParams::IFAccuracy, 1e20, 1},
                  {&TSynthParams::IFAccuracy, 5e-8, 1e-7},
                  {&TSynthParams::IFAccuracy, 1e-7, 1e-7},
                  {&TSynthParams::ReferenceFreq, 1e20, 100},
                  {&TSynthParams::ReferenceFreq, 26, 26},
                  {&TSynthParams::ReferenceFreq, 1, 10},
                  {&TSynthParams::ReferenceFreq, 10, 10},
                  {&TSynthParams::IntermediateFreq, 1e20, 100},
                  {&TSynthParams::IntermediateFreq, 1, 3},
                  {&TSynthParams::IntermediateFreq, 3, 3},
                  {&TSynthParams::IntermediateFreq, 10, 10}};
    for (const Bound& c : bounds) {
        SCOPED_TRACE(testing::Message() << c.value << " -> " << c.expected);
        // Each case starts from the defaults, so that its result depends on the one field it sets.
        // A minimum of 5000, for instance, meets the default maximum of 1300 and ends one default
        // step below it.
        synth->SetSynthDefaults();
        (*synth).*c.field = c.value;
        synth->ValidateSettings();
        EXPECT_DOUBLE_EQ((*synth).*c.field, c.expected);
        // Checked for every field, because the step and both range ends are corrected against each
        // other.
        EXPECT_LE(synth->MaxFrequency, 1300);
        EXPECT_GT(synth->MaxFrequency, synth->MinFrequency);
    }
}

TEST_F(SynthesizerTest, SectionKeysInTheirOrder)
{
    TFastIni ini;
    synth->SaveSynthSettings(ini);
    std::vector<std::string> names;
    // The comparison covers the order of the keys as well as their names. Band shifts, needle
    // values and the reference correction have no key in this section.
    ini.ReadSection("Synth2650", names);
    const std::vector<std::string> expected{
        "MinStep", "IFAccuracy", "ReferenceFreq", "IntermediateFreq", "MinFrequency", "MaxFrequency",
        "MeasureDelay", "BackScanDelay", "SwitchDelay", "ConstantCode", "UpCode", "DownCode",
        "rbStandartCalibration", "rbConstantCode", "rbDACMeandr", "rbDACRamp", "rbAttMeandr", "rbAttRamp",
        "LowBandCurrent0", "LowBandCurrent1", "LowBandCurrent2", "LowBandCurrent3", "LowBandCurrent4",
        "LowBandCurrent5", "LowBandCurrent6", "LowBandCurrent7", "LowBandCurrent8", "HighBandCurrent0",
        "HighBandCurrent1", "HighBandCurrent2", "HighBandCurrent3", "HighBandCurrent4", "HighBandCurrent5",
        "AttenuatorAx", "NBSMask", "WBSMask", "NBHMask", "WBHMask", "cbTableCurrentNBS", "cbTableCurrentWBS",
        "cbTableCurrentNBH", "cbTableCurrentWBH"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(ini.ReadString("Synth2650", "rbStandartCalibration", ""), "1");
    EXPECT_EQ(ini.ReadString("Synth2650", "rbDACRamp", ""), "0");
    EXPECT_EQ(ini.ReadString("Synth2650", "WBSMask", ""), "15968");
    EXPECT_EQ(ini.ReadString("Synth2650", "IntermediateFreq", ""), "5.037");
}

TEST_F(SynthesizerTest, SectionRoundTripRestoresEverySetting)
{
    for (TDacMode mode : {TDacMode::ConstantCode, TDacMode::DACRamp, TDacMode::AttRamp, TDacMode::StandardCalibration}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // Values such as 2001 for an up code that defaults to 2000 make a key that was not read
        // back show up, and the distinct currents reveal swapped entries.
        synth->MinStep = 2e-6;
        synth->IFAccuracy = 3e-7;
        synth->ReferenceFreq = 19.99;
        synth->IntermediateFreq = 5.1;
        synth->MinFrequency = 1;
        synth->MaxFrequency = 1200.5;
        synth->MeasureDelay = 91.5;
        synth->BackScanDelay = 999;
        synth->SwitchDelay = 251;
        synth->ConstantCode = 801;
        synth->UpCode = 2001;
        synth->DownCode = 401;
        synth->DacMode = mode;
        synth->LowBandCurrent = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        synth->HighBandCurrent = {15, 14, 13, 12, 11, 10};
        synth->AttenuatorAx = 5;
        synth->NBSMask = 1;
        synth->WBSMask = 2;
        synth->NBHMask = 3;
        synth->WBHMask = 0x3FFF;
        synth->TableCurrentNBS = false;
        synth->TableCurrentWBH = false;
        TFastIni ini;
        synth->SaveSynthSettings(ini);
        TFastIni copy;
        // Passing the text on sends every value through formatting and parsing, as a real file
        // would.
        copy.SetText(ini.Text());

        // A fresh object starts at the defaults, so the values compared below can only come from
        // the section. Loading applies them by itself; the test makes no separate ApplySettings
        // call.
        auto other = CreateOwned<TSynthesizerZL2650>(nullptr);
        other->LoadSynthSettings(copy);
        EXPECT_TRUE(SameSynthParams(*other, *synth));
        EXPECT_EQ(other->DacMode, mode);
        EXPECT_FALSE(other->IsDefault());
        // Applied: tolerances follow, and the sweep is replanned.
        EXPECT_EQ(other->SignalChannel->Tolerance, 2e-6);
        EXPECT_EQ(other->HeterodyneChannel->Tolerance, 3e-7);
        EXPECT_EQ(sweep.calls, kReplan);
        sweep.calls.clear();
    }
}

TEST_F(SynthesizerTest, ModeKeysActLikeRadioButtons)
{
    struct Case {
        const char* section;
        TDacMode expected;
    } cases[] = {
        {"rbDACRamp=1\n", TDacMode::DACRamp},
        {"rbStandartCalibration=0\nrbAttMeandr=1\n", TDacMode::AttMeandr},
        {"rbConstantCode=1\nrbAttRamp=1\n", TDacMode::AttRamp},
        {"rbStandartCalibration=0\n", TDacMode::StandardCalibration}, // nothing left selected
        {"", TDacMode::StandardCalibration},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        // Starts from a mode that no case expects, which shows that missing keys do not keep the
        // old one. Standard calibration counts as selected when its key is absent, and when two
        // keys are 1 the later one in the saved order wins, as with AttRamp over ConstantCode.
        synth->DacMode = TDacMode::DACMeandr;
        TFastIni ini;
        ini.SetText(std::string("[Synth2650]\n") + c.section);
        synth->LoadSynthSettings(ini);
        EXPECT_EQ(synth->DacMode, c.expected);
    }
}

TEST_F(SynthesizerTest, DefaultsReadOrPresetAtDefaultsChangeNothing)
{
    TFastIni ini;
    synth->SaveSynthSettings(ini);
    // Reading back a section that holds the defaults leaves the running sweep alone.
    synth->LoadSynthSettings(ini);
    EXPECT_TRUE(sweep.calls.empty());
    // Neither the band shifts nor the reference correction count.
    synth->SignalShift1 = 3;
    synth->SetReferenceCorrectionEnabled(true);
    // Enabling the correction has replanned already; clearing the calls leaves only what Preset
    // does.
    sweep.calls.clear();
    EXPECT_TRUE(synth->IsDefault());
    synth->Preset();
    EXPECT_TRUE(sweep.calls.empty());

    synth->NeedleClr4 = 0.05;
    synth->DacMode = TDacMode::AttRamp;
    EXPECT_FALSE(synth->IsDefault());
    synth->Preset();
    EXPECT_TRUE(synth->IsDefault());
    EXPECT_EQ(synth->DacMode, TDacMode::StandardCalibration);
    EXPECT_EQ(sweep.calls, kReplan);
    // Preset restores the settings IsDefault looks at, so the band shift survives it.
    EXPECT_EQ(synth->SignalShift1, 3);
}

TEST_F(SynthesizerTest, ANewReferenceFrequencyRebuildsTheBucketIndex)
{
    synth->ReferenceFreq = 26;
    // Assigning the field moves nothing by itself; ApplySettings carries it to the tables and
    // channels. 26 MHz halved makes the comparison frequency 13 MHz.
    synth->ApplySettings();
    EXPECT_EQ(tables.Addresses.Frequency(), 13e6);
    const TSynthSetting s = synth->PlanSignalSynth(432.1);
    ASSERT_TRUE(synth->SignalChannel->Succeeded);
    EXPECT_NEAR(synth->OutputFrequency(s), 432.1, 1e-6);
}

// Runs without the fixture, whose setup would already have done the work that PrepareFrequencyPlan
// is tested for.
TEST(FrequencyPlanStartupTest, PreparesTablesAndChannels)
{
    TSynthesizerBase tables;
    auto synth = CreateOwned<TSynthesizerZL2650>(nullptr);
    synth->PlanSignalSynth(100);
    EXPECT_FALSE(synth->SignalChannel->Succeeded);
    SynthesizerBase = &tables;
    SynthesizerZL2650 = synth.get();
    PrepareFrequencyPlan();
    // The globals are cleared before the last plan below, which still succeeds: once prepared, the
    // channels no longer look the tables up there. The tables object itself must stay alive, hence
    // its place before synth.
    SynthesizerBase = nullptr;
    SynthesizerZL2650 = nullptr;
    EXPECT_EQ(tables.Multipliers.Count(), 1845501);
    EXPECT_EQ(tables.Addresses.Frequency(), 10e6);
    EXPECT_TRUE(synth->SignalChannel->Planner->Prepared());
    EXPECT_TRUE(synth->HeterodyneChannel->Planner->Prepared());
    synth->PlanSignalSynth(100);
    EXPECT_TRUE(synth->SignalChannel->Succeeded);
}

TEST_F(SynthesizerTest, PlansWaitForTheTables)
{
    // Takes back what the setup published, so UpdateChannels finds no tables and the channels stay
    // without a usable planner. A plan then reports failure through Succeeded instead of crashing.
    SynthesizerBase = nullptr;
    auto early = CreateOwned<TSynthesizerZL2650>(nullptr);
    early->UpdateChannels();
    early->PlanSignalSynth(100);
    EXPECT_FALSE(early->SignalChannel->Succeeded);
    early->PlanHeterodyneSynth(105.037);
    EXPECT_FALSE(early->HeterodyneChannel->Succeeded);
}

} // namespace
} // namespace zl
