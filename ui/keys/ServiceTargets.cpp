/*
 * Forwards the requests of the service keys to the application's global meter, scanner,
 * calibrator, synthesizer and needle-search form. Each call tests its object first, so the keys
 * also work while a module is absent: queries then give a neutral value and commands do nothing.
 * The neutral values are chosen to fit the callers, as they decide which way the procedures in the
 * service keys turn.
 */
#include "ui/keys/ServiceTargets.h"

#include "acquisition/Device.h"
#include "acquisition/PowerMeter.h"
#include "acquisition/Scanner.h"
#include "acquisition/ScannerModule.h"
#include "acquisition/SynthesizerZL2650.h"
#include "calibration/CalibratorModule.h"
#include "calibration/NeedleSearch.h"

namespace zl {

namespace {

// Both levels may be null: the module itself and the scanner in it.
TScanner* AppScanner() { return ScannerModule ? ScannerModule->Scanner : nullptr; }

} // namespace

int TAppServiceTargets::MeterType() const { return PowerMeter ? PowerMeter->MeterType() : 0; }
std::string TAppServiceTargets::MeterTypeName() const { return PowerMeter ? PowerMeter->MeterTypeName() : ""; }
int TAppServiceTargets::GpibBoard() const { return PowerMeter ? PowerMeter->GpibBoard() : 0; }
int TAppServiceTargets::GpibAddress() const { return PowerMeter ? PowerMeter->GpibAddress() : 0; }
// No meter counts as idle, so the sensor page stays reachable and the state key asks for a
// connection, which then does nothing.
bool TAppServiceTargets::MeterIdle() const { return !PowerMeter || PowerMeter->State() == TPowerMeter::kIdle; }
std::string TAppServiceTargets::MeterStatusText() const { return PowerMeter ? PowerMeter->StatusText() : ""; }
void TAppServiceTargets::SetMeterType(int type)
{
    if (PowerMeter)
        PowerMeter->SetMeterType(type);
}
void TAppServiceTargets::SetGpibBoard(int board)
{
    if (PowerMeter)
        PowerMeter->SetGpibBoard(board);
}
void TAppServiceTargets::SetGpibAddress(int address)
{
    if (PowerMeter)
        PowerMeter->SetGpibAddress(address);
}
void TAppServiceTargets::ConnectMeter()
{
    if (PowerMeter)
        PowerMeter->Connect();
}
void TAppServiceTargets::DisconnectMeter()
{
    if (PowerMeter)
        PowerMeter->Disconnect();
}
// A missing meter reads as failed zeroing, which makes the power response stop with an error
// instead of going on to calibrate.
bool TAppServiceTargets::ZeroMeter() { return PowerMeter && PowerMeter->Zero(); }

bool TAppServiceTargets::RFOff() const
{
    const TScanner* scanner = AppScanner();
    // Without a scanner RF reads as "not off", and putting that state back later has no effect.
    return scanner && scanner->RFOff();
}
void TAppServiceTargets::SetRFOff(bool off)
{
    if (TScanner* scanner = AppScanner())
        scanner->SetRFOff(off);
}

void TAppServiceTargets::LinearityCheck()
{
    if (CalibratorModule)
        CalibratorModule->LinearityCheck();
}
// 0 without a calibrator means no shortfall, so no clearance error appears. The nonlinearity of 0
// likewise stays below its notice limit of 1 dB.
double TAppServiceTargets::Clearance() const { return CalibratorModule ? CalibratorModule->Clearance : 0.0; }
double TAppServiceTargets::Nonlinearity() const { return CalibratorModule ? CalibratorModule->Nonlinearity : 0.0; }
void TAppServiceTargets::PowerCalibration()
{
    if (CalibratorModule)
        CalibratorModule->PowerCalibration();
}
void TAppServiceTargets::ApplyPowerCalibration()
{
    if (CalibratorModule)
        CalibratorModule->ApplyPowerCalibration();
}
void TAppServiceTargets::DiscardPowerCalibration()
{
    if (CalibratorModule)
        CalibratorModule->DiscardPowerCalibration();
}
bool TAppServiceTargets::PowerCorrectionOff() const
{
    // A missing calibrator reads as "correction not off"; toggling then changes nothing.
    return CalibratorModule && CalibratorModule->PowerCorrectionOff();
}
void TAppServiceTargets::SetPowerCorrectionOff(bool off)
{
    if (CalibratorModule)
        CalibratorModule->SetPowerCorrectionOff(off);
}
void TAppServiceTargets::OscillatorTuningTest()
{
    if (CalibratorModule)
        CalibratorModule->OscillatorTuningTest();
}

void TAppServiceTargets::SaveMemory()
{
    if (CalibratorModule)
        CalibratorModule->SaveToEeprom();
}

void TAppServiceTargets::CheckMemory()
{
    if (CalibratorModule)
        CalibratorModule->CheckEeprom();
}

void TAppServiceTargets::ClearMemory()
{
    // 4096 is 0x1000, which matches the range 0x0 - 0xFFF in the caption of the key. Change both
    // together.
    if (CalibratorModule)
        CalibratorModule->ClearEeprom(0, 4096);
}

void TAppServiceTargets::LoadMemory()
{
    if (CalibratorModule)
        CalibratorModule->LoadFromEeprom();
}

bool TAppServiceTargets::StopSweep()
{
    TScanner* scanner = AppScanner();
    // The result tells only whether there is a scanner to stop. The caller uses false to give up
    // the memory read before anything has changed.
    if (!scanner)
        return false;
    scanner->StopSweep();
    return true;
}

void TAppServiceTargets::RebuildAllRanges()
{
    if (TScanner* scanner = AppScanner())
        scanner->RebuildAllRanges();
}

void TAppServiceTargets::StartSweep()
{
    if (TScanner* scanner = AppScanner())
        scanner->StartSweep(0);
}

// -1 stands for no device, so that it cannot be taken for model 0, which enables the synthesizer
// window.
int TAppServiceTargets::ModelIndex() const { return Device ? Device->ModelIndex : -1; }
double TAppServiceTargets::ReferenceFreq() const
{
    // Without a synthesizer the default parameters supply the frequency, so the measured-reference
    // key still shows a nominal value.
    return SynthesizerZL2650 ? SynthesizerZL2650->ReferenceFreq : TSynthParams{}.ReferenceFreq;
}
// Read from the class, not from an instance, so it needs no null test.
int TAppServiceTargets::ReferenceDivider() const { return TSynthesizerZL2650::ReferenceDivider; }
double TAppServiceTargets::ReferenceOffsetHz() const
{
    return SynthesizerZL2650 ? SynthesizerZL2650->GetReferenceOffsetHz() : 0.0;
}
void TAppServiceTargets::SetReferenceOffsetHz(double hz)
{
    if (SynthesizerZL2650)
        SynthesizerZL2650->SetReferenceOffsetHz(hz);
}
bool TAppServiceTargets::ReferenceCorrectionEnabled() const
{
    // A missing synthesizer reads as correction off, which also hides the status-bar panel.
    return SynthesizerZL2650 && SynthesizerZL2650->RefCorrectionEnable();
}
void TAppServiceTargets::SetReferenceCorrectionEnabled(bool on)
{
    if (SynthesizerZL2650)
        SynthesizerZL2650->SetReferenceCorrectionEnabled(on);
}

void TAppServiceTargets::ShowSynthesizer()
{
    // The callback is set during start-up. Calling an empty std::function would throw, so until
    // then the key does nothing.
    if (ShowSynthesizerDialog)
        ShowSynthesizerDialog();
}
void TAppServiceTargets::ShowNeedleSearch()
{
    // ShowModal runs the form as a modal window, so the key handler returns only after it is
    // closed.
    if (NeedleSearchFrm)
        NeedleSearchFrm->ShowModal();
}

} // namespace zl
