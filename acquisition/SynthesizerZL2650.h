#pragma once

#include "acquisition/FS_ZL2650.h"
#include "acquisition/NeedleParams.h"
#include "acquisition/SynthSetting.h"
#include "model/Events.h"
#include "model/FObject.h"

#include <array>
#include <memory>
#include <string>

namespace zl {

class TCustomIniFile;

// How the command records drive the source level DAC and the attenuator.
enum class TDacMode {
    StandardCalibration,
    ConstantCode,
    DACMeandr, // square wave by the DAC
    DACRamp,   // sawtooth by the DAC
    AttMeandr, // square wave by the attenuator
    AttRamp,   // sawtooth by the attenuator
};

// The service settings that have defaults (MHz unless noted).
struct TSynthParams : TNeedleParams {
    double MinStep = 1e-6;    // frequency resolution; signal channel tolerance
    double IFAccuracy = 2e-7; // heterodyne channel tolerance
    double ReferenceFreq = 20;
    double IntermediateFreq = 5.037;
    double MinFrequency = 0.3;
    double MaxFrequency = 1300;
    double MeasureDelay = 90;    // us
    double BackScanDelay = 1000; // us
    double SwitchDelay = 250;    // us
    int ConstantCode = 800;
    int UpCode = 2000;
    int DownCode = 400;
    TDacMode DacMode = TDacMode::StandardCalibration;
    std::array<int, 9> LowBandCurrent{4, 5, 5, 5, 5, 5, 5, 5, 6};
    std::array<int, 6> HighBandCurrent{2, 3, 3, 3, 4, 5};
    int AttenuatorAx = 0; // bit 0 the 16 dB, bit 1 the 32 dB, bit 2 the 8 dB section
    // 14-bit control register images of the four loops.
    int NBSMask = 112;
    int WBSMask = 15968;
    int NBHMask = 112;
    int WBHMask = 15968;
    // Charge-pump current of each loop from the tables instead of the mask.
    bool TableCurrentNBS = true;
    bool TableCurrentWBS = true;
    bool TableCurrentNBH = true;
    bool TableCurrentWBH = true;
    bool MirrorIF2 = false;
    bool LowerLO = false;
};

// Equal setting by setting, doubles by near equality.
bool SameSynthParams(const TSynthParams& a, const TSynthParams& b);

// The synthesizer parameters and the way in to the frequency plan: two
// channels (signal and heterodyne) with their planners, the per-point plans,
// the loop frequencies and control words of a plan, the reference correction,
// and the section "Synth2650" of a state file.
class TSynthesizerZL2650 : public TFObject, public TSynthParams {
public:
    class TSynthChannel {
    public:
        explicit TSynthChannel(TSynthesizerZL2650* owner);
        TSynthesizerZL2650* Owner;
        bool Succeeded = false;
        double Tolerance = 0; // MHz
        std::unique_ptr<TFS_ZL2650> Planner;
    };

    static constexpr const char* kSection = "Synth2650";
    static constexpr int ReferenceDivider = 2;

    explicit TSynthesizerZL2650(TFObject* owner = nullptr);
    ~TSynthesizerZL2650() override;

    // Per-point plans (MHz); each sets its channel's Succeeded. The setting
    // holds the plan, or the closest candidate met when the plan failed.
    TSynthSetting PlanSignalSynth(double frequency) { return PlanSignalSynthRetry(0, frequency); }
    TSynthSetting PlanSignalSynthRetry(int retry, double frequency);
    TSynthSetting PlanHeterodyneSynth(double frequency) { return PlanHeterodyneSynthRetry(0, frequency); }
    TSynthSetting PlanHeterodyneSynthRetry(int retry, double frequency);

    // Frequencies of a setting (MHz).
    double OutputFrequency(const TSynthSetting& s) const { return LoopFrequency(s, kHighBandLoop) - LoopFrequency(s, kLowBandLoop); }
    double NbsFrequency(const TSynthSetting& s) const { return LoopFrequency(s, kLowBandLoop); }
    double WbsFrequency(const TSynthSetting& s) const { return LoopFrequency(s, kHighBandLoop); }
    double NbhFrequency(const TSynthSetting& s) const { return LoopFrequency(s, kLowBandLoop); }
    double WbhFrequency(const TSynthSetting& s) const { return LoopFrequency(s, kHighBandLoop); }

    // Control words of the four loops of a point.
    int NbsControlWord(const TSynthSetting& s) const;
    int WbsControlWord(const TSynthSetting& s) const;
    int NbhControlWord(const TSynthSetting& s) const;
    int WbhControlWord(const TSynthSetting& s) const;

    double GetIntermediateFrequency() const;
    double GetReferenceFrequency() const;
    double GetReferenceOffsetHz() const;
    // The comparison frequency of every loop (Hz).
    double ComparisonFrequencyHz() const { return GetReferenceFrequency() * 1e6 / ReferenceDivider; }
    void SetReferenceOffsetHz(double offset);
    void SetReferenceCorrectionEnabled(bool enabled);
    double RefCorrection() const { return refCorrection_; }
    bool RefCorrectionEnable() const { return refCorrectionEnable_; }

    int AttenuatorCode() const { return AttenuatorAx & 7; }

    void SetSynthDefaults();
    bool IsDefault() const;
    void Preset();
    // Prepares both planners (heterodyne first) over the tables of
    // SynthesizerBase, whose bucket index is first rebuilt for the comparison
    // frequency when that has changed.
    void UpdateChannels();
    // Tolerances from the settings, planners prepared, every range replanned.
    void ApplySettings();
    // Every value into the range the program and its frequency plan work
    // with; a value that is not a number becomes its default.
    void ValidateSettings();

    void SaveSynthSettings(TCustomIniFile& ini) const;
    void LoadSynthSettings(const TCustomIniFile& ini);

    std::unique_ptr<TSynthChannel> SignalChannel;
    std::unique_ptr<TSynthChannel> HeterodyneChannel;

    // Band shifts of the plans (MHz): shift 1 up to 600 MHz, shift 2 above.
    double SignalShift1 = 20;
    double SignalShift2 = 20;
    double HeterShift1 = 0;
    double HeterShift2 = 0;

    TNotifyEvent OnChange;

private:
    double LoopFrequency(const TSynthSetting& s, int loop) const;
    int ControlWord(int mask, bool tableCurrent, double loopFrequency, bool lowBand) const;
    TSynthSetting Plan(TSynthChannel& channel, int retry, double frequency, double shift);
    void PrepareChannel(TSynthChannel& channel);
    void ReplanWithNewReference();

    double refCorrection_ = 0;
    bool refCorrectionEnable_ = false;
};

// Set by start-up (or a test); never owned through this pointer.
extern TSynthesizerZL2650* SynthesizerZL2650;

// Start-up's preparation of the plan as the synthesizer is created, in its
// order: the fraction table of SynthesizerBase, both channels of
// SynthesizerZL2650, and the bucket index for the comparison frequency.
// About 40 ms; done once.
void PrepareFrequencyPlan();

} // namespace zl
