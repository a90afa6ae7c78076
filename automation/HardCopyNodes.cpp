#include "acquisition/Device.h"
#include "acquisition/Scanner.h"
#include "acquisition/ScannerCalibrator.h"
#include "automation/AutoCall.h"
#include "automation/AutomationTable.h"
#include "automation/MainWindowChannels.h"
#include "automation/ScannerAccess.h"
#include "calibration/SweepHold.h"

namespace zl {

namespace {

TAutoValue Nothing(TCall&) { return {}; }

TAutoValue GetImage(TCall& c) { return c.Channels().GetPrintImageText(); }
TAutoValue PutImage(TCall& c)
{
    c.Channels().SetPrintImageText(ReadText(c.Value()));
    return {};
}
TAutoValue GetPaint(TCall& c) { return c.Channels().GetPrintColorText(); }
TAutoValue PutPaint(TCall& c)
{
    c.Channels().SetPrintColorText(ReadText(c.Value()));
    return {};
}
TAutoValue PrintNow(TCall& c)
{
    c.Channels().PrintNow();
    return {};
}
TAutoValue GetStamp(TCall& c) { return c.Channels().GetPrintTime(); }
TAutoValue PutStamp(TCall& c)
{
    c.Channels().SetPrintTime(ReadBool(c.Value()));
    return {};
}

TAutoValue GetIdentification(TCall&)
{
    if (!Device)
        return std::string();
    return Device->GetIdentification(ScannerCalibrator ? ScannerCalibrator->SerialNumber() : 0);
}

// After a reset the instrument waits to be initiated.
TAutoValue Reset(TCall& c)
{
    c.Channels().Preset();
    RequireScanner().SetTriggerMode(kTriggerHold);
    return {};
}

// The software trigger counts only with the bus source, and never fails.
// While a procedure holds the sweep it is the procedure's, not the client's
// to trigger: nothing happens.
TAutoValue SoftwareTrigger(TCall&)
{
    if (TSweepHold::Held())
        return {};
    if (TScanner* scanner = FindScanner(); scanner && scanner->TriggerSource() == kTriggerBus)
        scanner->Trigger();
    return {};
}

} // namespace

// Hard copy and the IEEE 488.2 common commands.
void AddHardCopyNodes(TNodeTable& t)
{
    using enum TAutoType;

    t.Node("HCOPy")
        .Method("ABORt", Nothing)
        .Property("IMAGe", Text, GetImage, PutImage)
        .Method("IMMediate", PrintNow)
        .Property("PAINt", Text, GetPaint, PutPaint)
        .Child("DATE");
    t.Node("HCOPy:DATE").Property("STAMp", Bool, GetStamp, PutStamp);
    t.Node("IEEE4882")
        .Get("IDN", Text, GetIdentification)
        .Method("RST", Reset)
        .RefusedWhileHeld()
        .Method("TRG", SoftwareTrigger)
        .Method("WAI", Nothing)
        .Method("CLS", Nothing);
}

} // namespace zl
