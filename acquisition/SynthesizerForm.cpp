/*
 * Translates between the synthesizer's settings and a form that holds texts and check marks under
 * control names. Tables tie each control name to a member, and both directions walk the same
 * tables, so a new row is shown and read back alike. SynthesizerFormOf fills a form;
 * ApplySynthesizerForm reads one into a copy and writes to the synthesizer only after every number
 * was accepted. It then validates and applies the settings, and returns an empty string, or else
 * the name of the first control with a bad number.
 */
#include "acquisition/SynthesizerForm.h"

#include "acquisition/SynthesizerZL2650.h"
#include "model/Numeric.h"
#include "model/TextRoutines.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/Saturate.h"

#include <cmath>
#include <cstddef>
#include <string_view>

namespace zl {

namespace {

constexpr double kMHzToHz = 1e6;
constexpr double kHzToMHz = 1e-6;
constexpr int kCurrentBits = 4;

// A register image's bit fields: name prefix, first bit, length.
struct BitField {
    const char* prefix;
    int first;
    int count;
};
// The prefix and a loop's suffix make the control name: CP30_Edit_NBS shows bits 5 to 8 of
// NBSMask. The fields cover bits 0 to 13 without gap or overlap.
constexpr BitField kFields[] = {{"M31_Edit_", 0, 3}, {"U3_Edit_", 3, 1}, {"U5_Edit_", 4, 1},
                                {"CP30_Edit_", 5, 4}, {"T1_Edit_", 9, 1}, {"T85_Edit_", 10, 4}};

// The position of a name is its index in LowBandCurrent, and likewise below for HighBandCurrent,
// so the order must not change.
const char* const kLowCurrents[] = {"Curent1415", "Curent1516", "Curent1617", "Curent1718", "Curent1819",
                                    "Curent1920", "Curent2021", "Curent2122", "Curent2223"};
const char* const kHighCurrents[] = {"Curent2324", "Curent2425", "Curent2526",
                                     "Curent2627", "Curent2728", "Curent2829"};

// The settings the dialog edits, outside the synthesizer.
struct Settings {
    TSynthParams params;
    // The shifts are copied from and to the synthesizer one by one, beside its TSynthParams part.
    double signalShift1 = 0, heterShift1 = 0, signalShift2 = 0, heterShift2 = 0;
};

// Ties a control suffix to the mask and the current flag of one loop, so that the four loops share
// the same code.
struct Loop {
    const char* suffix;
    int TSynthParams::*mask;
    bool TSynthParams::*tableCurrent;
};
constexpr Loop kLoops[] = {{"NBS", &TSynthParams::NBSMask, &TSynthParams::TableCurrentNBS},
                           {"WBS", &TSynthParams::WBSMask, &TSynthParams::TableCurrentWBS},
                           {"NBH", &TSynthParams::NBHMask, &TSynthParams::TableCurrentNBH},
                           {"WBH", &TSynthParams::WBHMask, &TSynthParams::TableCurrentWBH}};

// Exactly one of the two member pointers is set in a row. The code tests param and otherwise uses
// shift, so a row with neither would go through a null member pointer.
struct DoubleEdit {
    const char* name;
    double Settings::*shift;      // or
    double TSynthParams::*param;  // one of the two
    double scale;                 // shown = setting x scale
};

// Doubles in the order they are read back.
const DoubleEdit kDoubles[] = {
    {"edMinStep", nullptr, &TSynthParams::MinStep, kMHzToHz},
    {"edIFAccuracy", nullptr, &TSynthParams::IFAccuracy, kMHzToHz},
    {"edSignalShift1", &Settings::signalShift1, nullptr, 1},
    {"edHeterShift1", &Settings::heterShift1, nullptr, 1},
    {"edSignalShift2", &Settings::signalShift2, nullptr, 1},
    {"edHeterShift2", &Settings::heterShift2, nullptr, 1},
    {"edMinFrequency", nullptr, &TSynthParams::MinFrequency, 1},
    {"edMaxFrequency", nullptr, &TSynthParams::MaxFrequency, 1},
    {"edMeasureDelay", nullptr, &TSynthParams::MeasureDelay, 1},
    {"edBackScanDelay", nullptr, &TSynthParams::BackScanDelay, 1},
    {"edSwitchDelay", nullptr, &TSynthParams::SwitchDelay, 1},
    {"edClr1", nullptr, &TSynthParams::NeedleClr1, 1},
    {"edClr21", nullptr, &TSynthParams::NeedleClr21, 1},
    {"edClr22", nullptr, &TSynthParams::NeedleClr22, 1},
    {"edClr23", nullptr, &TSynthParams::NeedleClr23, 1},
    {"edClr3", nullptr, &TSynthParams::NeedleClr3, 1},
    {"edClr4", nullptr, &TSynthParams::NeedleClr4, 1},
    {"edB4", nullptr, &TSynthParams::NeedleB4, 1},
};

// A text such as 1e3 or 2.5 is refused in a decimalOnly row; the other rows read it as a
// floating-point number and convert that to an integer.
struct IntEdit {
    const char* name;
    int TSynthParams::*param;
    bool decimalOnly; // the DAC codes take digits only
};
const IntEdit kInts[] = {
    {"EditConstantCode", &TSynthParams::ConstantCode, true},
    {"EditUpCode", &TSynthParams::UpCode, true},
    {"EditDownCode", &TSynthParams::DownCode, true},
    {"edI1", &TSynthParams::NeedleI1, false},
    {"edJ1", &TSynthParams::NeedleJ1, false},
    {"edI2", &TSynthParams::NeedleI2, false},
    {"edJ2", &TSynthParams::NeedleJ2, false},
    {"edA3", &TSynthParams::NeedleA3, false},
    {"edN3", &TSynthParams::NeedleN3, false},
    {"edM3", &TSynthParams::NeedleM3, false},
    {"edN4", &TSynthParams::NeedleN4, false},
    {"edM4", &TSynthParams::NeedleM4, false},
    {"edNN4", &TSynthParams::NeedleNN4, false},
    {"edMM4", &TSynthParams::NeedleMM4, false},
    {"edMN1", &TSynthParams::NeedleMN1, false},
    {"edMN2", &TSynthParams::NeedleMN2, false},
};

struct CheckBox {
    const char* name;
    bool TSynthParams::*param;
};
const CheckBox kChecks[] = {{"cbMirrorIF2", &TSynthParams::MirrorIF2}, {"cbLowerLO", &TSynthParams::LowerLO},
                            {"cbOff1", &TSynthParams::NeedleOff1},     {"cbOff2", &TSynthParams::NeedleOff2},
                            {"cbOff3", &TSynthParams::NeedleOff3},     {"cbOff4", &TSynthParams::NeedleOff4}};
// The position is the bit number in AttenuatorAx: a value of 5 checks cbA1 and cbA3.
const char* const kAttenuatorBoxes[] = {"cbA1", "cbA2", "cbA3"};

// Fifteen significant digits are what a double surely keeps, so 0.1 shows as 0.1 and not with a
// tail of binary noise.
std::string NumberText(double value) { return FormatFloatGeneral(value, 15); }

// A typed number: ParseFloat's rules, and finite. Nothing for a bad text.
bool ReadNumber(const std::string& text, double& value)
{
    try {
        value = ParseFloat(text);
    } catch (const ConvertError&) {
        return false;
    }
    // The value may have been overwritten even when the answer is false, so callers use it only
    // after true.
    return std::isfinite(value);
}

// A decimal integer (sign and digits only); a huge one saturates.
bool ReadDecimal(std::string_view text, int& value)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // Index of the first digit, 1 after a sign. An empty text or a lone sign has nothing from
    // there on and is refused.
    size_t digits = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    if (digits == text.size())
        return false;
    for (size_t i = digits; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    // Read as a double, so that 99999999999 does not overflow on the way but reaches
    // SaturateToInt.
    double number = 0;
    if (!ReadNumber(std::string(text), number))
        return false;
    value = SaturateToInt(number);
    return true;
}

// A control the form does not hold reads as an empty text.
std::string TextOf(const TSynthesizerForm& form, const std::string& name)
{
    auto it = form.Texts.find(name);
    return it == form.Texts.end() ? std::string() : it->second;
}
// For a control the form does not hold the caller's value stands, which lets a partial form keep
// the present check marks.
bool CheckOf(const TSynthesizerForm& form, const std::string& name, bool otherwise)
{
    auto it = form.Checks.find(name);
    return it == form.Checks.end() ? otherwise : it->second;
}

} // namespace

// The position of a name is the numeric value of its TDacMode, so the order must follow that
// enumeration. The list is built once, and the returned reference stays valid.
const std::vector<std::string>& DacModeRadioNames()
{
    static const std::vector<std::string> names{"rbStandartCalibration", "rbConstantCode", "rbDACMeandr",
                                                "rbDACRamp",             "rbAttMeandr",    "rbAttRamp"};
    return names;
}

TSynthesizerForm SynthesizerFormOf(const TSynthesizerZL2650& synth)
{
    TSynthesizerForm form;
    const TSynthParams& p = synth;
    const Settings shifts{p, synth.SignalShift1, synth.HeterShift1, synth.SignalShift2, synth.HeterShift2};
    // MinStep and IFAccuracy are shown multiplied by 1e6: a setting of 0.00001 appears as 10.
    for (const DoubleEdit& e : kDoubles)
        form.Texts[e.name] = NumberText((e.param ? p.*e.param : shifts.*e.shift) * e.scale);
    // These two are only shown; ApplySynthesizerForm does not read them back.
    form.Texts["edReferenceFreq"] = NumberText(p.ReferenceFreq);
    form.Texts["edIntermediateFreq"] = NumberText(p.IntermediateFreq);
    for (const IntEdit& e : kInts)
        form.Texts[e.name] = std::to_string(p.*e.param);
    for (const Loop& loop : kLoops) {
        for (const BitField& f : kFields)
            form.Texts[std::string(f.prefix) + loop.suffix] = IntToBitText(p.*loop.mask, f.first, f.count);
        form.Checks[std::string("cbTableCurrent") + loop.suffix] = p.*loop.tableCurrent;
    }
    for (size_t i = 0; i < std::size(kLowCurrents); ++i)
        form.Texts[kLowCurrents[i]] = IntToBitText(p.LowBandCurrent[i], 0, kCurrentBits);
    for (size_t i = 0; i < std::size(kHighCurrents); ++i)
        form.Texts[kHighCurrents[i]] = IntToBitText(p.HighBandCurrent[i], 0, kCurrentBits);
    for (const CheckBox& c : kChecks)
        form.Checks[c.name] = p.*c.param;
    for (int bit = 0; bit < 3; ++bit)
        form.Checks[kAttenuatorBoxes[bit]] = (p.AttenuatorAx >> bit) & 1;
    const auto& radios = DacModeRadioNames();
    // At most one button is checked; a mode outside 0 to 5 leaves all of them clear.
    for (size_t i = 0; i < radios.size(); ++i)
        form.Checks[radios[i]] = static_cast<size_t>(p.DacMode) == i;
    return form;
}

std::string ApplySynthesizerForm(const TSynthesizerForm& form, TSynthesizerZL2650& synth)
{
    // Everything is read into this copy, so a return with a control name leaves the synthesizer as
    // it was.
    Settings s{synth, synth.SignalShift1, synth.HeterShift1, synth.SignalShift2, synth.HeterShift2};
    TSynthParams& p = s.params;
    for (const CheckBox& c : kChecks)
        p.*c.param = CheckOf(form, c.name, p.*c.param);
    for (const DoubleEdit& e : kDoubles) {
        double value = 0;
        if (!ReadNumber(TextOf(form, e.name), value))
            return e.name;
        // Undoes the scale of the display: 10 typed for edMinStep is stored as 0.00001.
        const double setting = e.scale == kMHzToHz ? value * kHzToMHz : value;
        (e.param ? p.*e.param : s.*e.shift) = setting;
    }
    for (const Loop& loop : kLoops) {
        // Starts from the present mask, so that the fields are written into it one after the other
        // and bits from 14 up are not built anew.
        int32_t mask = p.*loop.mask;
        for (const BitField& f : kFields)
            BitTextToInt(TextOf(form, std::string(f.prefix) + loop.suffix), mask, f.first, f.count);
        p.*loop.mask = mask;
        p.*loop.tableCurrent = CheckOf(form, std::string("cbTableCurrent") + loop.suffix, p.*loop.tableCurrent);
    }
    for (const IntEdit& e : kInts) {
        int value = 0;
        if (e.decimalOnly ? !ReadDecimal(TextOf(form, e.name), value) : false)
            return e.name;
        if (!e.decimalOnly) {
            double number = 0;
            if (!ReadNumber(TextOf(form, e.name), number))
                return e.name;
            value = SaturateToInt(number);
        }
        p.*e.param = value;
    }
    // Built from the three boxes alone; a box missing from the form contributes its present bit.
    // With cbA2 and cbA3 checked the result is 2 + 4 = 6.
    int attenuator = 0;
    for (int bit = 0; bit < 3; ++bit)
        attenuator |= CheckOf(form, kAttenuatorBoxes[bit], (p.AttenuatorAx >> bit) & 1) ? 1 << bit : 0;
    p.AttenuatorAx = attenuator;
    for (size_t i = 0; i < std::size(kLowCurrents); ++i)
        BitTextToInt(TextOf(form, kLowCurrents[i]), p.LowBandCurrent[i], 0, kCurrentBits);
    for (size_t i = 0; i < std::size(kHighCurrents); ++i)
        BitTextToInt(TextOf(form, kHighCurrents[i]), p.HighBandCurrent[i], 0, kCurrentBits);
    const auto& radios = DacModeRadioNames();
    // With no button checked the mode stays as it is; with several, the last in the list wins.
    for (size_t i = 0; i < radios.size(); ++i)
        if (CheckOf(form, radios[i], false))
            p.DacMode = static_cast<TDacMode>(i);

    // No number can be refused any more. The assignment goes through the base class, so it
    // replaces only the TSynthParams part, and the shifts follow singly.
    static_cast<TSynthParams&>(synth) = p;
    synth.SignalShift1 = s.signalShift1;
    synth.HeterShift1 = s.heterShift1;
    synth.SignalShift2 = s.signalShift2;
    synth.HeterShift2 = s.heterShift2;
    // Validation comes after the last assignment and before ApplySettings, which thus works on the
    // checked values.
    synth.ValidateSettings();
    synth.ApplySettings();
    return {};
}

} // namespace zl
