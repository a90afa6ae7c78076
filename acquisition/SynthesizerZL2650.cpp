/*
 * Holds the synthesizer settings, plans each frequency point and turns a plan into loop
 * frequencies and control words. A planning call picks its channel and band shift, runs that
 * channel's planner and packs the result into a setting, which the frequency and control word
 * functions then read. The planners work from values handed over by UpdateChannels and from
 * tolerances copied into the channels, so a changed field takes effect through ApplySettings.
 * Loading ends in validation and, where needed, in ApplySettings, which also restarts the sweep.
 * The reference correction lives outside the settings and takes its own way to a replan.
 */
#include "acquisition/SynthesizerZL2650.h"

#include "acquisition/SweepControl.h"
#include "acquisition/SynthesizerBase.h"
#include "model/Complex.h"
#include "model/CustomIniFile.h"

#include <algorithm>
#include <cmath>

namespace zl {

TSynthesizerZL2650* SynthesizerZL2650 = nullptr;

namespace {

// Stands in the order of TDacMode, because saving and loading use the enum's value as the index
// here. The strings are also the keys in stored files, so a renamed one is no longer found on
// loading.
constexpr const char* kModeKeys[] = {"rbStandartCalibration", "rbConstantCode", "rbDACMeandr",
                                     "rbDACRamp",             "rbAttMeandr",    "rbAttRamp"};

// The values the frequency plan works with (MHz). Inside them every point of
// a full-band sweep plans as quickly as at the defaults, or nearly every
// point; outside, gaps multiply and searches run long: a finer tolerance
// needs up to ten times the search at the top reference, a lower reference
// or IF puts more and more plans under a spur, and a limit far above the
// instrument's top plans nothing there.
constexpr double kLowestTolerance = 1e-7;
constexpr double kHighestTolerance = 1;
constexpr double kLowestReference = 10;
constexpr double kHighestReference = 100;
constexpr double kLowestIntermediate = 3;
constexpr double kHighestIntermediate = 100;
constexpr double kHighestFrequency = 1300; // the top of the instrument

// A double that is not finite becomes its default, then at least `lowest`.
void AtLeast(double& value, double lowest, double fallback)
{
    // Has to come before the comparison: std::max(NaN, lowest) returns the NaN, since every
    // comparison with it is false. An infinity also goes to the default, not to the nearer limit.
    if (!std::isfinite(value))
        value = fallback;
    value = std::max(value, lowest);
}

// As AtLeast, then at most `highest`.
void Within(double& value, double lowest, double highest, double fallback)
{
    AtLeast(value, lowest, fallback);
    value = std::min(value, highest);
}

} // namespace

// IsDefault relies on this list, and through it Preset and LoadSynthSettings decide whether to
// replan. A setting added to TSynthParams must be added here too, or a change in it alone goes
// unnoticed.
bool SameSynthParams(const TSynthParams& a, const TSynthParams& b)
{
    auto same = [](double x, double y) { return NearlyEqual(x, y); };
    return SameNeedleParams(a, b) && same(a.MinStep, b.MinStep) && same(a.IFAccuracy, b.IFAccuracy) &&
           same(a.ReferenceFreq, b.ReferenceFreq) && same(a.IntermediateFreq, b.IntermediateFreq) &&
           same(a.MinFrequency, b.MinFrequency) && same(a.MaxFrequency, b.MaxFrequency) &&
           same(a.MeasureDelay, b.MeasureDelay) && same(a.BackScanDelay, b.BackScanDelay) &&
           same(a.SwitchDelay, b.SwitchDelay) && a.ConstantCode == b.ConstantCode && a.UpCode == b.UpCode &&
           a.DownCode == b.DownCode && a.DacMode == b.DacMode && a.LowBandCurrent == b.LowBandCurrent &&
           a.HighBandCurrent == b.HighBandCurrent && a.AttenuatorAx == b.AttenuatorAx && a.NBSMask == b.NBSMask &&
           a.WBSMask == b.WBSMask && a.NBHMask == b.NBHMask && a.WBHMask == b.WBHMask &&
           a.TableCurrentNBS == b.TableCurrentNBS && a.TableCurrentWBS == b.TableCurrentWBS &&
           a.TableCurrentNBH == b.TableCurrentNBH && a.TableCurrentWBH == b.TableCurrentWBH &&
           a.MirrorIF2 == b.MirrorIF2 && a.LowerLO == b.LowerLO;
}

TSynthesizerZL2650::TSynthChannel::TSynthChannel(TSynthesizerZL2650* owner)
    : Owner(owner), Planner(std::make_unique<TFS_ZL2650>(owner))
{
}

TSynthesizerZL2650::TSynthesizerZL2650(TFObject* owner) : TFObject(owner)
{
    SetSynthDefaults();
    SignalChannel = std::make_unique<TSynthChannel>(this);
    HeterodyneChannel = std::make_unique<TSynthChannel>(this);
    // Plan reads these copies, not the settings, so a later change of MinStep or IFAccuracy has no
    // effect on planning until ApplySettings copies it again. The planners themselves are not
    // prepared here; UpdateChannels does that.
    SignalChannel->Tolerance = MinStep;
    HeterodyneChannel->Tolerance = IFAccuracy;
}

TSynthesizerZL2650::~TSynthesizerZL2650()
{
    // Released while the owner that both channels point to is still whole.
    SignalChannel.reset();
    HeterodyneChannel.reset();
}

// The settings are in MHz and the planner works in Hz, hence the factors of 1e6. Succeeded is
// overwritten by the channel's next plan, so read it before planning another point.
TSynthSetting TSynthesizerZL2650::Plan(TSynthChannel& channel, int retry, double frequency, double shift)
{
    TFS_ZL2650& planner = *channel.Planner;
    channel.Succeeded = planner.PlanChannel(retry, frequency * 1e6, shift * 1e6, channel.Tolerance * 1e6);
    const TFS_ZL2650::TRegisters& r = planner.Result();
    // Five entries per loop, the low loop first: divider, integer part, numerator, denominator and
    // a reference factor less one. LoopFrequency reads them by the same offsets. Both loops share
    // one divider, and the stored 0 means a factor of 1.
    return {r.Div, r.LowInt, r.LowFrac, r.LowMod, 0, r.Div, r.HighInt, r.HighFrac, r.HighMod, 0};
}

TSynthSetting TSynthesizerZL2650::PlanSignalSynthRetry(int retry, double frequency)
{
    // Exactly 600 MHz still takes shift 1.
    return Plan(*SignalChannel, retry, frequency, frequency > 600 ? SignalShift2 : SignalShift1);
}

TSynthSetting TSynthesizerZL2650::PlanHeterodyneSynthRetry(int retry, double frequency)
{
    return Plan(*HeterodyneChannel, retry, frequency, frequency > 600 ? HeterShift2 : HeterShift1);
}

// Computes reference * (r + 1) / div * (integer + frac / mod). With a 20 MHz reference, div 2,
// integer 150, frac 1, mod 4 and r 0 this is 10 * 150.25 = 1502.5 MHz. The corrected reference is
// used when the correction is on, so the same setting gives a slightly different frequency then.
double TSynthesizerZL2650::LoopFrequency(const TSynthSetting& s, int loop) const
{
    const int32_t div = s[static_cast<size_t>(loop)];
    const int32_t integer = s[static_cast<size_t>(loop) + 1];
    const int32_t frac = s[static_cast<size_t>(loop) + 2];
    const int32_t mod = s[static_cast<size_t>(loop) + 3];
    const int32_t r = s[static_cast<size_t>(loop) + 4];
    // A setting read back from elsewhere may hold zeros; they must not divide.
    if (div == 0)
        return 0;
    // A zero denominator leaves the integer part alone.
    const double fraction = mod == 0 ? 0.0 : static_cast<double>(frac) / mod;
    return GetReferenceFrequency() * (static_cast<double>(r) + 1) / div * (integer + fraction);
}

// Replaces bits 5 to 8 of the mask with the table current for loop frequency g and keeps the other
// ten bits. Example with the defaults: mask 112 keeps only 16, a low loop at 1502.5 MHz selects
// entry 1 with current 5, and 16 | 5 << 5 gives 176.
int TSynthesizerZL2650::ControlWord(int mask, bool tableCurrent, double g, bool lowBand) const
{
    // Without the table the mask goes out as it is, its own current bits included.
    if (!tableCurrent)
        return mask;
    int current;
    if (lowBand) {
        // Below 1500 MHz the first entry, then one entry per 100 MHz up to 2200 MHz.
        int index = 0;
        for (double edge = 1500; index < 8 && g >= edge; edge += 100)
            ++index;
        current = LowBandCurrent[static_cast<size_t>(index)];
    } else {
        int index = 0;
        // Below 2400 MHz the first entry, then one per 100 MHz, and the last from 2800 MHz up. At
        // 2650 MHz the index is 3. The bound on index keeps higher frequencies inside the table.
        for (double edge = 2400; index < 5 && g >= edge; edge += 100)
            ++index;
        current = HighBandCurrent[static_cast<size_t>(index)];
    }
    return (mask & 0x3E1F) | ((current & 0xF) << 5);
}

// The Nbs and Nbh words both come from the low loop and its table, the Wbs and Wbh words from the
// high one. Each pair differs only in mask and table flag, so the caller must match the function
// to the channel that planned the setting.
int TSynthesizerZL2650::NbsControlWord(const TSynthSetting& s) const
{
    return ControlWord(NBSMask, TableCurrentNBS, NbsFrequency(s), true);
}

int TSynthesizerZL2650::WbsControlWord(const TSynthSetting& s) const
{
    return ControlWord(WBSMask, TableCurrentWBS, WbsFrequency(s), false);
}

int TSynthesizerZL2650::NbhControlWord(const TSynthSetting& s) const
{
    return ControlWord(NBHMask, TableCurrentNBH, NbhFrequency(s), true);
}

int TSynthesizerZL2650::WbhControlWord(const TSynthSetting& s) const
{
    return ControlWord(WBHMask, TableCurrentWBH, WbhFrequency(s), false);
}

double TSynthesizerZL2650::GetIntermediateFrequency() const
{
    // With the default 5.037 MHz the mirrored value is 4.963 MHz. The planners receive it at the
    // next UpdateChannels.
    return MirrorIF2 ? IntermediateFreq - 0.074 : IntermediateFreq;
}

double TSynthesizerZL2650::GetReferenceFrequency() const
{
    return refCorrectionEnable_ ? ReferenceFreq + refCorrection_ : ReferenceFreq;
}

// The offset is counted at the comparison frequency, the correction at the reference, which is
// ReferenceDivider times higher. An offset of 50 Hz is therefore stored as 0.0001 MHz, or 100 Hz.
// It is reported even while the correction is switched off.
double TSynthesizerZL2650::GetReferenceOffsetHz() const
{
    return refCorrection_ / ReferenceDivider * 1e6;
}

void TSynthesizerZL2650::ReplanWithNewReference()
{
    // The sweep stops before the planners are prepared anew and starts only after the ranges are
    // rebuilt from them. Without a SweepControl just the channels are updated.
    if (SweepControl)
        SweepControl->StopSweep();
    UpdateChannels();
    if (SweepControl) {
        SweepControl->RebuildAllRanges();
        SweepControl->StartSweep(0);
    }
}

void TSynthesizerZL2650::SetReferenceOffsetHz(double offset)
{
    if (!std::isfinite(offset))
        return;
    // Limited before the comparison below, so asking for 150 Hz when 100 Hz is already set changes
    // nothing and raises no event.
    offset = std::clamp(offset, -100.0, 100.0);
    const double correction = ReferenceDivider * offset * 1e-6;
    if (NearlyEqual(correction, refCorrection_))
        return;
    refCorrection_ = correction;
    // While the correction is off the plan does not depend on it, so the value is only stored;
    // listeners are told in both cases.
    if (refCorrectionEnable_)
        ReplanWithNewReference();
    Raise(OnChange, this);
}

void TSynthesizerZL2650::SetReferenceCorrectionEnabled(bool enabled)
{
    if (enabled == refCorrectionEnable_)
        return;
    // Must change before the replan, which reads the flag through GetReferenceFrequency.
    refCorrectionEnable_ = enabled;
    ReplanWithNewReference();
    Raise(OnChange, this);
}

void TSynthesizerZL2650::SetSynthDefaults()
{
    // Assigns the settings part alone. The channels, band shifts, reference correction and
    // OnChange stay as they are.
    static_cast<TSynthParams&>(*this) = TSynthParams{};
}

bool TSynthesizerZL2650::IsDefault() const
{
    return SameSynthParams(*this, TSynthParams{});
}

void TSynthesizerZL2650::Preset()
{
    // Settings already at their defaults leave a running sweep undisturbed.
    if (IsDefault())
        return;
    SetSynthDefaults();
    ApplySettings();
}

void TSynthesizerZL2650::PrepareChannel(TSynthChannel& channel)
{
    TSynthesizerBase* base = SynthesizerBase;
    // Without a SynthesizerBase the planner gets null for both tables. Frequencies go over in Hz.
    channel.Planner->Prepare(base ? &base->Multipliers : nullptr, base ? &base->Addresses : nullptr,
                             ComparisonFrequencyHz(), ReferenceDivider, GetIntermediateFrequency() * 1e6);
}

void TSynthesizerZL2650::UpdateChannels()
{
    // The planners' bucket lookups are only meaningful over an index built
    // for their own comparison frequency.
    if (TSynthesizerBase* base = SynthesizerBase; base && base->Multipliers.Built())
        base->Addresses.BuildAddressTable(&base->Multipliers, ComparisonFrequencyHz());
    // Comes after the index rebuild above, so that the planners are prepared over an index that
    // fits the present reference.
    PrepareChannel(*HeterodyneChannel);
    PrepareChannel(*SignalChannel);
}

void TSynthesizerZL2650::ApplySettings()
{
    // Copied before the ranges are rebuilt, since each plan uses its channel's tolerance. Nothing
    // is validated here; the caller must have done so.
    HeterodyneChannel->Tolerance = IFAccuracy;
    SignalChannel->Tolerance = MinStep;
    UpdateChannels();
    if (SweepControl) {
        SweepControl->StopSweep();
        SweepControl->RebuildAllRanges();
        SweepControl->StartSweep(0);
    }
}

void TSynthesizerZL2650::ValidateSettings()
{
    const TSynthParams defaults;
    Within(MinStep, kLowestTolerance, kHighestTolerance, defaults.MinStep);
    Within(IFAccuracy, kLowestTolerance, kHighestTolerance, defaults.IFAccuracy);
    Within(ReferenceFreq, kLowestReference, kHighestReference, defaults.ReferenceFreq);
    Within(IntermediateFreq, kLowestIntermediate, kHighestIntermediate, defaults.IntermediateFreq);
    // Relies on MinStep being valid by now. The upper limit leaves room for one step below the
    // top, so the range for MaxFrequency on the next line cannot be empty. With MinStep 0.5,
    // MinFrequency 0.3 and MaxFrequency 0.2, the maximum becomes 0.8.
    Within(MinFrequency, 0, kHighestFrequency - MinStep, defaults.MinFrequency);
    Within(MaxFrequency, MinFrequency + MinStep, kHighestFrequency, defaults.MaxFrequency);
    AtLeast(MeasureDelay, 0, defaults.MeasureDelay);
    AtLeast(BackScanDelay, 0, defaults.BackScanDelay);
    AtLeast(SwitchDelay, 0, defaults.SwitchDelay);
    ConstantCode = std::clamp(ConstantCode, 0, 4095);
    // Swapped before clamping, so codes entered the wrong way round keep their meaning: up 100 and
    // down 5000 end as 4095 and 100. Equal codes are parted below: 700 and 700 become 700 and 699.
    if (UpCode < DownCode)
        std::swap(UpCode, DownCode);
    UpCode = std::clamp(UpCode, 0, 4095);
    // Never below 0, even when UpCode is 0 and no code lies under it.
    DownCode = std::max(0, std::min(DownCode, UpCode - 1));
    // Register images and table entries are only as wide as their fields.
    for (int& current : LowBandCurrent)
        current = std::clamp(current, 0, 15);
    for (int& current : HighBandCurrent)
        current = std::clamp(current, 0, 15);
    // Masking drops the higher bits instead of limiting the value: 9 becomes 1, not 7. The
    // register images below are treated alike.
    AttenuatorAx &= 7;
    NBSMask &= 0x3FFF;
    WBSMask &= 0x3FFF;
    NBHMask &= 0x3FFF;
    WBHMask &= 0x3FFF;
}

void TSynthesizerZL2650::SaveSynthSettings(TCustomIniFile& ini) const
{
    const std::string s = kSection;
    ini.WriteFloat(s, "MinStep", MinStep);
    ini.WriteFloat(s, "IFAccuracy", IFAccuracy);
    ini.WriteFloat(s, "ReferenceFreq", ReferenceFreq);
    ini.WriteFloat(s, "IntermediateFreq", IntermediateFreq);
    ini.WriteFloat(s, "MinFrequency", MinFrequency);
    ini.WriteFloat(s, "MaxFrequency", MaxFrequency);
    ini.WriteFloat(s, "MeasureDelay", MeasureDelay);
    ini.WriteFloat(s, "BackScanDelay", BackScanDelay);
    ini.WriteFloat(s, "SwitchDelay", SwitchDelay);
    ini.WriteInteger(s, "ConstantCode", ConstantCode);
    ini.WriteInteger(s, "UpCode", UpCode);
    ini.WriteInteger(s, "DownCode", DownCode);
    // Writes all six keys, one of them set, because loading also reacts to the clear ones.
    for (int mode = 0; mode < 6; ++mode)
        ini.WriteBool(s, kModeKeys[mode], static_cast<int>(DacMode) == mode);
    for (size_t i = 0; i < LowBandCurrent.size(); ++i)
        ini.WriteInteger(s, "LowBandCurrent" + std::to_string(i), LowBandCurrent[i]);
    for (size_t i = 0; i < HighBandCurrent.size(); ++i)
        ini.WriteInteger(s, "HighBandCurrent" + std::to_string(i), HighBandCurrent[i]);
    ini.WriteInteger(s, "AttenuatorAx", AttenuatorAx);
    ini.WriteInteger(s, "NBSMask", NBSMask);
    ini.WriteInteger(s, "WBSMask", WBSMask);
    ini.WriteInteger(s, "NBHMask", NBHMask);
    ini.WriteInteger(s, "WBHMask", WBHMask);
    ini.WriteBool(s, "cbTableCurrentNBS", TableCurrentNBS);
    ini.WriteBool(s, "cbTableCurrentWBS", TableCurrentWBS);
    ini.WriteBool(s, "cbTableCurrentNBH", TableCurrentNBH);
    ini.WriteBool(s, "cbTableCurrentWBH", TableCurrentWBH);
}

void TSynthesizerZL2650::LoadSynthSettings(const TCustomIniFile& ini)
{
    // Taken before any field is overwritten; the end of the function compares it with the loaded
    // state.
    const bool wasDefault = IsDefault();
    const TSynthParams d;
    const std::string s = kSection;
    MinStep = ini.ReadFloat(s, "MinStep", d.MinStep);
    IFAccuracy = ini.ReadFloat(s, "IFAccuracy", d.IFAccuracy);
    ReferenceFreq = ini.ReadFloat(s, "ReferenceFreq", d.ReferenceFreq);
    IntermediateFreq = ini.ReadFloat(s, "IntermediateFreq", d.IntermediateFreq);
    MinFrequency = ini.ReadFloat(s, "MinFrequency", d.MinFrequency);
    MaxFrequency = ini.ReadFloat(s, "MaxFrequency", d.MaxFrequency);
    MeasureDelay = ini.ReadFloat(s, "MeasureDelay", d.MeasureDelay);
    BackScanDelay = ini.ReadFloat(s, "BackScanDelay", d.BackScanDelay);
    SwitchDelay = ini.ReadFloat(s, "SwitchDelay", d.SwitchDelay);
    ConstantCode = ini.ReadInteger(s, "ConstantCode", d.ConstantCode);
    UpCode = ini.ReadInteger(s, "UpCode", d.UpCode);
    DownCode = ini.ReadInteger(s, "DownCode", d.DownCode);
    // The mode keys act like the radio buttons they were: a set key selects
    // its mode, a clear key deselects it when selected. A section that leaves
    // no mode selected gets the standard calibration.
    bool selected = true;
    // Modes are visited in order, so with several keys set the last one wins. A missing first key
    // counts as set, so an empty section selects the standard calibration, while a section holding
    // only rbDACRamp passes through it and ends at DACRamp.
    for (int mode = 0; mode < 6; ++mode) {
        const bool on = ini.ReadBool(s, kModeKeys[mode], mode == 0);
        if (on) {
            DacMode = static_cast<TDacMode>(mode);
            selected = true;
        } else if (static_cast<int>(DacMode) == mode)
            selected = false;
    }
    if (!selected)
        DacMode = TDacMode::StandardCalibration;
    // A missing table entry keeps its present value, whereas the numbers above fall back to their
    // defaults.
    for (size_t i = 0; i < LowBandCurrent.size(); ++i)
        LowBandCurrent[i] = ini.ReadInteger(s, "LowBandCurrent" + std::to_string(i), LowBandCurrent[i]);
    for (size_t i = 0; i < HighBandCurrent.size(); ++i)
        HighBandCurrent[i] = ini.ReadInteger(s, "HighBandCurrent" + std::to_string(i), HighBandCurrent[i]);
    AttenuatorAx = ini.ReadInteger(s, "AttenuatorAx", d.AttenuatorAx);
    NBSMask = ini.ReadInteger(s, "NBSMask", d.NBSMask);
    WBSMask = ini.ReadInteger(s, "WBSMask", d.WBSMask);
    NBHMask = ini.ReadInteger(s, "NBHMask", d.NBHMask);
    WBHMask = ini.ReadInteger(s, "WBHMask", d.WBHMask);
    TableCurrentNBS = ini.ReadBool(s, "cbTableCurrentNBS", d.TableCurrentNBS);
    TableCurrentWBS = ini.ReadBool(s, "cbTableCurrentWBS", d.TableCurrentWBS);
    TableCurrentNBH = ini.ReadBool(s, "cbTableCurrentNBH", d.TableCurrentNBH);
    TableCurrentWBH = ini.ReadBool(s, "cbTableCurrentWBH", d.TableCurrentWBH);
    ValidateSettings();
    // Replanning is skipped only when the settings were at their defaults and still are. The check
    // follows validation, so a stored value that is brought back to its default counts as default.
    if (!(wasDefault && IsDefault()))
        ApplySettings();
}

void PrepareFrequencyPlan()
{
    // Needs both objects to exist; otherwise it does nothing and reports nothing.
    if (!SynthesizerBase || !SynthesizerZL2650)
        return;
    // Goes first, because UpdateChannels builds the index only over a table that is already built.
    SynthesizerBase->BuildStartupTable();
    // Builds the bucket index over the fresh table as well.
    SynthesizerZL2650->UpdateChannels();
}

} // namespace zl
