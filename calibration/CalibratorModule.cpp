/*
 * Keeps the measured points in step with the correction terms, and fills the two calibration sets
 * by measuring standards. A change to a switch or a set ends in CorrectWhenChanged, which compares
 * the serials of the terms in force with those last used and tells the sweep sequencer only when
 * they differ. Measured points come in through the Apply methods, which read the same switches and
 * sets. A calibration run goes from MeasureStandards, which marks the standards and picks the
 * target set, to RunCalibration, which sweeps in a borrowed scanner and stores the marked
 * standards. DataModuleCreate has to run before use to restore the kit and the stored
 * calibrations, and DataModuleDestroy undoes this at the end.
 */
#include "calibration/CalibratorModule.h"

#include "acquisition/Device.h"
#include "acquisition/Scanner.h"
#include "acquisition/SweepControl.h"
#include "calibration/CalKits.h"
#include "calibration/CalKitsModule.h"
#include "calibration/CalibrationHost.h"
#include "calibration/CorrectionRows.h"
#include "calibration/IfImageCheck.h"
#include "calibration/SweepBorrow.h"
#include "calibration/SweepHold.h"
#include "calibration/WaitSweep.h"
#include "display/LangModule.h"
#include "model/ReceiverIndices.h"
#include "model/TextRoutines.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/Registry.h"
#include "platform/UiServices.h"

