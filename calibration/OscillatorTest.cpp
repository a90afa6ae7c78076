/*
 * Measures how far the synthesizer's signal and heterodyne shifts can be moved before the
 * reference receiver's level departs from its nominal trace, and reports four margins in a message
 * box. One sweep at the nominal shifts gives the reference levels. Up to 24 further sweeps, six
 * per direction, plan the range again with one pair shifted and compare the levels point by point.
 * The step number alone decides both the shift applied and the margin stored for it.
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
#include "model/Range.h"
#include "platform/NumberText.h"
#include "platform/Utf8.h"
#include "platform/UiServices.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zl {

namespace {

constexpr double kNominalSignalShift = 20;
constexpr double kNominalHeterShift = 0;
constexpr double kDeviationLimitDb = 10;
constexpr int kStepsPerGroup = 6;
constexpr int kSteps = 24;

struct TShifts {
    double signal1, signal2, heter1, heter2;
};

TShifts ShiftsInForce(const TSynthesizerZL2650& s) { return {s.SignalShift1, s.SignalShift2, s.HeterShift1, s.HeterShift2}; }

void SetShifts(TSynthesizerZL2650& s, const TShifts& shifts)
{
    s.SignalShift1 = shifts.signal1;
    s.SignalShift2 = shifts.signal2;
    s.HeterShift1 = shifts.heter1;
    s.HeterShift2 = shifts.heter2;
}

constexpr TShifts kNominal{kNominalSignalShift, kNominalSignalShift, kNominalHeterShift, kNominalHeterShift};

// Step i of the test: the shift value of its pair and the margin it stands for.
double StepShift(int i)
{
    // Steps 0-5 give 20 up to 70, 6-11 give 10 down to -40, 12-17 give 20 up to 70 and 18-23 give
    // -30 down to -80.
    if (i < 6)
        return 20 + 10.0 * i;
    if (i < 12)
        return 20 - 10.0 * (i - 5);
    if (i < 18)
        return 10.0 * (i - 10);
    return -10.0 * (i - 15);
}

double StepMargin(int i)
{
    const double value = StepShift(i);
    // The margin is the distance from the pair's nominal shift, positive in both directions: step
    // 8 shifts the signal pair to -10, which is 30 below its nominal 20.
    switch (i / kStepsPerGroup) {
    case 0: return value - 20;
    case 1: return 20 - value;
    case 2: return value;
    default: return -value;
    }
}

// "% .9lf" cut to its first five characters.
std::string MarginText(double value)
{
    // The leading space takes the place of a sign, so 50 gives " 50.0" and 0 gives " 0.00".
    const std::string text = (value < 0 ? "" : " ") + FormatFixed(value, 9);
    return Utf8Left(text, 5);
}

std::vector<double> ReferenceLevels(const TRange& range)
{
    std::vector<double> levels;
    for (int i = 0; i < range.PointCount(); ++i)
        levels.push_back(LevelDb(std::abs(range.Point(i)->RefValue)));
    return levels;
}

} // namespace

std::string TCalibratorModule::TuningReport(const std::array<double, 4>& margins)
{
    static constexpr const char* kLabels[4] = {"Сигнал +", "Сигнал -", "Гетеродин +", "Гетеродин -"};
    std::string text = "Запас по перестройке частоты генераторов:";
    for (size_t g = 0; g < 4; ++g)
        text += std::string("\n") + kLabels[g] + MarginText(margins[g]) + " МГц";
    return text;
}

void TCalibratorModule::OscillatorTuningTest()
{
    if (Device && Device->ModelIndex != 0)
        return;
    const TServiceHost host(Host);
    if (!host || !SynthesizerZL2650)
        return;
    TScanner& scanner = *host.scanner;
    TSynthesizerZL2650& synth = *SynthesizerZL2650;
    const TShifts before = ShiftsInForce(synth);
    {
        TSweepBorrow borrow(scanner, SweepHolder::OscillatorTest);
        // Only once the sweep is taken: a refused test leaves the last margins.
        TuningMargins = {};
        // Declared after the borrow and so destroyed before it: the shifts are back when the
        // user's ranges are enabled and the scan list is rebuilt, also on an exception.
        struct Restore {
            TSynthesizerZL2650& synth;
            TShifts shifts;
            ~Restore() { SetShifts(synth, shifts); }
        } restore{synth, before};
        // Must come before AddRange, which already plans the range with the shifts in force.
        SetShifts(synth, kNominal);
        TRange& range = borrow.AddRange({}, ProcedureParams(201, 30000));
        const char* caption = PickText("Oscillator Tuning Test", "Тест перестройки генераторов");
        if (host.Sweep(caption)) {
            const std::vector<double> reference = ReferenceLevels(range);
            double largest = 0;
            for (int i = 0; i < kSteps; ++i) {
                // Both pairs go back to nominal first, so that a heterodyne step does not keep the
                // last signal shift.
                SetShifts(synth, kNominal);
                if (i / kStepsPerGroup < 2)
                    synth.SignalShift1 = synth.SignalShift2 = StepShift(i);
                else
                    synth.HeterShift1 = synth.HeterShift2 = StepShift(i);
                ReplanRange(scanner, range, range.Params());
                // A sweep that does not complete ends the test; margins stored so far are still
                // reported, and groups not reached show 0.
                if (!host.Sweep(caption))
                    break;
                const std::vector<double> levels = ReferenceLevels(range);
                for (size_t j = 0; j < levels.size() && j < reference.size(); ++j)
                    largest = std::max(largest, std::abs(levels[j] - reference[j]));
                // Stored before the limit is tested, so the step that exceeds the limit counts: a
                // group ended at step 2 reports 20.
                TuningMargins[static_cast<size_t>(i / kStepsPerGroup)] = StepMargin(i);
                if (largest > kDeviationLimitDb) {
                    largest = 0;
                    // Lands on the group's last step and lets the loop's increment enter the next
                    // group: from step 8, i becomes 11, then 12.
                    i = (i / kStepsPerGroup + 1) * kStepsPerGroup - 1;
                }
            }
        }
        scanner.StopSweep();
        range.SetEnabled(false);
    }
    // Once the sweep is the user's again: nothing (ABORt, a client's call)
    // waits for the box to close.
    if (UiServices* ui = Host->Dialogs())
        ui->ShowMessage({"Отчет", TuningReport(TuningMargins), MessageIcon::None, {MessageButton::Ok}});
}

} // namespace zl
