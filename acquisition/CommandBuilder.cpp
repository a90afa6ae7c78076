/*
 * Turns the inputs of one point into up to three records: PLL control, timing and the point
 * itself. AppendPointRecords gets the power codes from PowerCodeForPoint and the delay from
 * RecordDelaySteps, then compares the results with the builder's cache to decide which records are
 * needed. The cache changes as records are appended, not when they are sent, so command lists must
 * reach the instrument in the order they were built.
 */
#include "acquisition/CommandBuilder.h"

#include "acquisition/PowerCorrection.h"
#include "platform/Saturate.h"

#include <algorithm>

namespace zl {

// May be null; the standard DAC mode then keeps the fixed codes from the settings.
IPowerCorrection* PowerCorrection = nullptr;

namespace {

// trunc(value) for delays, never negative.
int64_t Steps(double value)
{
    return std::max<int64_t>(0, SaturateCast<int64_t>(value));
}

} // namespace

uint16_t RecordDelaySteps(const TRecordSettings& settings, bool closing, bool attenuatorSwitched,
                          double pointDelayMs)
{
    // The factor 0.2 turns microseconds into 5 us steps. These waits run side by side, so the
    // longest wins: with 90, 1000 and 250 us, a closing record after an attenuator change takes
    // max(18, 200, 50) = 200 steps.
    int64_t d = Steps(settings.MeasureDelay * 0.2);
    if (closing)
        d = std::max(d, Steps(settings.BackScanDelay * 0.2));
    if (attenuatorSwitched)
        d = std::max(d, Steps(settings.SwitchDelay * 0.2));
    // The point's own delay is added on top, 200 steps per ms. Both terms are capped before the
    // addition, so the sum cannot overflow.
    d = std::min<int64_t>(d, 65535) + std::min<int64_t>(Steps(pointDelayMs * 200), 65535);
    return static_cast<uint16_t>(std::min<int64_t>(d, 65535));
}

TRecordSettings RecordSettingsOf(const TSynthesizerZL2650& synth)
{
    TRecordSettings s;
    s.MeasureDelay = synth.MeasureDelay;
    s.BackScanDelay = synth.BackScanDelay;
    s.SwitchDelay = synth.SwitchDelay;
    s.AttenuatorCode = synth.AttenuatorCode();
    s.DacMode = synth.DacMode;
    s.ConstantCode = synth.ConstantCode;
    s.UpCode = synth.UpCode;
    s.DownCode = synth.DownCode;
    // The lambda keeps a reference and asks synth at each point, whereas the values above are
    // copied once, here.
    s.ControlWords = [&synth](const TSynthSetting& signal, const TSynthSetting& heterodyne) {
        return TControlWords{static_cast<uint16_t>(synth.NbsControlWord(signal)),
                             static_cast<uint16_t>(synth.WbsControlWord(signal)),
                             static_cast<uint16_t>(synth.NbhControlWord(heterodyne)),
                             static_cast<uint16_t>(synth.WbhControlWord(heterodyne))};
    };
    return s;
}

void TCommandBuilder::PowerCodeForPoint(int i, int pointCount, int& attenuator, int& dacCode, double level,
                                        double frequency, const TRecordSettings& s)
{
    const int n = std::max(1, pointCount);
    // The square-wave modes switch level every e points: with 201 points e = 10, so points 0-9 are
    // even steps and 10-19 odd. Below 40 points the level changes at each point. Keeping n and e
    // at 1 or more protects the divisions.
    const int e = std::max(1, n / 20);
    const bool oddStep = (i / e) % 2 == 1;
    switch (s.DacMode) {
    case TDacMode::StandardCalibration:
        dacCode = s.FixedDacCode & 0xFFF;
        // This mode replaces the attenuator code passed in; the constant, DAC square-wave and DAC
        // ramp modes leave it alone.
        attenuator = s.FixedAttenuator & 7;
        if (PowerCorrection && !PowerCorrection->PowerCorrectionOff()
            && !PowerCorrection->IsPowerCalibrationMissing()) {
            dacCode = 800;
            PowerCorrection->DacCodeForLevel(attenuator, dacCode, level, frequency);
            dacCode &= 0xFFF;
        }
        break;
    case TDacMode::ConstantCode:
        dacCode = s.ConstantCode;
        break;
    case TDacMode::DACMeandr:
        dacCode = oddStep ? s.UpCode : s.DownCode;
        break;
    case TDacMode::DACRamp:
        dacCode = static_cast<int>(static_cast<int64_t>(i) * (s.UpCode - s.DownCode) / n);
        break;
    case TDacMode::AttMeandr:
        dacCode = s.ConstantCode;
        if (oddStep)
            attenuator = 0;
        break;
    case TDacMode::AttRamp: {
        // Attenuation rising in 8 dB steps.
        static constexpr int kRising[8] = {0, 4, 1, 5, 2, 6, 3, 7};
        dacCode = s.ConstantCode;
        // With 201 points, point 100 gives 800 / 201 = 3 and so code 5. The clamp keeps the table
        // index valid if i lies outside the range.
        attenuator = kRising[std::clamp(static_cast<int>(static_cast<int64_t>(i) * 8 / n), 0, 7)];
        break;
    }
    }
    // Comes last so that it overrides whichever mode was chosen above.
    if (s.RFOff) {
        attenuator = 7;
        dacCode = 0;
    }
}

void TCommandBuilder::AppendPointRecords(int i, int pointCount, bool closing, const TPointInputs& p,
                                         const TRecordSettings& s, TCmdList& commands)
{
    const uint16_t index = closing ? CmdCode::EndOfPass : static_cast<uint16_t>(i);
    // Tests the index and not i: a closing record also has i = 0 but does not force the control
    // and timing records.
    const bool first = index == 0;

    int attenuator = s.AttenuatorCode & 7;
    int dac = 0;
    PowerCodeForPoint(i, pointCount, attenuator, dac, p.Level, p.SourceFrequency, s);

    // Control words follow the point's own plan, also while the RF output is off.
    TControlWords words = s.ControlWords ? s.ControlWords(p.Signal, p.Heterodyne) : TControlWords{};
    if (words != CachedControlWords || first) {
        CachedControlWords = words;
        commands.push_back(MakePllControlRecord(words));
    }

    const uint16_t att = static_cast<uint16_t>(attenuator & 7);
    // Must run before CachedAttenuator is updated, or a change would go unnoticed. A change from
    // 90 us to 250 us gives 50 steps, and the next point falls back to 18, so it gets a timing
    // record too.
    const uint16_t delay = RecordDelaySteps(s, closing, att != CachedAttenuator || first, p.PointDelay);
    const uint16_t ifCode = IFBandwidthCode(p.IFBandwidth);
    if (ifCode != CachedIFCode || delay != CachedDelay || att != CachedAttenuator || first) {
        CachedIFCode = ifCode;
        CachedDelay = delay;
        CachedAttenuator = att;
        commands.push_back(MakeTimingRecord(delay, ifCode, att));
    }

    // The conditional yields a temporary copy in both cases, and the reference keeps it alive
    // until the record is built.
    const TSynthSetting& signal = s.RFOff ? RFOffSignalSetting() : p.Signal;
    commands.push_back(MakePointRecord(index, signal, p.Heterodyne, static_cast<uint16_t>(dac & 0xFFF)));
}

} // namespace zl
