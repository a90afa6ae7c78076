#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zl {

class UiServices;

// The service windows the main window opens modally.
class IServiceWindows {
public:
    virtual ~IServiceWindows() = default;
    virtual void ShowSynthesizer() = 0;
    virtual void ShowNeedleSearch() = 0;
};

// What the service keys act on: the power meter, the scanner's RF switch,
// the calibrator's service procedures and the synthesizer's reference.
class IServiceTargets {
public:
    virtual ~IServiceTargets() = default;

    // ---- Power meter (setters only take while it is idle) ----
    virtual int MeterType() const = 0;
    virtual std::string MeterTypeName() const = 0;
    virtual int GpibBoard() const = 0;
    virtual int GpibAddress() const = 0;
    virtual bool MeterIdle() const = 0;
    virtual std::string MeterStatusText() const = 0;
    virtual void SetMeterType(int type) = 0;
    virtual void SetGpibBoard(int board) = 0;
    virtual void SetGpibAddress(int address) = 0;
    virtual void ConnectMeter() = 0;
    virtual void DisconnectMeter() = 0;
    // False when zeroing failed; may throw.
    virtual bool ZeroMeter() = 0;

    virtual bool RFOff() const = 0;
    virtual void SetRFOff(bool off) = 0;

    // ---- Calibrator ----
    virtual void LinearityCheck() = 0;
    virtual double Clearance() const = 0;    // dB short of +3 dBm
    virtual double Nonlinearity() const = 0; // dB
    virtual void PowerCalibration() = 0;
    virtual void ApplyPowerCalibration() = 0;
    virtual void DiscardPowerCalibration() = 0;
    virtual bool PowerCorrectionOff() const = 0;
    virtual void SetPowerCorrectionOff(bool off) = 0;
    virtual void OscillatorTuningTest() = 0;

    // ---- Instrument memory ----
    virtual void SaveMemory() = 0;
    virtual void CheckMemory() = 0;
    virtual void ClearMemory() = 0;
    virtual void LoadMemory() = 0;
    // The sweep around a memory read; StopSweep is false without a scanner.
    virtual bool StopSweep() = 0;
    virtual void RebuildAllRanges() = 0;
    virtual void StartSweep() = 0;

    // ---- Synthesizer ----
    virtual int ModelIndex() const = 0;
    virtual double ReferenceFreq() const = 0; // MHz
    virtual int ReferenceDivider() const = 0;
    virtual double ReferenceOffsetHz() const = 0;
    // Clamped to -100..+100 Hz by the synthesizer.
    virtual void SetReferenceOffsetHz(double hz) = 0;
    virtual bool ReferenceCorrectionEnabled() const = 0;
    virtual void SetReferenceCorrectionEnabled(bool on) = 0;

    virtual IServiceWindows& Windows() = 0;
    // None leaves the boxes unshown.
    virtual UiServices* Dialogs() = 0;
};

// The application's objects behind the service keys.
class TAppServiceTargets final : public IServiceTargets, public IServiceWindows {
public:
    // `dialogs` is asked afresh on each use.
    explicit TAppServiceTargets(std::function<UiServices*()> dialogs) : dialogs_(std::move(dialogs)) {}

    // The synthesizer dialog, set by the window's start-up.
    std::function<void()> ShowSynthesizerDialog;

    int MeterType() const override;
    std::string MeterTypeName() const override;
    int GpibBoard() const override;
    int GpibAddress() const override;
    bool MeterIdle() const override;
    std::string MeterStatusText() const override;
    void SetMeterType(int type) override;
    void SetGpibBoard(int board) override;
    void SetGpibAddress(int address) override;
    void ConnectMeter() override;
    void DisconnectMeter() override;
    bool ZeroMeter() override;
    bool RFOff() const override;
    void SetRFOff(bool off) override;
    void LinearityCheck() override;
    double Clearance() const override;
    double Nonlinearity() const override;
    void PowerCalibration() override;
    void ApplyPowerCalibration() override;
    void DiscardPowerCalibration() override;
    bool PowerCorrectionOff() const override;
    void SetPowerCorrectionOff(bool off) override;
    void OscillatorTuningTest() override;
    void SaveMemory() override;
    void CheckMemory() override;
    void ClearMemory() override;
    void LoadMemory() override;
    bool StopSweep() override;
    void RebuildAllRanges() override;
    void StartSweep() override;
    int ModelIndex() const override;
    double ReferenceFreq() const override;
    int ReferenceDivider() const override;
    double ReferenceOffsetHz() const override;
    void SetReferenceOffsetHz(double hz) override;
    bool ReferenceCorrectionEnabled() const override;
    void SetReferenceCorrectionEnabled(bool on) override;
    IServiceWindows& Windows() override { return *this; }
    UiServices* Dialogs() override { return dialogs_ ? dialogs_() : nullptr; }

    void ShowSynthesizer() override;
    void ShowNeedleSearch() override;

private:
    std::function<UiServices*()> dialogs_;
};

} // namespace zl
