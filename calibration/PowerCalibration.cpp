/*
 * Measures a new power table: the output level at 8 attenuator groups times 11 DAC codes for each
 * frequency of the calibration grid. The power meter is read in one reference sweep only; the 88
 * state sweeps that follow use the reference receiver, and its change from the reference sweep is
 * added to the meter's reading. A sweep that fails or a point without a reading aborts the run and
 * empties the table. Settings are put back first, then the borrowed sweep, and only then are the
 * change and any error announced.
 */
#include "calibration/CalibratorModule.h"

#include "acquisition/Scanner.h"
#include "acquisition/SynthesizerZL2650.h"
#include "calibration/CalibrationHost.h"
#include "calibration/DateTime.h"
#include "calibration/IfImageCheck.h"
#include "calibration/ServiceSweep.h"
#include "calibration/SweepBorrow.h"
#include "display/LangModule.h"
#include "model/Range.h"
#include "platform/NumberText.h"
#include "platform/UiServices.h"

#include <cmath>
#include <optional>

namespace zl {

namespace {

// IF bandwidth of the state sweeps of groups 5, 6 and 7; the others keep the reference sweep's.
constexpr int32_t kReferenceIFBandwidth = 1000;
// Indexed by g - 5, so group 6 sweeps with 100.
constexpr int32_t kQuietGroupIFBandwidth[3] = {300, 100, 30};

double ReceiverLevel(const TRange& range, int j) { return LevelDb(std::abs(range.Point(j)->RefValue)); }

std::string StateCaption(int step)
{
    // The step is counted from 0, so the captions run from 0/88 to 87/88.
    const std::string counts = FormatInt(step) + "/" + FormatInt(TPowerCodesOfFreq::kGroups * TPowerCodesOfFreq::kCodes);
    return std::string(PickText("Attenuator Test [", "Тест аттенюатора [")) + counts + "]";
}

} // namespace

void TCalibratorModule::PowerCalibration()
{
    const TServiceHost host(Host);
    if (!host)
        return;
    TScanner& scanner = *host.scanner;
    bool aborted = false;
    // The first frequency the meter gave no reading at.
    std::optional<double> unread;
    {
        TSweepBorrow borrow(scanner, SweepHolder::PowerCalibration);
        // Runs before the sweep is given back, also on an exception.
        struct Finish {
            TCalibratorModule& module;
            // Stays null until AddRange has returned, so an exception before that leaves no range
            // to reset. The borrow owns the range and is destroyed after this object, so the
            // pointer is still valid in the destructor.
            TRange* range = nullptr;
            ~Finish()
            {
                module.PowerTableTime = NowDateTime();
                if (range)
                    range->SetPowerMeterMode(false);
                module.powerCorrectionOff_ = false;
                if (SynthesizerZL2650)
                    SynthesizerZL2650->DacMode = TDacMode::StandardCalibration;
            }
        } finish{*this};
        powerCorrectionOff_ = true;
        if (SynthesizerZL2650)
            SynthesizerZL2650->DacMode = TDacMode::StandardCalibration;
        // The reference state is DAC code 800 with the attenuator setting of group 0. Both are
        // fixed before AddRange because that call plans the range.
        scanner.FixedDacCode = static_cast<int16_t>(DacCodeTable[kReferenceCodeIndex]);
        scanner.FixedAttenuator = static_cast<int16_t>(AttenuatorCodeTable[0]);
        RangeParam params = ProcedureParams(kPowerCalibrationPoints, kReferenceIFBandwidth);
        params.SweepMode = kSweepCalGrid;
        TRange& range = borrow.AddRange({}, params);
        finish.range = &range;
        range.SetPowerMeterMode(true);
        // AddRange built the scan list while the meter mode was still off, so it is built again.
        scanner.RebuildScanList();

        if (host.Sweep(PickText("Power Calibration", "Калибровка мощности"))) {
            NewPowerTable.assign(static_cast<size_t>(range.PointCount()), TPowerCodesOfFreq{});
            for (int j = 0; j < range.PointCount(); ++j) {
                TPowerCodesOfFreq& row = NewPowerTable[static_cast<size_t>(j)];
                const double reading = range.GetPointPowerLevel(j);
                // The first three values of a row are the frequency, the meter reading and the
                // receiver level; the state sweeps below rely on the last two.
                row.Values[0] = static_cast<float>(range.Point(j)->Frequency);
                row.Values[1] = static_cast<float>(reading);
                row.Values[2] = static_cast<float>(ReceiverLevel(range, j));
                // A -100 dBm reference would go into the instrument with the table.
                if (reading <= kPowerNotMeasured && !unread)
                    unread = range.Point(j)->Frequency;
            }
            // One unread point is enough to skip all the state sweeps, since every level in its
            // row would be computed from that reading.
            aborted = unread.has_value();
        } else {
            aborted = true;
        }
        // From here the receiver alone follows the level, so the state sweeps run without the
        // meter.
        range.SetPowerMeterMode(false);

        for (int g = 0; g < TPowerCodesOfFreq::kGroups && !aborted; ++g)
            for (int k = 0; k < TPowerCodesOfFreq::kCodes && !aborted; ++k) {
                scanner.FixedDacCode = static_cast<int16_t>(DacCodeTable[static_cast<size_t>(k)]);
                scanner.FixedAttenuator = static_cast<int16_t>(AttenuatorCodeTable[static_cast<size_t>(g)]);
                // A copy of the range's settings; only the bandwidth may differ between states, so
                // the points still match the table's rows.
                RangeParam state = range.Params();
                if (g >= 5)
                    state.CommonIFBW = kQuietGroupIFBandwidth[g - 5];
                ReplanRange(scanner, range, state);
                if (!host.Sweep(StateCaption(TPowerCodesOfFreq::kCodes * g + k))) {
                    aborted = true;
                    break;
                }
                // Bounds the index by both sizes, as the range has been planned again since the
                // table was sized.
                const int n = std::min<int>(range.PointCount(), static_cast<int>(NewPowerTable.size()));
                for (int j = 0; j < n; ++j) {
                    TPowerCodesOfFreq& row = NewPowerTable[static_cast<size_t>(j)];
                    // With a meter reading of -5 dBm and a receiver level of -20 dB at the
                    // reference, a state read at -26 dB is stored as -26 + 20 - 5 = -11 dBm.
                    row.Level(g, k) = static_cast<float>(ReceiverLevel(range, j) - row.Values[2] + row.Values[1]);
                }
            }
        // A partly filled table would hold zeros that look like 0 dBm levels, so none of it is
        // kept.
        if (aborted)
            NewPowerTable.clear();
        scanner.StopSweep();
    }
    Changed();
    // Only a missing reading is explained to the user; a sweep that did not complete ends without
    // a message.
    if (unread)
        if (UiServices* ui = Host ? Host->Dialogs() : nullptr)
            ui->Error(std::string(PickText("No power meter reading at ", "Нет показаний измерителя мощности на "))
                      + FormatFloatGeneral(*unread, 9) + PickText(" MHz: the power calibration was stopped.",
                                                                   " МГц: калибровка мощности прервана."));
}

} // namespace zl
