#include "acquisition/Scanner.h"
#include "automation/AutoCall.h"
#include "automation/AutoErrors.h"
#include "automation/AutomationTable.h"
#include "automation/MainWindowChannels.h"
#include "automation/ScannerAccess.h"
#include "automation/SweepWaits.h"

#include <cstdint>

namespace zl {

namespace {

TAutoValue GetContinuous(TCall&) { return RequireScanner().TriggerMode() == kTriggerContinuous; }
TAutoValue PutContinuous(TCall& c)
{
    RequireScanner().SetTriggerMode(ReadBool(c.Value()) ? kTriggerContinuous : kTriggerHold);
    return {};
}

// Only a held instrument is initiated: one sweep of every shown channel
// (with the bus source the sweep is armed and waits for its trigger).
TAutoValue Initiate(TCall&)
{
    TScanner& scanner = RequireScanner();
    if (scanner.TriggerMode() != kTriggerHold)
        throw ScpiError(kErrInitIgnored);
    scanner.SetTriggerMode(kTriggerSingle);
    return {};
}

TAutoValue GetSource(TCall&) { return RequireScanner().GetTriggerSourceText(); }
TAutoValue PutSource(TCall& c)
{
    RequireScanner().SetTriggerSourceText(ReadText(c.Value()));
    return {};
}

constexpr int kErrTriggerState = 211;

// The scanner, armed for a trigger the bus may give; 211 otherwise.
TScanner& ArmedForBus()
{
    TScanner& scanner = RequireScanner();
    if (scanner.Sweeping() != kSweepArmed)
        throw AbortError(kErrTriggerState, "Trigger system is not in the trigger wait state");
    if (scanner.TriggerSource() == kTriggerExternal)
        throw AbortError(kErrTriggerState, "Invalid trigger source");
    return scanner;
}

TAutoValue TriggerNow(TCall&)
{
    ArmedForBus().Trigger();
    return {};
}

// Answers once a whole sweep has run to its end after the trigger, never
// for a sweep that did not. The wait holds nothing: other clients' calls,
// the user and procedures run inside it as at any other time, and a client
// that leaves takes its wait with it.
TAutoValue TriggerAndWait(TCall& c)
{
    MainLoop& loop = c.Channels().Loop();
    TScanner& scanner = ArmedForBus();
    const uint64_t completedBefore = scanner.CompletedSweeps();
    scanner.Trigger();
    c.WhenCallerLeaves(WaitForSweepEnd(loop, completedBefore, c.Defer()));
    return {};
}

TAutoValue GetOutput(TCall&) { return !RequireScanner().RFOff(); }
TAutoValue PutOutput(TCall& c)
{
    RequireScanner().SetRFOff(!ReadBool(c.Value()));
    return {};
}

} // namespace

// Initiate, trigger and RF output: the one sweep sequencer's trigger mode,
// trigger source and RF switch.
void AddTriggerNodes(TNodeTable& t)
{
    using enum TAutoType;

    t.Node("INITiate")
        .Property("CONTinuous", Bool, GetContinuous, PutContinuous)
        .RefusedWhileHeld()
        .Method("IMMediate", Initiate)
        .RefusedWhileHeld();
    t.Node("TRIGger").Child("SEQuence");
    t.Node("TRIGger:SEQuence")
        .Property("SOURce", Text, GetSource, PutSource)
        .RefusedWhileHeld()
        .Method("IMMediate", TriggerNow)
        .RefusedWhileHeld()
        .Method("SINGle", TriggerAndWait)
        .Deferred()
        .RefusedWhileHeld();
    t.Node("OUTPut").Property("STATe", Bool, GetOutput, PutOutput).RefusedWhileHeld();
}

} // namespace zl
