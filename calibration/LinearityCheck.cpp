/*
 * Sweeps one borrowed range twice, at two fixed DAC codes, and compares how much the power meter
 * and the reference receiver each changed between the sweeps. The largest disagreement becomes
 * Nonlinearity, the largest shortfall below 3 dBm becomes Clearance, and every point goes into a
 * log file. The sweep is given back before the results are worked out. The same module members
 * also start the IF image check and tell whether it is still running.
 */
#include "calibration/CalibratorModule.h"

#include "acquisition/Device.h"
#include "acquisition/Scanner.h"
#include "acquisition/SynthesizerZL2650.h"
#include "calibration/CalibrationHost.h"
#include "calibration/IfImageCheck.h"
#include "calibration/ServiceSweep.h"
#include "calibration/SweepBorrow.h"
#include "display/LangModule.h"
#include "model/ModeFlags.h"
#include "model/Range.h"
#include "model/TextRoutines.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "platform/NumberText.h"
#include "platform/UiServices.h"

#include <cmath>
#include <vector>

namespace zl {

namespace {

// What one linearity sweep saw at a point.
struct TLevelRow {
    double Frequency = 0; // MHz
    double Power = 0;     // power meter, dBm
    double Receiver = 0;  // 20*log10 |Abs R|, dB
};

// Rows keep the order of the range's points, so two sweeps of one range can be paired by index. A
// zero receiver value gives -180 dB, not minus infinity, because LevelDb raises it to 1e-9 first.
std::vector<TLevelRow> ReadLevels(const TRange& range)
{
    std::vector<TLevelRow> rows;
    for (int i = 0; i < range.PointCount(); ++i) {
        const TFPoint& p = *range.Point(i);
        rows.push_back({p.Frequency, range.GetPointPowerLevel(i), LevelDb(std::abs(p.RefValue))});
    }
    return rows;
}

// No device counts as model 0, so its absence alone does not stop StartIfImageCheck.
bool ModelZero() { return !Device || Device->ModelIndex == 0; }

} // namespace

void TCalibratorModule::LinearityCheck()
{
    const TServiceHost host(Host);
    if (!host)
        return;
    TScanner& scanner = *host.scanner;
    const int downCode = SynthesizerZL2650 ? SynthesizerZL2650->DownCode : 400;
    const int upCode = SynthesizerZL2650 ? SynthesizerZL2650->UpCode : 2000;
    std::vector<TLevelRow> down, up;
    {
        TSweepBorrow borrow(scanner, SweepHolder::LinearityCheck);
        // Only once the sweep is taken: a refused check leaves the last results.
        Nonlinearity = 0;
        Clearance = 0;
        // Runs before the sweep is given back, also on an exception.
        struct Restore {
            TCalibratorModule& module;
            TRange* range = nullptr;
            ~Restore()
            {
                // The pointer stays null until AddRange has returned, so an exception before that
                // skips this step and still resets the rest.
                if (range)
                    range->SetPowerMeterMode(false);
                module.powerCorrectionOff_ = false;
                if (SynthesizerZL2650)
                    SynthesizerZL2650->DacMode = TDacMode::StandardCalibration;
            }
        } restore{*this};
        powerCorrectionOff_ = true;
        if (SynthesizerZL2650)
            SynthesizerZL2650->DacMode = TDacMode::StandardCalibration;
        scanner.FixedDacCode = static_cast<int16_t>(downCode);
        scanner.FixedAttenuator = 0;
        TRange& range = borrow.AddRange({}, ProcedureParams(21, 300));
        restore.range = &range;
        range.SetPowerMeterMode(true);
        scanner.RebuildScanList();
        const char* caption = PickText("Linearity Check", "Проверка линейности");
        // A sweep that does not succeed leaves its vector empty. The second sweep runs even then,
        // and the size test after the block ends the check with both results at 0.
        if (host.Sweep(caption))
            down = ReadLevels(range);
        scanner.FixedDacCode = static_cast<int16_t>(upCode);
        // Only the DAC code has changed, so the same range is planned again with its own
        // parameters and both sweeps share their points.
        ReplanRange(scanner, range, range.Params());
        if (host.Sweep(caption))
            up = ReadLevels(range);
    }
    if (up.empty() || up.size() != down.size())
        return;
    std::string log;
    for (size_t i = 0; i < up.size(); ++i) {
        // Comparing changes cancels any constant offset between meter and receiver. Power going
        // from -10.0 to 5.0 gives dP = 15.0, receiver going from -34.8 to -20.0 gives dR = 14.8,
        // and nl is 0.2 dB.
        const double dP = up[i].Power - down[i].Power;
        const double dR = up[i].Receiver - down[i].Receiver;
        const double nl = std::abs(dP - dR);
        if (nl > Nonlinearity)
            Nonlinearity = nl;
        // An upper level of 1.2 dBm gives 1.8. Points at 3 dBm or more add nothing, so Clearance
        // stays 0 when all of them reach it.
        if (up[i].Power < 3.0 && 3.0 - up[i].Power > Clearance)
            Clearance = 3.0 - up[i].Power;
        log += LinearityLogLine(up[i].Frequency, up[i].Power, down[i].Power, up[i].Receiver, down[i].Receiver, nl)
            + "\r\n";
    }
    const std::string path = ProgramFolder() + kLinearityLogName;
    // Nonlinearity and Clearance are already stored, so a failed write costs only the log and,
    // where the host has dialogs, shows a message.
    try {
        WriteFileAtomic(path, log);
    } catch (const FileError&) {
        if (UiServices* ui = Host ? Host->Dialogs() : nullptr)
            ui->Error(std::string(PickText("Cannot write ", "Не удалось записать ")) + path);
    }
}

// The line end is left to the caller.
std::string TCalibratorModule::LinearityLogLine(double frequency, double powerUp, double powerDown,
                                                double receiverUp, double receiverDown, double nonlinearity)
{
    // A width of 2 never pads: every value has two decimals.
    return "Freq " + FormatFixed(frequency, 2) + " PUp " + FormatFixed(powerUp, 2) + " PDown " + FormatFixed(powerDown, 2)
        + " RUp " + FormatFixed(receiverUp, 2) + " RDown " + FormatFixed(receiverDown, 2) + " NL "
        + FormatFixed(nonlinearity, 3);
}

bool TCalibratorModule::StartupCheckRunning() const { return IfImageCheck && IfImageCheck->Running(); }

// True only when a check was started. A refusal returns before the old check is touched.
bool TCalibratorModule::StartIfImageCheck()
{
    if (GetModeFlags().demo || (Device && Device->DemoMode) || !ModelZero())
        return false;
    TScanner* scanner = Host ? Host->Scanner() : nullptr;
    MainLoop* loop = Host ? Host->Loop() : nullptr;
    if (!scanner || !loop)
        return false;
    // A check still running from a link that went is over.
    IfImageCheck.reset();
    // The old check is destroyed before this one is built; assignment alone would construct the
    // second while the first was still alive.
    IfImageCheck = std::make_unique<TIfImageCheck>(*scanner, *loop);
    // The pointer is stored before Start, so StartupCheckRunning can already see the check while
    // it starts.
    IfImageCheck->Start();
    return true;
}

} // namespace zl
