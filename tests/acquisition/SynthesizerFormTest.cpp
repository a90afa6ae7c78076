/*
 * Checks the way from the synthesizer's settings to the dialog's texts and check marks and back. A
 * test takes a form from SynthesizerFormOf, edits entries by control name and hands it to
 * ApplySynthesizerForm, which answers an empty string or the name of the control it refused. The
 * fixture's sweep counts rebuilds, which tells an applied form from a refused one.
 */
#include "acquisition/SweepControl.h"
#include "acquisition/SynthesizerForm.h"
#include "tests/acquisition/StartupTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zl {
namespace {

class CountingSweep : public ISweepControl {
public:
    void StopSweep() override {}
    void RebuildAllRanges() override { ++rebuilds; }
    void StartSweep(int) override {}
    int rebuilds = 0;
};

// The dialog's read-back and validation on texts, over the installed plan.
class SynthesizerFormTest : public testing::Test {
protected:
    // The body runs after plan and sweep are constructed, so nothing the plan does while it is
    // being built is counted.
    SynthesizerFormTest() { SweepControl = &sweep; }
    ~SynthesizerFormTest() override { SweepControl = nullptr; }

    TSynthesizerZL2650& Synth() { return *plan.synth; }

    test::InstalledSynthPlan plan;
    CountingSweep sweep;
};

TEST_F(SynthesizerFormTest, DefaultsShowInTheirUnits)
{
    const TSynthesizerForm form = SynthesizerFormOf(Synth());
    const std::pair<const char*, const char*> texts[] = {
        {"edMinStep", "1"},          {"edIFAccuracy", "0.2"},    {"edReferenceFreq", "20"},
        {"edIntermediateFreq", "5.037"}, {"edMaxFrequency", "1300"}, {"edMeasureDelay", "90"},
        {"edSignalShift1", "20"},    {"EditUpCode", "2000"},      {"CP30_Edit_NBS", "0011"},
        {"M31_Edit_NBS", "000"},     {"Curent1415", "0100"},     {"Curent2829", "0101"},
        {"edClr3", "0.03"},          {"edB4", "2200"},
    };
    // at() throws on an unknown name, so a renamed control fails the test instead of comparing an
    // empty text.
    for (const auto& [name, text] : texts)
        EXPECT_EQ(form.Texts.at(name), text) << name;
    EXPECT_TRUE(form.Checks.at("rbStandartCalibration"));
    EXPECT_FALSE(form.Checks.at("rbConstantCode"));
    EXPECT_TRUE(form.Checks.at("cbTableCurrentWBH"));
    EXPECT_FALSE(form.Checks.at("cbA1"));
}

TEST_F(SynthesizerFormTest, UnchangedOkStillValidatesAndApplies)
{
    const TSynthParams before = Synth();
    EXPECT_EQ(ApplySynthesizerForm(SynthesizerFormOf(Synth()), Synth()), "");
    EXPECT_TRUE(SameSynthParams(Synth(), before));
    // Applying rebuilds the ranges even when no value differs.
    EXPECT_EQ(sweep.rebuilds, 1);
}

TEST_F(SynthesizerFormTest, BitFieldsChangeOnlyTheirOwnBits)
{
    Synth().NBSMask = 0b11'0110'0000; // bits 5, 6, 8, 9
    TSynthesizerForm form = SynthesizerFormOf(Synth());
    // The field covers bits 8 to 5, highest first. A character other than 1 counts as 0, and bits
    // past the end of a short text are left alone.
    form.Texts["CP30_Edit_NBS"] = "1x"; // bit 8 set, bit 7 cleared, 6 and 5 stay
    form.Texts["T1_Edit_WBS"] = "x";
    form.Texts["U3_Edit_NBH"] = "1111"; // too long: only its one bit
    form.Texts["Curent1415"] = "10101"; // 4 bits read, the fifth ignored
    const int wbs = Synth().WBSMask;
    const int nbh = Synth().NBHMask;
    ASSERT_EQ(ApplySynthesizerForm(form, Synth()), "");
    EXPECT_EQ(Synth().NBSMask, 0b11'0110'0000 | (1 << 8));
    EXPECT_EQ(Synth().WBSMask, wbs & ~(1 << 9));
    EXPECT_EQ(Synth().NBHMask, nbh | (1 << 3));
    EXPECT_EQ(Synth().LowBandCurrent[0], 0b1010);
}

TEST_F(SynthesizerFormTest, ValidationCorrectsWithoutAMessage)
{
    TSynthesizerForm form = SynthesizerFormOf(Synth());
    form.Texts["edMinFrequency"] = "100";
    form.Texts["edMaxFrequency"] = "50";
    form.Texts["EditConstantCode"] = "99999999999999"; // saturates, then the validation keeps 12 bits
    // A valid number, so it is cut to the largest int rather than refused, and validation leaves
    // that value in place.
    form.Texts["edI1"] = "1e300";
    // The radio entries of a form are independent of each other, so the old choice has to be
    // cleared by hand.
    form.Checks["rbConstantCode"] = true;
    form.Checks["rbStandartCalibration"] = false;
    form.Checks["cbA2"] = true;
    ASSERT_EQ(ApplySynthesizerForm(form, Synth()), "");
    EXPECT_DOUBLE_EQ(Synth().MaxFrequency, 100 + Synth().MinStep);
    EXPECT_EQ(Synth().ConstantCode, 4095);
    EXPECT_EQ(Synth().NeedleI1, 2147483647);
    EXPECT_EQ(Synth().DacMode, TDacMode::ConstantCode);
    EXPECT_EQ(Synth().AttenuatorAx, 2);
}

TEST_F(SynthesizerFormTest, ABadNumberIsNamedAndNothingChanges)
{
    // Integer controls refuse fractions and hex, and 1e400 is refused because it lies beyond the
    // range of a double, unlike the 1e300 accepted above.
    const struct Case {
        const char* control;
        const char* text;
    } cases[] = {
        {"edMinStep", "abc"},        {"edMaxFrequency", "0x10"}, {"edSwitchDelay", "1e400"},
        {"edHeterShift2", ""},       {"EditDownCode", "12.5"},  {"EditUpCode", "0x7FF"},
        {"edMN2", "nan"},            {"edClr4", "1,2,3"},
    };
    for (const Case& k : cases) {
        TSynthesizerForm form = SynthesizerFormOf(Synth());
        // Two good edits travel with the bad one; they would show up in the settings if values
        // were stored while the form is still being parsed.
        form.Texts["edIFAccuracy"] = "0.5"; // read before the bad one
        form.Checks["cbLowerLO"] = true;
        form.Texts[k.control] = k.text;
        const TSynthParams before = Synth();
        EXPECT_EQ(ApplySynthesizerForm(form, Synth()), k.control) << k.text;
        EXPECT_TRUE(SameSynthParams(Synth(), before)) << k.control;
    }
    EXPECT_EQ(sweep.rebuilds, 0);
}

} // namespace
} // namespace zl
