/*
 * Runs the calibration pages: standard keys start measurements, Apply keys compute error terms
 * from what was measured, and Cancel keys forget it. The handlers test the global calibrator at
 * each press, so they may be registered before it exists. All user pages read one user set and the
 * factory page reads a separate one, so a standard measured for one user page also counts on the
 * others. UpdateCalibrationButtons derives every check mark, enabled state and status cell from
 * the calibrator, and the Apply and Cancel handlers call it themselves once the set has changed.
 */
#include "ui/keys/CalibrationKeys.h"

#include "acquisition/Device.h"
#include "acquisition/Scanner.h"
#include "calibration/CalibrationHost.h"
#include "calibration/CalibratorModule.h"
#include "display/LangModule.h"
#include "model/ModeFlags.h"
#include "model/ReceiverIndices.h"
#include "platform/UiServices.h"
#include "ui/keys/KeyHandlers.h"
#include "ui/keys/KeyTexts.h"
#include "ui/keys/SoftKeyView.h"

#include <cstdio>
#include <initializer_list>
#include <optional>

namespace zl {

namespace {

// Asked anew at each use, so the receiver index follows the present device; the constants stand in
// while there is none.
int ReflectionPort() { return Device ? Device->ReflectionReceiver : kReflectionReceiver; }
int TransmissionPort() { return Device ? Device->TransmissionReceiver : kTransmissionReceiver; }

struct StandardKey {
    const char* handler;
    // Standard types, not port numbers: a reflection standard goes in port0 and Thru in port1,
    // with -1 in the other place.
    int port0, port1;
    // Passed on to Calibrate; the factory rows repeat the same four standards with this set.
    bool factory;
};

constexpr StandardKey kStandardKeys[] = {
    {"btRespOpenClick", CalStdType::Open, -1, false},   {"btRespShortClick", CalStdType::Short, -1, false},
    {"btRespLoad1Click", CalStdType::Load, -1, false},  {"btRespThruClick", -1, CalStdType::Thru, false},
    {"btRespOpenFClick", CalStdType::Open, -1, true},   {"btRespShortFClick", CalStdType::Short, -1, true},
    {"btRespLoadFClick", CalStdType::Load, -1, true},   {"btRespThruFClick", -1, CalStdType::Thru, true},
};

// An Apply key of the user set and the method it computes. The factory Apply has a handler of its
// own, since it works on the other set and also saves the result.
struct ApplyKey {
    const char* handler;
    int method;
};

constexpr ApplyKey kApplyKeys[] = {
    {"btRespThruApplyClick", CalMethod::RespT}, {"btRespOpenApplyClick", CalMethod::RespO},
    {"btRespShortApplyClick", CalMethod::RespS}, {"btRespF1ApplyClick", CalMethod::Solt1},
    {"btRespERApplyClick", CalMethod::OnePath},
};

// A standard key of a page and the measurement that checks it.
struct Checked {
    const char* key;
    int type;
    // True looks for the measurement at the transmission port, as for Thru; false looks at the
    // reflection port.
    bool transmission;
};

// Checks the keys of one page from `set`; Apply wants the first `needed`
// standards measured, Cancel any of them.
void RefreshPage(ISoftKeyView& view, const TCalibr& set, std::initializer_list<Checked> keys, size_t needed,
                 const char* apply, const char* cancel)
{
    // These start values let the loop narrow `all` and widen `any`. They also mean that a page
    // with `needed` 0 would have Apply enabled at once.
    bool all = true, any = false;
    size_t i = 0;
    for (const Checked& k : keys) {
        const bool on = set.IsStandardMeasured(k.type, k.transmission ? TransmissionPort() : ReflectionPort());
        view.SetKeyChecked(k.key, on);
        // Required standards must come first in `keys`. For Short and Load with `needed` 1, Short
        // alone enables Apply, while Load alone enables only Cancel.
        if (i++ < needed)
            all = all && on;
        any = any || on;
    }
    view.SetKeyEnabled(apply, all);
    view.SetKeyEnabled(cancel, any);
}

// What the memory's status cell shows while an operation runs.
std::string MemoryCellText(const TCalibratorModule& cal)
{
    // Stays unset only on the path that returns an empty text, so the concatenation below never
    // sees a null pointer.
    const char* operation = nullptr;
    switch (cal.EepromOperation) {
    case TCalibratorModule::kEepromRead: operation = Pick("Load EEPROM ", "Чтен. EEPROM "); break;
    case TCalibratorModule::kEepromWrite: operation = Pick("Write EEPROM ", "Запись EEPROM "); break;
    case TCalibratorModule::kEepromCheck: operation = Pick("Check EEPROM ", "Тест EEPROM "); break;
    default: return {};
    }
    // The phrases end in a space, giving for example "Write EEPROM 42%".
    return operation + std::to_string(cal.EepromProgress) + "%";
}

void RegisterSerialKeys(TKeyHandlers& handlers)
{
    handlers.SetGetValue("btSerialGetValue", [] {
        // Value keys work in double, so the serial number is converted; without a calibrator the
        // key reads 0.
        return CalibratorModule ? static_cast<double>(CalibratorModule->SerialNumber()) : 0.0;
    });
    handlers.SetSetValue("btSerialSetValue", [](double value) {
        if (CalibratorModule)
            CalibratorModule->SetSerialNumberValue(value);
    });
}

} // namespace

void TCalibrationKeys::Register(TKeyHandlers& handlers)
{
    RegisterSerialKeys(handlers);
    for (const StandardKey& k : kStandardKeys)
        handlers.SetClick(k.handler, [k](const TKeySender*) {
            // The row is captured by value, so each handler keeps its own standard and set.
            if (CalibratorModule)
                CalibratorModule->Calibrate(k.port0, k.port1, k.factory);
        });
    for (const ApplyKey& k : kApplyKeys)
        handlers.SetClick(k.handler, [this, method = k.method](const TKeySender*) {
            if (!CalibratorModule)
                return;
            // An empty optional means that the terms were computed; otherwise it holds the reason,
            // which TellRefusal puts into words.
            const std::optional<CalRefusal> refusal = CalibratorModule->GetUserCalibration().ComputeErrorTerms(
                ReflectionPort(), TransmissionPort(), method, false);
            // Refreshed before a refusal is told, so the page already shows the current state when
            // the message appears.
            UpdateCalibrationButtons();
            if (refusal)
                TellRefusal(*refusal);
        });
    handlers.SetClick("btFactoryCalApplyClick", [this](const TKeySender*) {
        if (!CalibratorModule)
            return;
        // Uses the factory set and one fixed method, OnePath, which matches the four standards
        // that the factory page requires.
        const std::optional<CalRefusal> refusal = CalibratorModule->GetFactoryCalibration().ComputeErrorTerms(
            ReflectionPort(), TransmissionPort(), CalMethod::OnePath, false);
        UpdateCalibrationButtons();
        // The instrument keeps the calibration it holds.
        if (refusal)
            TellRefusal(*refusal);
        else if (!CalibratorModule->IsFactoryCalibrationMissing())
            CalibratorModule->SaveToEeprom();
    });
    handlers.SetClick("btCalCancelClick", [this](const TKeySender*) {
        if (!CalibratorModule)
            return;
        // Clears the whole user set, not just the standards of the page where Cancel was pressed,
        // so the marks go from all user pages.
        CalibratorModule->GetUserCalibration().ClearMeasuredStandards();
        UpdateCalibrationButtons();
    });
    handlers.SetClick("btFactoryCancelClick", [this](const TKeySender*) {
        if (!CalibratorModule)
            return;
        CalibratorModule->GetFactoryCalibration().ClearMeasuredStandards();
        UpdateCalibrationButtons();
    });
    handlers.SetClick("btUserCorrectionClick", [](const TKeySender*) {
        // The stored flag means "off", so negating it switches the correction over. The caption is
        // not rewritten here.
        if (CalibratorModule)
            CalibratorModule->SetUserCorrectionOff(!CalibratorModule->UserCorrectionOff());
    });
    handlers.SetClick("btSystemCorrectionClick", [](const TKeySender*) {
        if (CalibratorModule)
            CalibratorModule->SetSystemCorrectionOff(!CalibratorModule->SystemCorrectionOff());
    });
}

void TCalibrationKeys::TellRefusal(const CalRefusal& refusal)
{
    // ui_ is a reference to the owner's pointer, so services set after construction are seen here.
    if (ui_)
        ui_->Error(CalRefusalText(refusal, UseEnglishTexts()) + ".");
}

void TCalibrationKeys::UpdateCalibrationButtons()
{
    const TCalibratorModule* cal = CalibratorModule;
    // Without a calibrator the view keeps what it last showed.
    if (!cal)
        return;
    ISoftKeyView& v = view_;
    // The flags say "off" and the captions say whether the correction is on, hence the negation on
    // these three lines.
    v.SetKeySubCaption("btSystemCorrection1", OnOffText(!cal->SystemCorrectionOff()));
    v.SetKeySubCaption("btUserCorrection", OnOffText(!cal->UserCorrectionOff()));
    v.SetKeySubCaption("btPowerCorrection", OnOffText(!cal->PowerCorrectionOff()));
    // A measured power table waits for Apply or Cancel.
    const bool newTable = cal->HasNewPowerCalibration();
    v.SetKeyChecked("btPowerCalibration", newTable);
    v.SetKeyEnabled("btPowerApply", newTable);
    v.SetKeyEnabled("btPowerCancel", newTable);

    // Both sets are dereferenced untested, so a calibrator must have them for as long as it is
    // reachable here.
    const TCalibr& u = *cal->UserCalibration;
    const TCalibr& f = *cal->FactoryCalibration;
    namespace T = CalStdType;
    // Load is optional on the short and open pages: it gets its check mark and enables Cancel, but
    // Apply needs only the first standard.
    RefreshPage(v, u, {{"btRespShort1", T::Short, false}, {"btRespLoadS", T::Load, false}}, 1, "btRespShort1Apply",
                "btRespShort1Cancel");
    RefreshPage(v, u, {{"btRespOpen1", T::Open, false}, {"btRespLoadO", T::Load, false}}, 1, "btRespOpen1Apply",
                "btRespOpen1Cancel");
    RefreshPage(v, u, {{"btRespThru1", T::Thru, true}}, 1, "btRespThru1Apply", "btRespThru1Cancel");
    RefreshPage(v, u,
                {{"btRespShort2", T::Short, false}, {"btRespOpen2", T::Open, false}, {"btRespLoad1", T::Load, false}},
                3, "btRespF1Apply", "btRespF1Cancel");
    // All four standards are required. The first three are looked up at the reflection port and
    // Thru at the transmission port.
    RefreshPage(v, u,
                {{"btRespShort3", T::Short, false},
                 {"btRespOpen3", T::Open, false},
                 {"btRespLoad2", T::Load, false},
                 {"btRespThru2", T::Thru, true}},
                4, "btRespERApply", "btRespERCancel");
    RefreshPage(v, f,
                {{"btRespShortF", T::Short, false},
                 {"btRespOpenF", T::Open, false},
                 {"btRespLoadF", T::Load, false},
                 {"btRespThruF", T::Thru, true}},
                4, "btFactoryCalApply", "btFactoryCalCancel");

    // The memory's cell shows only to service and factory users, while an operation runs.
    const ModeFlags& mode = GetModeFlags();
    // Both conditions count: a running operation stays hidden from ordinary users, and service or
    // factory users see no idle cell.
    const bool memoryCell = cal->EepromBusy && (mode.service || mode.factory);
    if (memoryCell)
        v.SetLabelText("lbEEPROM", MemoryCellText(*cal));
    v.SetPanelVisible("bEEPROM", memoryCell);
    char serial[16];
    // Pads to eight digits, so 1234 becomes 00001234. snprintf keeps the text within the buffer,
    // at most 15 characters and the terminator.
    std::snprintf(serial, sizeof serial, "%08lu", static_cast<unsigned long>(cal->SerialNumber()));
    v.SetKeySubCaption("btSerial", serial);
    v.SetLabelText("lbSerial", std::string(Pick("No ", "№ ")) + serial);
    v.SetLabelText("lbCorrectionOff", Pick("Correction Off", "Коррекция откл."));
    // The cell is a warning: it is visible while the correction is off and hidden while it works.
    v.SetPanelVisible("bCorrectionOff", cal->UserCorrectionOff());
    v.SetLabelText("lbSystemCorrectionOff", Pick("System Correction Off", "Системная коррекция откл."));
    v.SetPanelVisible("bSystemCorrectionOff", cal->SystemCorrectionOff());
    // Comes last, once every cell above has its text and visibility.
    v.ArrangeStatusBar();
}

} // namespace zl
