/*
 * Binds the service soft keys to the meter, scanner, calibrator and synthesizer behind
 * IServiceTargets. Register stores lambdas under the callback names that the key table uses, so a
 * press, a typed value or a step arrives here by string. The two Update methods carry state the
 * other way, from the targets to captions, enabling and check marks. PowerResponse is the one
 * longer procedure: it zeroes the sensor with RF off, checks the output and then calibrates. The
 * handlers keep references to this object and its targets, so both must outlive the TKeyHandlers
 * they are registered in.
 */
#include "ui/keys/ServiceKeys.h"

#include "model/Numeric.h"
#include "platform/Folders.h"
#include "platform/NumberText.h"
#include "platform/Saturate.h"
#include "platform/UiServices.h"
#include "ui/keys/KeyHandlers.h"
#include "ui/keys/KeyTexts.h"
#include "ui/keys/ServiceTargets.h"
#include "ui/keys/SoftKeyView.h"

#include <cmath>
#include <string>

namespace zl {

namespace {

// One step of the measured-reference key, in the same tenth of a hertz that its sub-caption shows.
constexpr double kReferenceStep = 0.1; // Hz

std::string Decibels(double value) { return FormatFloatGeneral(value, 6) + "dB"; }

void Show(UiServices* ui, const char* caption, const std::string& text, MessageIcon icon)
{
    // Without a UI service the text is dropped and the caller carries on, so a procedure must not
    // depend on the box having been seen.
    if (ui)
        ui->ShowMessage(MessageBoxRequest{caption, text, icon, {MessageButton::Ok}});
}

// Sets RF off for its lifetime and then puts back what it was, also on a throw.
class RFOffScope {
public:
    // The old state is read before RF is switched off; the other way round the destructor would
    // restore "off" every time. If RF was off already, it stays off afterwards.
    explicit RFOffScope(IServiceTargets& targets) : targets_(targets), wasOff_(targets.RFOff())
    {
        targets_.SetRFOff(true);
    }
    ~RFOffScope() { targets_.SetRFOff(wasOff_); }
    // A copy would restore the RF state a second time, perhaps after someone else had changed it.
    RFOffScope(const RFOffScope&) = delete;
    RFOffScope& operator=(const RFOffScope&) = delete;

private:
    IServiceTargets& targets_;
    bool wasOff_;
};

} // namespace

double TServiceKeys::MeasuredReferenceHz() const
{
    // Nominal frequency in Hz plus the offset. With a reference of 20 MHz, a divider of 2 and an
    // offset of 5 Hz this gives 20 / 2 * 1e6 + 5 = 10000005 Hz.
    return targets_.ReferenceFreq() / targets_.ReferenceDivider() * 1e6 + targets_.ReferenceOffsetHz();
}

void TServiceKeys::PowerResponse()
{
    bool zeroed = false;
    {
        // The inner block ends the scope right after zeroing, so RF is back in its former state
        // before an error box opens and before the linearity check measures the output.
        RFOffScope rfOff(targets_);
        zeroed = targets_.ZeroMeter();
    }
    UiServices* ui = targets_.Dialogs();
    if (!zeroed) {
        Show(ui, "Error!", "Error in Power Sensor Zeroing", MessageIcon::Error);
        return;
    }
    // Must run before Clearance and Nonlinearity are read, since these hold the results of the
    // check.
    targets_.LinearityCheck();
    // A clearance of 0 or less means that +3 dBm was reached. A shortfall of 0.5 shows "Clearance
    // is 0.5dB" and ends the procedure without calibrating.
    if (const double clearance = targets_.Clearance(); clearance > 0) {
        Show(ui, "Error!", "Power Level +3dBm failed\nClearance is " + Decibels(clearance), MessageIcon::Error);
        return;
    }
    // Above 1 dB the user is only told; the calibration below still runs once the box is closed.
    if (const double nonlinearity = targets_.Nonlinearity(); nonlinearity > 1)
        Show(ui, "Notice!", "Nonlinearity is " + Decibels(nonlinearity), MessageIcon::Information);
    targets_.PowerCalibration();
}

void TServiceKeys::Register(TKeyHandlers& handlers)
{
    IServiceTargets& t = targets_;

    // ---- Power sensor ----
    handlers.SetClick("btSensorClick", [this, &t](const TKeySender* sender) {
        // The key's Tag is the meter type itself. A call without a sender leaves the type alone
        // but still goes back from the page.
        if (sender)
            t.SetMeterType(sender->tag);
        view_.ReturnFromPage("bbPowerMeterModel");
    });
    handlers.SetGetValue("btGpibBoardGetValue", [&t] { return double(t.GpibBoard()); });
    // NaN and infinities are ignored, so the meter keeps its board number.
    handlers.SetSetValue("btGpibBoardSetValue", [&t](double value) {
        if (std::isfinite(value))
            t.SetGpibBoard(SaturateToInt(value));
    });
    handlers.SetGetValue("btGpibAddressGetValue", [&t] { return double(t.GpibAddress()); });
    handlers.SetSetValue("btGpibAddressSetValue", [&t](double value) {
        if (std::isfinite(value))
            t.SetGpibAddress(SaturateToInt(value));
    });
    // One key works both ways: an idle meter is connected, and a meter in any other state is
    // disconnected.
    handlers.SetClick("btStatusPowerMeterClick", [&t](const TKeySender*) {
        if (t.MeterIdle())
            t.ConnectMeter();
        else
            t.DisconnectMeter();
    });

    // ---- Power calibration ----
    handlers.SetClick("btPowerCalibrationClick", [this](const TKeySender*) { PowerResponse(); });
    handlers.SetClick("btPowerApplyClick", [&t](const TKeySender*) { t.ApplyPowerCalibration(); });
    handlers.SetClick("btPowerCancelClick", [&t](const TKeySender*) { t.DiscardPowerCalibration(); });
    // The target stores the "off" flag, so the toggle negates that and not an "on" state.
    handlers.SetClick("btPowerCorrectionClick",
                      [&t](const TKeySender*) { t.SetPowerCorrectionOff(!t.PowerCorrectionOff()); });

    // ---- Windows and the factory test page ----
    handlers.SetClick("btSynthesizerClick", [&t](const TKeySender*) {
        // Other models have no reaction to this key. Without a device the index is -1, which also
        // fails the test.
        if (t.ModelIndex() == 0)
            t.Windows().ShowSynthesizer();
    });
    handlers.SetClick("btSearchNeedlesClick", [&t](const TKeySender*) { t.Windows().ShowNeedleSearch(); });
    for (const char* idle : {"btNewFactoryTestClick", "btNeedleSearchClick", "btNoiseNeedleSearchClick"})
        handlers.SetClick(idle, [](const TKeySender*) {});
    handlers.SetClick("btOpenFactoryTestClick", [&t](const TKeySender*) {
        UiServices* ui = t.Dialogs();
        if (!ui)
            return;
        // "Beside the program" is the data folder, which is the program's own when writable.
        FileDialogRequest request;
        request.folder = DataSubfolder("PerformanceTest", true);
        request.filters = {{"Factory Test Files (*.fct)", "*.fct"}, {"All files (*.*)", "*.*"}};
        // The page only shows the factory test files: nothing reads the one chosen.
        (void)ui->OpenFile(request);
    });
    handlers.SetClick("btCheckSpacingClick", [&t](const TKeySender*) { t.OscillatorTuningTest(); });
    handlers.SetClick("btSaveEEPROMClick", [&t](const TKeySender*) { t.SaveMemory(); });
    handlers.SetClick("btCheckEEPROMClick", [&t](const TKeySender*) { t.CheckMemory(); });
    handlers.SetClick("btClearEEPROMClick", [&t](const TKeySender*) { t.ClearMemory(); });
    handlers.SetClick("btLoadEEPROMClick", [&t](const TKeySender*) {
        // Nothing is read unless the sweep could be stopped. The order matters: stop, load,
        // rebuild the ranges from the new data, and only then sweep again.
        if (!t.StopSweep())
            return;
        t.LoadMemory();
        // The band shifts read may plan every point anew.
        t.RebuildAllRanges();
        t.StartSweep();
    });

    // ---- Reference offset ----
    handlers.SetClick("btRefOffsetOnClick",
                      [&t](const TKeySender*) { t.SetReferenceCorrectionEnabled(!t.ReferenceCorrectionEnabled()); });
    handlers.SetGetValue("btReferenceValueGetValue", [this] { return MeasuredReferenceHz(); });
    // The unit is registered under the getter's name, because the getter is what identifies the
    // value.
    handlers.SetUnitFactor("btReferenceValueGetValue", [] { return kUnitHz; });
    handlers.SetSetValue("btReferenceValueSetValue", [this, &t](double value) {
        // The user types the measured frequency and the offset is derived from it. Measured minus
        // offset is the nominal value: with 10000000 Hz nominal, typing 10000005 stores 5 whatever
        // the offset was before.
        if (std::isfinite(value))
            t.SetReferenceOffsetHz(value - (MeasuredReferenceHz() - t.ReferenceOffsetHz()));
    });
    handlers.SetIncrement("btReferenceValueIncrement",
                          [](double& value, int n) { RoundToStep(value, n, kReferenceStep); });
}

void TServiceKeys::UpdatePowerMeterButtons()
{
    const int type = targets_.MeterType();
    // Works because the Tags of the model keys are the same numbers that SetMeterType takes.
    view_.CheckKeyByTag("bbPowerMeterModel", type);
    // The sensor page can be opened only while the meter is idle, as its settings are not taken
    // otherwise.
    view_.SetKeyEnabled("btPowerMeter", targets_.MeterIdle());
    const std::string name = targets_.MeterTypeName();
    view_.SetTitleSubCaption("bbPowerMeterModel", name);
    view_.SetKeySubCaption("btPowerMeterModel", name);
    view_.SetKeySubCaption("btPowerMeter", name);
    // Type 1 is the GPIB sensor in the key table. For other types the address and board stay
    // visible but disabled.
    const bool gpib = type == 1;
    view_.SetKeySubCaption("btGpibAddress", std::to_string(targets_.GpibAddress()));
    view_.SetKeyEnabled("btGpibAddress", gpib);
    view_.SetKeySubCaption("btGpibBoard", std::to_string(targets_.GpibBoard()));
    view_.SetKeyEnabled("btGpibBoard", gpib);
    view_.SetKeySubCaption("btStatusPowerMeter", targets_.MeterStatusText());
}

void TServiceKeys::UpdateRefOffsetButtons()
{
    const bool on = targets_.ReferenceCorrectionEnabled();
    // The state appears twice: on the key that leads to the page and on the switch within it.
    view_.SetKeySubCaption("btRefOffset", OnOffText(on));
    view_.SetKeySubCaption("btRefOffsetOn", OnOffText(on));
    view_.SetKeySubCaption("btReferenceValue",
                           FormatFloatDecimals(MeasuredReferenceHz(), 0, 1) + Pick(" Hz", " Гц"));
    view_.ArrangeStatusBar();
    view_.SetPanelVisible("bRefOffset", on);
}

} // namespace zl
