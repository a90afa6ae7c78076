#include "automation/AutoCall.h"
#include "automation/AutomationServer.h"
#include "automation/AutomationTable.h"
#include "automation/ScannerAccess.h"
#include "acquisition/Device.h"
#include "acquisition/Scanner.h"
#include "acquisition/ScannerCalibrator.h"

namespace zl {

namespace {

TAutoValue GetApplication(TCall&) { return TObjectPath{std::string(TAutomationServer::kRootPath)}; }

TAutoValue GetName(TCall&)
{
    if (!Device)
        return std::string();
    return Device->GetIdentification(ScannerCalibrator ? ScannerCalibrator->SerialNumber() : 0);
}

// Not while the new link settles: at its end the main window starts the
// sweep over, which would throw away a trigger set up by a client meanwhile
// (an armed or triggered single sweep would be armed again, never measured).
TAutoValue GetReady(TCall&)
{
    const TScanner* scanner = FindScanner();
    return scanner && scanner->Connected() && !scanner->Settling();
}

// Stops the sweep; a continuous sweep starts over, a single one is given up.
TAutoValue Abort(TCall&)
{
    TScanner* scanner = FindScanner();
    if (!scanner)
        return {};
    scanner->StopSweep();
    if (scanner->TriggerMode() == kTriggerContinuous)
        scanner->StartSweep(0);
    else if (scanner->TriggerMode() == kTriggerSingle)
        scanner->SetTriggerMode(kTriggerHold);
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
}

} // namespace zl
