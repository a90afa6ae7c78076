/*
 * Passes presses of the trigger and RF output keys to the scanner and shows the scanner's state on
 * the keys and status cells. The click handlers only call a setter and leave the display alone;
 * UpdateTriggerButtons reads everything back from the scanner. Both do nothing while there is no
 * scanner.
 */
#include "ui/keys/TriggerKeys.h"

#include "acquisition/Scanner.h"
#include "model/TextRoutines.h"
#include "ui/keys/KeyHandlers.h"
#include "ui/keys/KeyTargets.h"
#include "ui/keys/KeyTexts.h"
#include "ui/keys/SoftKeyView.h"

namespace zl {

namespace {

constexpr int kTriggerChoices = 3; // the keys of either trigger page

// A source outside the three known codes gives an empty text, which clears the key's sub-caption.
const char* SourceText(uint8_t source)
{
    switch (source) {
    case kTriggerInternal:
        return Pick("Internal", "Внутренний");
    case kTriggerExternal:
        return Pick("External", "Внешний");
    case kTriggerBus:
        return Pick("Bus", "Шина");
    default:
        return "";
    }
}

// Single and continuous share one text, so the cell tells only whether the scanner holds or
// measures.
const char* SweepStateText(uint8_t mode)
{
    switch (mode) {
    case kTriggerHold:
        return Pick("Hold", "Стоп");
    case kTriggerSingle:
    case kTriggerContinuous:
        return Pick("Measure", "Измер");
    default:
        return "";
    }
}

} // namespace

void TTriggerKeys::Register(TKeyHandlers& handlers)
{
    handlers.SetClick("btTriggerModeClick", [this](const TKeySender* sender) {
        if (TScanner* scanner = targets_.Scanner(); scanner && sender)
            scanner->SetTriggerMode(static_cast<uint8_t>(sender->tag));
    });
    handlers.SetClick("btTriggerSourceClick", [this](const TKeySender* sender) {
        if (TScanner* scanner = targets_.Scanner(); scanner && sender)
            scanner->SetTriggerSource(static_cast<uint8_t>(sender->tag));
    });
    handlers.SetClick("btRFOutClick", [this](const TKeySender*) {
        if (TScanner* scanner = targets_.Scanner())
            scanner->SetRFOff(!scanner->RFOff());
    });
}

void TTriggerKeys::UpdateTriggerButtons()
{
    const TScanner* scanner = targets_.Scanner();
    if (!scanner)
        return;
    // A click sends the key's tag, while the refresh checks by position, so the keys must stand on
    // their page in the order of the codes 0 to 2.
    const uint8_t source = scanner->TriggerSource();
    const uint8_t mode = scanner->TriggerMode();
    // Keys are checked by their place on the page; other values check none.
    if (source < kTriggerChoices)
        view_.CheckKeyAt("bbTriggerSource", source);
    view_.SetKeySubCaption("btTriggerSource", SourceText(source));
    if (mode < kTriggerChoices)
        view_.CheckKeyAt("bbTrigger", mode);
    view_.SetLabelText("lbTriggerMode", SweepStateText(mode));
    // The text is written only during an overload; otherwise the panel is hidden and the old text
    // stays in the label.
    if (scanner->Overload())
        view_.SetLabelText("lbOverload", Pick("Overload", "Перегрузка"));
    view_.SetPanelVisible("bOverload", scanner->Overload());
    // The scanner stores the off state, so it is inverted here to show On while the output is on.
    view_.SetKeySubCaption("btRFOut", OnOffText(!scanner->RFOff()));
    view_.SetLabelText("lbTemperature", FormatValue(4, "°С", scanner->GetTemperature()));
    view_.ArrangeStatusBar();
}

} // namespace zl
