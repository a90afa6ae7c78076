#pragma once

#include "acquisition/CmdRecords.h"
#include "acquisition/SynthSetting.h"
#include "acquisition/SynthesizerZL2650.h"

#include <array>
#include <cstdint>
#include <functional>

namespace zl {

class TRange;

using TControlWords = std::array<uint16_t, 4>;

// What the records take from the synthesizer parameters and the scanner.
// RecordSettingsOf fills the synthesizer's part; the scanner adds its own.
struct TRecordSettings {
    double MeasureDelay = 90;    // us before each measurement
    double BackScanDelay = 1000; // us of flyback before the closing record's point
    double SwitchDelay = 250;    // us after an attenuator change
    int AttenuatorCode = 0;      // attenuator sections (bits 0-2)
    TDacMode DacMode = TDacMode::StandardCalibration;
    int ConstantCode = 800;
    int UpCode = 2000;
    int DownCode = 400;
    // The control words of the four loops (signal low, signal high,
    // heterodyne low, heterodyne high) for a point's two settings.
    std::function<TControlWords(const TSynthSetting& signal, const TSynthSetting& heterodyne)> ControlWords;

    bool RFOff = false;        // the scanner's RF output switch
    int FixedDacCode = 800;    // standard mode without a power correction
    int FixedAttenuator = 0;
};

// What one point record is built from.
struct TPointInputs {
    TSynthSetting Signal{};
    TSynthSetting Heterodyne{};
    double Level = 0;          // dBm
    double SourceFrequency = 0; // MHz at which the source port works
    int32_t IFBandwidth = 0;    // Hz
    double PointDelay = 0;      // ms
};

// Turns the points of a range into command records. The cache holds what was
// last sent (control words, IF bandwidth code, delay, attenuator code), so
// PLL control and timing records go out only when a value changes, and
// always before point 0. It outlives ranges and passes.
class TCommandBuilder {
public:
    // Every point, then the closing record (point 0 again, code 0xFFFF); a
    // range swept point by point gets the records of its step point only.
    // Nothing for a model other than 0.
    void BuildRangeCommands(const TRange& range, const TRecordSettings& settings, TCmdList& commands);
    // The records of point i: PLL control and timing records when needed,
    // then the point record (or the closing record).
    void BuildPointCommand(const TRange& range, int i, bool closing, const TRecordSettings& settings,
                           TCmdList& commands);
    void AppendPointRecords(int i, int pointCount, bool closing, const TPointInputs& point,
                            const TRecordSettings& settings, TCmdList& commands);

    // DAC code (12 bits) and attenuator code of point i of `pointCount`.
    static void PowerCodeForPoint(int i, int pointCount, int& attenuator, int& dacCode, double level,
                                  double frequency, const TRecordSettings& settings);

    TControlWords CachedControlWords{};
    uint16_t CachedIFCode = 0;
    uint16_t CachedDelay = 0;
    uint16_t CachedAttenuator = 0;
};

// The synthesizer parameters' part of the record settings: delays,
// attenuator, DAC mode and codes, and the four control words (low 16 bits)
// of the loops. `synth` must outlive the settings.
TRecordSettings RecordSettingsOf(const TSynthesizerZL2650& synth);

// Delay steps of 5 us: the measuring delay, the flyback delay before the
// closing record, the switching delay after an attenuator change, plus the
// point's own delay; saturates at 65535 steps rather than wrapping.
uint16_t RecordDelaySteps(const TRecordSettings& settings, bool closing, bool attenuatorSwitched,
                          double pointDelayMs);

} // namespace zl
