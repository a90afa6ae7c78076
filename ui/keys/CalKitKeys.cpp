/*
 * Connects the calibration kit keys to the kit module and writes the module's state back into the
 * captions. Handlers are registered by key name and look up the current kit and its selected
 * standard at each press, so they hold no kit pointer that a change of kit could make stale. The
 * value keys share one table, which gives the getter, the setter and the caption the same scale.
 * Handlers only change the model or leave a page; the captions are rewritten in
 * UpdateCalKitButtons. Without a module or a standard the handlers here change nothing.
 */
#include "ui/keys/CalKitKeys.h"

#include "calibration/CalKit.h"
#include "calibration/CalKits.h"
#include "calibration/CalKitsModule.h"
#include "calibration/CalStd.h"
#include "model/FixtParam.h"
#include "platform/Folders.h"
#include "platform/NumberText.h"
#include "platform/UiServices.h"
#include "ui/keys/KeyHandlers.h"
#include "ui/keys/KeyTexts.h"
#include "ui/keys/SoftKeyView.h"

#include <exception>
#include <string>

namespace zl {

namespace {

// Keys btCalKit1 to btCalKit11, for the kits with index 0 to 10.
constexpr int kKitKeys = 11;
constexpr int kThruStandard = 3; // in a kit's own order Short, Open, Load, Thru

// Selects the accessor pair in Stored and Store; Offset is their default branch.
enum class Part { C, L, Offset };

// A value key of the shown standard: the stored value, in SI units, is the
// entered one times `scale`.
struct ValueKey {
    // Base name: Register appends GetValue and SetValue to it, and the caption is written to the
    // key of the bare name.
    const char* key;
    Part part;
    // Counts from 0 within its own part, so C, L and Offset each have an index 0.
    int index;
    double scale;
    // Begins with a space because it is appended directly to the number; empty for the
    // coefficients, which are shown without a unit.
    const char* unitEnglish;
    const char* unitRussian;
};

// An entry of 50 on btStdC0 is stored as 5e-14 and reads back as 50; a loss of 2.2 is stored as
// 2.2e9 and shown as 2.2 GOhm/s. A changed scale alters what is stored for the same entry, not
// just how it looks.
constexpr ValueKey kValueKeys[] = {
    {"btStdC0", Part::C, 0, 1e-15, "", ""},
    {"btStdC1", Part::C, 1, 1e-27, "", ""},
    {"btStdC2", Part::C, 2, 1e-36, "", ""},
    {"btStdC3", Part::C, 3, 1e-45, "", ""},
    {"btStdL0", Part::L, 0, 1e-12, "", ""},
    {"btStdL1", Part::L, 1, 1e-24, "", ""},
    {"btStdL2", Part::L, 2, 1e-33, "", ""},
    {"btStdL3", Part::L, 3, 1e-42, "", ""},
    {"btOffsetDelay", Part::Offset, 0, 1e-12, " ps", " пс"},
    {"btOffsetZ0", Part::Offset, 1, 1.0, " Ohm", " Ом"},
    {"btOffsetLoss", Part::Offset, 2, 1e9, " GOhm/s", " ГОм/с"},
};

TCalKit* CurrentKit() { return CalKitsModule ? CalKitsModule->CurrentKit() : nullptr; }

// Null without a current kit; the callers test the result before using it.
TCalStd* ShownStandard()
{
    TCalKit* kit = CurrentKit();
    return kit ? kit->Standard(kit->SelectedStandard) : nullptr;
}

double Stored(const TCalStd& s, const ValueKey& k)
{
    switch (k.part) {
    case Part::C:
        return s.GetC(k.index);
    case Part::L:
        return s.GetL(k.index);
    default:
        return s.GetOffset(k.index);
    }
}

// Counterpart of Stored: both must map a part to the same kind of accessor, or a key would read
// one value and write another.
void Store(TCalStd& s, const ValueKey& k, double value)
{
    switch (k.part) {
    case Part::C:
        s.SetC(k.index, value);
        break;
    case Part::L:
        s.SetL(k.index, value);
        break;
    default:
        s.SetOffset(k.index, value);
        break;
    }
}

} // namespace

void TCalKitKeys::Register(TKeyHandlers& handlers)
{
    for (const ValueKey& k : kValueKeys) {
        const std::string name = k.key;
        // The lambda holds its own copy of the table row. With no standard shown the key reads 0.
        handlers.SetGetValue(name + "GetValue", [k] {
            const TCalStd* s = ShownStandard();
            return s ? Stored(*s, k) / k.scale : 0.0;
        });
        // The inverse of the getter: multiplies where that divides. A value entered while no
        // standard is shown is dropped.
        handlers.SetSetValue(name + "SetValue", [k](double value) {
            if (TCalStd* s = ShownStandard())
                Store(*s, k, value * k.scale);
        });
        // A prefix letter on the delay, a time, counts in seconds: 30p is 30 ps.
        // The coefficients, impedance and loss keep it as a bare factor.
        if (k.part == Part::Offset && k.index == 0)
            handlers.SetUnitFactor(name + "GetValue", [k] { return k.scale; });
    }
    handlers.SetGetValue("btSystemZ0GetValue", [] { return CurrentSystemZ0(); });
    handlers.SetSetValue("btSystemZ0SetValue", [](double ohm) {
        if (CalKitsModule)
            CalKitsModule->SetSystemZ0(ohm);
    });
    handlers.SetClick("btCalKitClick", [this](const TKeySender* sender) {
        // The pressed key's tag is the kit's index.
        if (sender && CalKitsModule && CalKitsModule->Kits)
            CalKitsModule->Kits->SetCurrentKit(sender->tag);
        // Runs even when no kit could be chosen, so the press leaves the page in either case.
        view_.ReturnFromPage("bbCalKits");
    });
    handlers.SetClick("btRestoreKitClick", [](const TKeySender*) {
        if (CalKitsModule)
            CalKitsModule->RestoreCurrentKit();
    });
    handlers.SetClick("btStdTypeClick", [this](const TKeySender* sender) {
        // Here the tag is the standard's position in the kit, the same number that
        // UpdateCalKitButtons passes to CheckKeyAt.
        if (TCalKit* kit = CurrentKit(); kit && sender)
            kit->SetSelectedStandard(sender->tag);
        view_.ReturnFromPage("bbStdType");
    });
    handlers.SetSetText("btKitNameSetText", [](const std::string& text) {
        if (TCalKit* kit = CurrentKit())
            kit->SetName(text);
    });
    handlers.SetClick("btDatabaseStdClick", [](const TKeySender*) {
        if (TCalStd* s = ShownStandard())
            s->SetUseDatabaseStd(!s->UseDatabaseStd());
    });
    handlers.SetClick("btTouchstoneStdClick", [this](const TKeySender* sender) {
        if (sender)
            ChooseTouchstoneFile();
    });
}

// Asks for a file and hands it to the shown standard. Success and a cancelled dialog end silently;
// a refused or unreadable file ends in one error message.
void TCalKitKeys::ChooseTouchstoneFile()
{
    TCalKit* kit = CurrentKit();
    TCalStd* s = ShownStandard();
    if (!ui_ || !kit || !s)
        return;
    FileDialogRequest request;
    request.folder = DataSubfolder("TouchStone", true);
    // Short, Open and Load are offered one-port files first; for Thru, at position 3, the list
    // starts with the two-port filter. All files stays available, so the filter is no guarantee of
    // the file's kind.
    if (kit->SelectedStandard != kThruStandard)
        request.filters.push_back({"1-Port Touchstone files (*.s1p)", "*.s1p"});
    request.filters.push_back({"2-Port Touchstone files (*.s2p)", "*.s2p"});
    request.filters.push_back({"All files (*.*)", "*"});
    const auto name = ui_->OpenFile(request);
    if (!name)
        return;
    // The standard keeps its file and its data, or its model; the user learns
    // why, as the fixture simulator's keys tell it.
    const std::string cannotRead = Pick("Cannot read the Touchstone file ", "Невозможно прочитать файл Touchstone ");
    // Filled by exactly one of the failure paths below and shown once after them.
    std::string told;
    try {
        if (s->SetTouchstoneFile(*name))
            return;
        // A false result means that the file held no suitable network. The wording follows the
        // file's name, not the standard: a one-port name gives the one-port message.
        told = (IsOnePortTouchstoneName(*name)
                    ? Pick("No one-port network in the file: ", "В файле нет однопортовой цепи: ")
                    : Pick("No two-port network in the file: ", "В файле нет двухпортовой цепи: ")) +
               *name;
    } catch (const TouchstoneError& e) {
        told = cannotRead + *name + ": " + e.reason(); // the name is told once
    } catch (const FileError& e) {
        told = e.what(); // too large, not a file: reason and name
    } catch (const std::exception& e) {
        // Handlers are tried in order, so this general one has to stay last to leave the specific
        // messages to the two above.
        told = cannotRead + *name + ": " + e.what();
    }
    ui_->Error(told);
}

void TCalKitKeys::UpdateCalKitButtons()
{
    if (!CalKitsModule || !CalKitsModule->Kits)
        return;
    const TCalKits& kits = *CalKitsModule->Kits;
    ISoftKeyView& v = view_;
    // A checked kit key gives the page's title its name alone.
    for (int i = 0; i < kKitKeys; ++i) {
        const TCalKit* kit = kits.Kit(i);
        // The key names count from 1 and the kits from 0: kit 0 belongs to btCalKit1. A position
        // without a kit gets an empty caption.
        const std::string key = "btCalKit" + std::to_string(i + 1);
        v.SetKeyShortSubCaption(key, kit ? kit->Name : std::string());
        v.SetKeySubCaption(key, kit ? kit->Name : std::string());
    }
    v.CheckKeyAt("bbCalKits", kits.CurrentKitIndex);
    const TCalKit* kit = kits.CurrentKit();
    const std::string name = kit ? kit->Name : std::string();
    v.SetKeySubCaption("btCalKit", name);
    v.SetKeyEnabled("btRestoreKit", CalKitsModule->IsCurrentKitModified());
    // The calibration pages show the kit's name in their titles too, so that it is visible where
    // the standards are measured.
    for (const char* page : {"bbRespOpen", "bbRespShort", "bbRespThru", "bbF1Cal", "bbERCal", "bbFactoryCal"})
        v.SetTitleSubCaption(page, name);
    v.SetKeySubCaption("btKitName", name);
    v.SetKeySubCaption("btSystemZ0",
                       FormatFloatDecimals(CalKitsModule->SystemZ0, 0, 3) + Pick(" Ohm", " Ом"));
    const TCalStd* s = ShownStandard();
    // Without a standard, the captions and states of its keys stay as they were last written.
    if (!s)
        return;
    v.CheckKeyAt("bbStdType", kit->SelectedStandard);
    for (const ValueKey& k : kValueKeys)
        v.SetKeySubCaption(k.key, FormatFloatGeneral(Stored(*s, k) / k.scale, 6) + Pick(k.unitEnglish, k.unitRussian));
    v.SetKeyChecked("btDatabaseStd", s->UseDatabaseStd());
    v.SetKeySubCaption("btTouchstoneStd", FileNameText(s->TouchstoneFile()));
    // The model's keys are disabled while the standard uses its database data. The file key is not
    // in the list and keeps its state.
    for (const char* key : {"btCapacitance", "btInductance", "btOffsetDelay", "btOffsetZ0", "btOffsetLoss"})
        v.SetKeyEnabled(key, !s->UseDatabaseStd());
}

} // namespace zl
