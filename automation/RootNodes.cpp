#include "automation/AutoCall.h"
#include "automation/AutomationServer.h"
#include "automation/AutomationTable.h"
#include "automation/ScannerAccess.h"
#include "automation/SweepWaits.h"
#include "acquisition/Device.h"
#include "acquisition/Scanner.h"
#include "acquisition/ScannerCalibrator.h"
#include "calibration/CalibratorModule.h"
#include "calibration/SweepHold.h"

namespace zl {

namespace {

TAutoValue GetApplication(TCall&) { return TObjectPath{std::string(TAutomationServer::kRootPath)}; }

TAutoValue GetName(TCall&)
{
    if (!Device)
        return std::string();
    return Device->GetIdentification(ScannerCalibrator ? ScannerCalibrator->SerialNumber() : 0);
}

// Ready means the instrument measures for the client now. Not while the new
// link is brought into service: at its end the main window starts the sweep
// over, which would throw away a trigger set up by a client meanwhile (an
// armed or triggered single sweep would be armed again, never measured), and
// a standard measured meanwhile would never end. Nor while the calibrator's
// start-up check holds the sweep.
TAutoValue GetReady(TCall&)
{
    const TScanner* scanner = FindScanner();
    return scanner && scanner->Connected() && !scanner->Settling() &&
           !(CalibratorModule && CalibratorModule->StartupCheckRunning());
}

// Stops the sweep; a continuous sweep starts over, a single one is given
// up, and every client waiting for its single sweep is told so.
void AbortSweep()
{
    if (TScanner* scanner = FindScanner()) {
        scanner->StopSweep();
        if (scanner->TriggerMode() == kTriggerContinuous)
            scanner->StartSweep(0);
        else if (scanner->TriggerMode() == kTriggerSingle)
            scanner->SetTriggerMode(kTriggerHold);
    }
    AbortSweepWaits();
}

// Always succeeds. What holds the sweep is given up: a standard being
// measured (or about to be) answers an error and stores nothing, a service
// tool stops; a client's single sweep answers that it was aborted. The
// abort applies, and answers, once the sweep is the user's again, so that a
// setter sent after the answer is taken.
TAutoValue Abort(TCall& c)
{
    if (!TSweepHold::Held()) {
        AbortSweep();
        return {};
    }
    TSweepHold::GiveUp();
    TSweepHold::WhenFree([reply = c.Defer()] {
        AbortSweep();
        reply(TAutoReply::Empty());
    });
    return {};
}

} // namespace

void AddRootNodes(TNodeTable& t)
{
    using enum TAutoType;
    using enum TSuffixRule;

    t.Node("")
        .Child("SCPI")
        .Get("Application", ObjectPath, GetApplication)
        .Get("NAME", Text, GetName)
        .Get("Ready", Bool, GetReady);
    t.Node("SCPI")
        .Method("ABORt", Abort)
        .Deferred()
        .EndsProcedure()
        .Child("CALCulate", Channel)
        .Child("DISPlay")
        .Child("IEEE4882")
        .Child("INITiate", Channel)
        .Child("MMEMory")
        .Child("SENSe", Channel)
        .Child("SOURce", Channel)
        .Child("SYSTem")
        .Child("TRIGger")
        .Child("STATus")
        .Child("OUTPut")
        .Child("HCOPy")
        .Child("SERVice");

    // Declared beside the tree, the observer and the events it would send:
    // nothing hands them out and nothing answers them.
    t.DeclaredInterface("IStateObserver").Method("Advise", nullptr, {{"Sink", ObjectPath}}).Method("Unadvise");
    t.DeclaredInterface("IStateObserverEvents").Method("OnStateChange", nullptr, {{"State", Int32}});
}

} // namespace zl