namespace zl {

TCalibratorModule* CalibratorModule = nullptr;

namespace {

int ReflectionReceiver() { return Device ? Device->ReflectionReceiver : kReflectionReceiver; }
int TransmissionReceiver() { return Device ? Device->TransmissionReceiver : kTransmissionReceiver; }
int ReferenceReceiver() { return Device ? Device->ReferenceReceiver : kReferenceReceiver; }
// Without a device the indices 0 to 2 count as present, so standards can still be chosen; a
// negative index is refused.
bool HasReceiver(int receiver) { return Device ? Device->HasReceiver(receiver) : receiver >= 0 && receiver <= 2; }

// A negative value turns into a huge index here, so callers have to check the range first.
size_t Index(int i) { return static_cast<size_t>(i); }

// The power table that sets a point's output level (empty when none does).
TPowerCodes PowerInForce(const TCalibratorModule& m)
{
    // A table under two rows counts as no table. Replacing a one-row table by an empty one is
    // therefore no change of level, while switching the correction on with a five-row table is.
    return m.PowerCorrectionOff() || m.IsPowerCalibrationMissing() ? TPowerCodes{} : m.PowerTable;
}

// The value 0 stands for a set without terms, so clearing a set shows up as a change of serial.
uint64_t SerialOf(const FOwned<TCalRange>& terms) { return terms ? terms->Serial() : 0; }

} // namespace

TCalibratorModule::TCalibratorModule(IRegistry* registry)
    : TFObject(nullptr), UserCalibration(std::make_unique<TCalibr>()),
      FactoryCalibration(std::make_unique<TCalibr>(TCalSetKind::Factory)), registry_(registry)
{
    // The sets also change from outside (a key's Apply, SAVE, a state
    // recalled, the instrument's memory read).
    UserCalibration->OnTermsChange = [this] { TermsChanged(); };
    // Both callbacks capture this module, so they must be taken off before it goes away.
    FactoryCalibration->OnTermsChange = [this] { TermsChanged(); };
}

TCalibratorModule::~TCalibratorModule()
{
    // The sets are destroyed after this body has run; with the callbacks gone, nothing they do
    // then can call back into a half-destroyed module.
    UserCalibration->OnTermsChange = nullptr;
    FactoryCalibration->OnTermsChange = nullptr;
}

void TCalibratorModule::DataModuleCreate()
{
    // The listeners are dropped first, so the loading below reaches no one through these events.
    OnChange = nullptr;
    OnFailureChange = nullptr;
    if (registry_ && CalKitsModule && CalKitsModule->Kits) {
        try {
            const auto text = registry_->ReadString(RegistryHive::CurrentUser, TLangModule::RegistryKey(),
                                                    "CalKitNumber");
            if (text)
                if (const auto index = TryParseInt32(*text))
                    CalKitsModule->Kits->SetCurrentKit(*index);
        } catch (const std::exception&) {
            // A registry that fails leaves the current kit.
        }
    }
    // The switches are set directly, without an event or a new correction. They come before the
    // factory file so that its terms count as in force as soon as they are loaded.
    systemCorrectionOff_ = false;
    userCorrectionOff_ = false;
    LoadFactoryCalibrationFile();
    LoadPowerCalibrationFile();
    powerCorrectionOff_ = false;
}

void TCalibratorModule::DataModuleDestroy()
{
    IfImageCheck.reset();
    // Nothing is corrected on the way out.
    UserCalibration->OnTermsChange = nullptr;
    FactoryCalibration->OnTermsChange = nullptr;
    UserCalibration->Clear();
    FactoryCalibration->Clear();
}

bool TCalibratorModule::CanMeasureStandard(int type, int port) const
{
    // A type of -1, meaning no standard, falls to the default and gives false. MeasureStandards
    // relies on this to keep -1 from being used as an array index.
    switch (type) {
    case CalStdType::Thru:
        return port == TransmissionReceiver();
    case CalStdType::Short:
    case CalStdType::Open:
        return port == ReflectionReceiver() || port == ReferenceReceiver();
    case CalStdType::Load:
        return port == ReflectionReceiver() && HasReceiver(port);
    default:
        return false;
    }
}

void TCalibratorModule::ClearStandardSelection() { SelectedStandards = {}; }

bool TCalibratorModule::IsStandardSelected(int type, int port) const
{
    // The slot test comes first and guards the two array accesses, so the order of the operands
    // matters.
    return IsCalSlot(type, port) && SelectedStandards[Index(type)][Index(port)];
}

void TCalibratorModule::SelectStandard(int type, int port, bool on)
{
    if (type < 0 || type >= CalStdType::Count)
        return;
    // Only switching on is checked. A selection can be taken back without an exception even when
    // the instrument can no longer measure that pair.
    if (on && !CanMeasureStandard(type, port))
        throw AbortError(0, "Invalid argument in method Calibrate");
    if (port == 0 || port == 1)
        SelectedStandards[Index(type)][Index(port)] = on;
}

void TCalibratorModule::Changed() { Raise(OnChange, this); }

TCalibratorModule::TermsInForce TCalibratorModule::TermsNow() const
{
    // A correction that is switched off gives 0, the same as a set without terms. With user terms
    // of serial 7, switching the user correction off changes 7 to 0; clearing the set after that
    // leaves 0, and no point is corrected again.
    return {systemCorrectionOff_ ? 0 : SerialOf(FactoryCalibration->ErrorTerms),
            userCorrectionOff_ ? 0 : SerialOf(UserCalibration->ErrorTerms)};
}

void TCalibratorModule::TermsChanged()
{
    // While ChangeCorrection runs its change, notifications from the sets are passed over; it
    // compares the terms itself once the whole change is done.
    if (changing_ == 0)
        CorrectWhenChanged();
}

// The points keep their readings: corrected anew, they show at once what the
// next pass will, held or sweeping, and the average over the readings goes on.
void TCalibratorModule::CorrectWhenChanged()
{
    const TermsInForce now = TermsNow();
    if (now == corrected_)
        return;
    // Stored before the sequencer is told, so that a call coming back here during the correction
    // finds nothing changed and returns. It is stored without a sequencer too.
    corrected_ = now;
    if (SweepControl)
        SweepControl->CorrectionChanged();
}

// The power table sets the output level codes the point records carry: they
// are built anew, so that the next pass is sent at the levels now in force,
// and readings at two levels are never averaged together.
void TCalibratorModule::ChangeCorrection(const std::function<void()>& change)
{
    // A copy, since the change may alter the table or the switch it came from; it is compared by
    // content afterwards.
    const TPowerCodes power = PowerInForce(*this);
    {
        // The destructor lowers the depth also when the change throws. A count left above 0 would
        // make TermsChanged ignore every later change of the sets.
        struct Changing {
            int& depth;
            explicit Changing(int& d) : depth(d) { ++depth; }
            ~Changing() { --depth; }
        } changing{changing_};
        change();
    }
    CorrectWhenChanged();
    if (PowerInForce(*this) == power || !SweepControl)
        return;
    // The averages are cleared before the records are rebuilt, so readings taken at the old level
    // are gone when the new codes come into use. A change of terms alone does not get this far.
    SweepControl->ClearAveraging();
    SweepControl->RebuildRecords();
}

void TCalibratorModule::ClearUserCalibration()
{
    ChangeCorrection([this] { UserCalibration->Clear(); });
    Changed();
}

void TCalibratorModule::ClearFactoryCalibration()
{
    // A single step that leaves switches and power table alone, so it needs no ChangeCorrection:
    // the set's own callback brings the points up to date.
    FactoryCalibration->Clear();
    Changed();
}

void TCalibratorModule::Preset()
{
    // All four changes share one ChangeCorrection, so the points are corrected at most once and
    // never with a half-reset state. The factory set and the power table keep their contents.
    ChangeCorrection([this] {
        UserCalibration->Clear();
        systemCorrectionOff_ = false;
        userCorrectionOff_ = false;
        powerCorrectionOff_ = false;
    });
    Changed();
}

void TCalibratorModule::SetSwitch(bool& flag, bool value)
{
    // Setting the value a switch already has costs nothing: no comparison of terms, no event.
    if (value == flag)
        return;
    ChangeCorrection([&] { flag = value; });
    Changed();
}

void TCalibratorModule::SetSystemCorrectionOff(bool off) { SetSwitch(systemCorrectionOff_, off); }
void TCalibratorModule::SetUserCorrectionOff(bool off) { SetSwitch(userCorrectionOff_, off); }
void TCalibratorModule::SetPowerCorrectionOff(bool off) { SetSwitch(powerCorrectionOff_, off); }

namespace {

void CorrectWith(const TCalibr& set, TCorrectionRows::Slot slot, int r, TComplex& m11, TComplex& m21, int t,
                 const TCorrectionPoint& point)
{
    // This test also protects the dereference of the terms in the row lookup below.
    if (!set.ErrorTerms)
        return;
    // A row found for this point supplies its terms directly; without one, the set works them out
    // from the frequency.
    if (const TTermsRow* row = TCorrectionRows::Find(slot, *set.ErrorTerms, point))
        set.CorrectPoint(r, m11, m21, t, row->CalTerms(r, t));
    else
        set.CorrectPoint(r, m11, m21, t, point.frequency);
}

} // namespace

void TCalibratorModule::ApplySystemCorrection(int reflectionReceiver, TComplex& reflection, TComplex& transmission,
                                              int transmissionReceiver, const TCorrectionPoint& point) const
{
    if (!systemCorrectionOff_)
        CorrectWith(*FactoryCalibration, TCorrectionRows::Factory, reflectionReceiver, reflection, transmission,
                    transmissionReceiver, point);
}

void TCalibratorModule::ApplyUserCorrection(int reflectionReceiver, TComplex& reflection, TComplex& transmission,
                                            int transmissionReceiver, const TCorrectionPoint& point) const
{
    if (!userCorrectionOff_)
        CorrectWith(*UserCalibration, TCorrectionRows::User, reflectionReceiver, reflection, transmission,
                    transmissionReceiver, point);
}

void TCalibratorModule::ApplyReceiverCorrection(int reflectionReceiver, TComplex& reflectionMagnitude,
                                                TComplex& referenceMagnitude, int referenceReceiver,
                                                TComplex& transmissionMagnitude, int transmissionReceiver,
                                                const TCorrectionPoint& point) const
{
    const TCalibr& set = *UserCalibration;
    // The normalisation shares the switch and the terms of the user correction, so both go on and
    // off together.
    if (userCorrectionOff_ || !set.ErrorTerms)
        return;
    if (const TTermsRow* row = TCorrectionRows::Find(TCorrectionRows::User, *set.ErrorTerms, point))
        set.NormalizeReadings(reflectionReceiver, reflectionMagnitude, transmissionReceiver, transmissionMagnitude,
                              referenceReceiver, referenceMagnitude,
                              row->NormTerms(reflectionReceiver, transmissionReceiver, referenceReceiver));
    else
        set.NormalizeReadings(reflectionReceiver, reflectionMagnitude, transmissionReceiver, transmissionMagnitude,
                              referenceReceiver, referenceMagnitude, point.frequency);
}

bool TCalibratorModule::SaveUserCalibration(const std::string& fileName)
{
    return UserCalibration->SaveToFile(fileName);
}

CalReadResult TCalibratorModule::LoadUserCalibration(const std::string& fileName)
{
    CalReadResult result{};
    // The set may report several changes while it reads; inside ChangeCorrection they lead to one
    // correction at most. The result is judged only afterwards, so a refused file throws once the
    // change is complete.
    ChangeCorrection([&] { result = UserCalibration->LoadFromFile(fileName); });
    if (result == CalReadResult::Refused || result == CalReadResult::Empty)
        throw FileError(fileName, "Damaged or invalid calibration file", "Файл калибровки повреждён или недопустим");
    // A file without matching terms still counts as a change and raises the event; the remaining
    // results are handed back silently.
    if (result == CalReadResult::Loaded || result == CalReadResult::NoMatchingTerms)
        Changed();
    return result;
}

TSweepEnd TCalibratorModule::MeasureStandards(int t0, int t1, bool factory)
{
    // Held from before the selection, which the run reads after its wait,
    // to after the sweep is the user's again.
    const TSweepHold hold(SweepHolder::StandardMeasurement);
    return MeasureStandards(t0, t1, factory, hold);
}

TSweepEnd TCalibratorModule::MeasureStandards(int t0, int t1, bool factory, const TSweepHold& hold)
{
    // Marks from an earlier run or from SelectStandard are dropped, so this run stores at most one
    // standard per port. With the reflection receiver at index 0, Open and -1 mark just Open at
    // port 0.
    ClearStandardSelection();
    if (CanMeasureStandard(t0, 0))
        SelectedStandards[Index(t0)][0] = true;
    if (CanMeasureStandard(t1, 1))
        SelectedStandards[Index(t1)][1] = true;
    FactoryRun = factory;
    TSweepEnd end = TSweepEnd::NotStarted;
    if (factory) {
        // Without a kit list the index is -1, which differs from the recommended kit, so the
        // question is asked then too.
        const int kit = CalKitsModule && CalKitsModule->Kits ? CalKitsModule->Kits->CurrentKitIndex : -1;
        if (kit != kFactoryKitIndex) {
            UiServices* ui = Host ? Host->Dialogs() : nullptr;
            const MessageBoxRequest advice{
                "", "We recommend using \"Agil. 85032B -M-\" calibration kit.\nContinue the calibration?",
                MessageIcon::Question, {MessageButton::Yes, MessageButton::No}};
            // Without a dialog service nobody can agree, which counts as declining.
            if (!ui || ui->ShowMessage(advice) != MessageButton::Yes)
                return TSweepEnd::NotStarted;
        }
        // The factory standards are measured without the factory correction.
        systemCorrectionOff_ = true;
        // Switches the correction back on if the run throws. The flag is written directly rather
        // than through SetSwitch, so the user's points are not corrected anew just because a run
        // begins.
        struct Restore {
            bool& flag;
            ~Restore() { flag = false; }
        } restore{systemCorrectionOff_};
        end = RunCalibration(hold);
        // Needed before the comparison below, which reads this switch: were it still on, the
        // factory terms would count as absent. The guard would act only after that comparison.
        systemCorrectionOff_ = false;
        // In case the user's points were corrected anew meanwhile.
        CorrectWhenChanged();
    } else {
        end = RunCalibration(hold);
    }
    Changed();
    return end;
}

RangeParam TCalibratorModule::CalibrationParams(const RangeParam& active) const
{
    RangeParam p = active;
    if (FactoryRun) {
        p.MinFrequency = TRange::GetLowerFrequencyLimit();
        p.MaxFrequency = TRange::GetUpperFrequencyLimit();
        // Other models keep the point count of the active channel, while the remaining factory
        // settings apply to them as well.
        if (!Device || Device->ModelIndex == 0)
            p.NPoints = kFactoryPoints;
        p.CommonIFBW = kFactoryIFBW;
        p.SweepMode = kSweepCalGrid;
        p.OutputPower = kFactoryPower;
        p.PowerSlope = 0.0;
    }
    return p;
}

TSweepEnd TCalibratorModule::RunCalibration(const TSweepHold& hold)
{
    TRange* active = Host ? Host->ActiveRange() : nullptr;
    TScanner* scanner = Host ? Host->Scanner() : nullptr;
    ModalWait* wait = Host ? Host->WaitWindow() : nullptr;
    MainLoop* loop = Host ? Host->Loop() : nullptr;
    // The check switches the synthesizer to the mirror IF in turn: a
    // standard planned meanwhile would be measured at the wrong IF.
    if (!active || !scanner || !wait || !loop || StartupCheckRunning())
        return TSweepEnd::NotStarted;
    RangeParam params;
    TSegments segments;
    active->GetParams(params, segments);
    // Works on copies, so the active channel keeps its own settings.
    params = CalibrationParams(params);
    TCalibr& target = FactoryRun ? *FactoryCalibration : *UserCalibration;

    TSweepBorrow borrow(*scanner, hold);
    // Runs before the borrowed sweep is given back, also on an exception.
    struct KitSaver {
        TCalibratorModule& module;
        ~KitSaver() { module.SaveKitNumber(); }
    } kitSaver{*this};
    // The range belongs to the borrowed sweep and holds the readings stored below, so the storing
    // has to happen before the borrow ends.
    TRange& range = borrow.AddRange(segments, params);
    // A sweep that did not complete returns before anything is stored, so the target set keeps the
    // standards it had.
    if (const TSweepEnd end = TWaitSweep(*scanner, *wait, *loop).Run(PickText("Calibration", "Калибровка"));
        end != TSweepEnd::Completed)
        return end;
    // One time for every standard of the run.
    const TDateTime now = NowDateTime();
    for (int type = 0; type < CalStdType::Count; ++type)
        for (int port = 0; port < kCalPorts; ++port)
            if (IsStandardSelected(type, port)) {
                // The data go in before the standard is marked as measured, so the mark does not
                // stand for a standard whose storing threw.
                target.StoreStandard(type, port, now, range);
                target.SetStandardMeasured(type, port, true);
            }
    return TSweepEnd::Completed;
}

void TCalibratorModule::SaveKitNumber()
{
    if (!registry_ || !CalKitsModule || !CalKitsModule->Kits)
        return;
    // This runs from a destructor in RunCalibration, possibly while another exception is on its
    // way; an exception leaving it there would end the program.
    try {
        registry_->WriteString(RegistryHive::CurrentUser, TLangModule::RegistryKey(), "CalKitNumber",
                               std::to_string(CalKitsModule->Kits->CurrentKitIndex));
    } catch (const std::exception&) {
        // The kit is remembered when it can be.
    }
}

std::string TCalibratorModule::CalibrationInfoText(int port) const
{
    return userCorrectionOff_ ? std::string() : UserCalibration->GetMethodTag(port);
}

uint8_t TCalibratorModule::AppliedUserMethod(const TRange& range, int port) const
{
    // The port is checked before it indexes the methods. A range with its own user correction off
    // gives none even while the module's switch is on.
    if (userCorrectionOff_ || !range.UserCorrection || port < 0 || port >= kCalPorts)
        return CalMethod::None;
    return UserCalibration->Method[Index(port)];
}

std::string TCalibratorModule::CalibrationInfoText(const TRange& range, int port) const
{
    return CalMethodTag(AppliedUserMethod(range, port));
}

std::string TCalibratorModule::FactoryCalibrationPath() { return ProgramFolder() + "FCZL2650.dat"; }

CalReadResult TCalibratorModule::LoadFactoryCalibrationFile()
{
    // Returns before the set is touched, so for other models its contents stay as they are.
    if (Device && Device->ModelIndex != 0)
        return CalReadResult::Missing;
    try {
        return FactoryCalibration->LoadFromFile(FactoryCalibrationPath());
    } catch (const FileError&) {
        // A file error becomes a result instead of an exception, so start-up goes on without a
        // factory calibration.
        return CalReadResult::Refused;
    }
}

} // namespace zl
