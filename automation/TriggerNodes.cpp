#include "acquisition/Scanner.h"
#include "automation/AutoCall.h"
#include "automation/AutoErrors.h"
#include "automation/AutomationTable.h"
#include "automation/MainWindowChannels.h"
#include "automation/ScannerAccess.h"
#include "automation/SweepWaits.h"
#include "calibration/SweepHold.h"

#include <cstdint>
#include <memory>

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

// Answers once the triggered sweep has run to its end, never for a sweep
// that did not. The sweep is held from before the trigger: no procedure
// takes it from under the wait, and what would change it is refused.
TAutoValue TriggerAndWait(TCall& c)
{
    MainLoop& loop = c.Channels().Loop();
    TScanner& scanner = ArmedForBus();
    auto hold = std::make_unique<TSweepHold>(SweepHolder::SingleSweep);
    const uint64_t completedBefore = scanner.CompletedSweeps();
    scanner.Trigger();
    WaitForSweepEnd(loop, completedBefore, std::move(hold), c.Defer());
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
