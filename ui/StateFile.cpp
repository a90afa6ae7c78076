// The main window's state files, the autosave file and the preset.
#include "ui/MainFrm.h"

#include "acquisition/Device.h"
#include "acquisition/ScannerModule.h"
#include "acquisition/SynthesizerZL2650.h"
#include "calibration/CalKit.h"
#include "calibration/CalKitsModule.h"
#include "calibration/CalStd.h"
#include "calibration/CalibratorModule.h"
#include "display/ViewProperties.h"
#include "model/FastIni.h"
#include "model/IniContents.h"
#include "model/ModeFlags.h"
#include "model/TextRoutines.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/ExceptionGuard.h"
#include "platform/Folders.h"
#include "platform/UiServices.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"
#include "ui/keys/KeyTexts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zl {
namespace {

const std::string kScannerSection = "ScannerModule";
const std::string kMainSection = "Network analyzer";
// Added to the name of an autosave file too large to load, kept aside.
constexpr const char* kDamagedSuffix = ".damaged";

// The window's outer size is at least this after a recall.
constexpr int kMinWindowWidth = 320;
constexpr int kMinWindowHeight = 240;
constexpr int kMaxWindowCoordinate = 32767;

std::string ChannelSection(int index) { return "RangeView" + std::to_string(index); }

// The synthesizer's section travels only in service mode with the first model.
bool SynthSectionInUse() { return SynthesizerZL2650 && IsServiceMode() && Device && Device->ModelIndex == 0; }

// The autosave file, in any folder and any letter case, always carries the calibration.
bool IsAutoSaveFile(const std::string& path)
{
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name == "LAST.CFG";
}

// A state file holds one of the sections it is written with at least: the
// top level, a channel and its range, the synthesizer, the view settings.
void RequireStateFile(const TFastIni& ini)
{
    RequireFileKind(ini,
                    {kScannerSection, kMainSection, "RangeView0", "RangeView1", "RangeView2", "RangeView3",
                     "RangeView0Range", "RangeView1Range", "RangeView2Range", "RangeView3Range", TSynthesizerZL2650::kSection,
                     "ViewProperties", "Font", "ButtonFont"},
                    "is not a state file", "не является файлом состояния");
}

// An integer key that must name an entry of a table 0..last; anything else
// is the fallback.
int ReadCode(const TFastIni& ini, const std::string& section, const std::string& key, int last, int fallback)
{
    const int value = ini.ReadInteger(section, key, fallback);
    return value >= 0 && value <= last ? value : fallback;
}

// A file dialog in the folder "State" (created), for state or calibration files.
FileDialogRequest StateFolderRequest(bool calibration)
{
    FileDialogRequest request;
    request.folder = DataSubfolder("State", true);
    request.filters = {calibration ? FileFilter{"CAL files (*.cal)", "*.cal"}
                                   : FileFilter{"Config files (*.cfg)", "*.cfg"},
                       {"All files (*.*)", "*"}};
    request.defaultExtension = calibration ? ".cal" : ".cfg";
    return request;
}

// After a recall meant to bring a calibration: one that leaves none in
// force says so, as the trace alone would not.
void TellWhenNoCorrection(UiServices& ui, const std::string& path)
{
    if (CalibratorModule && !CalibratorModule->GetUserCalibration().ErrorTerms)
        ui.Inform(Pick("The file ", "Файл ") + path +
                  Pick(" brings no calibration correction.", " не содержит калибровочной коррекции."));
}

// After a recall from the keys or at the start: the network files the
// channels name that gave no network, whose switches are off for it, in one
// message; empty when there are none.
std::string UnreadNetworksText(const std::array<TRangeView*, kChannelSlots>& views)
{
    std::vector<std::string> paths;
    for (const TRangeView* channel : views)
        if (channel)
            for (const std::string& name : channel->Range().UnreadNetworkFiles())
                if (const std::string path = FixtureFilePath(name);
                    std::find(paths.begin(), paths.end(), path) == paths.end())
                    paths.push_back(path);
    if (paths.empty())
        return {};
    std::string text =
        paths.size() == 1
            ? Pick("The network file could not be read, and de-embedding or embedding with it is off:",
                   "Не удалось прочитать файл цепи, исключение или включение цепи с ним отключено:")
            : Pick("The network files could not be read, and de-embedding or embedding with them is off:",
                   "Не удалось прочитать файлы цепей, исключение или включение цепи с ними отключено:");
    for (const std::string& path : paths)
        text += "\n" + ShownPath(path);
    return text;
}

} // namespace

// --- Save type ---------------------------------------------------------------

void TMainFrm::SetSaveType(int type)
{
    if (type < 0 || type > 3)
        return;
    SaveType = type % 2;
}

std::string TMainFrm::GetSaveTypeText() const { return SaveType == 1 ? "CST" : "STAT"; }

void TMainFrm::SetSaveTypeText(std::string_view text)
{
    static constexpr struct {
        std::string_view keyword;
        int type;
    } kKeywords[] = {{"STAT", 0}, {"CST", 1}, {"DST", 0}, {"CDST", 1}};
    for (const auto& k : kKeywords) {
        if (StartsWithKeyword(text, k.keyword)) {
            SaveType = k.type;
            return;
        }
    }
    throw AbortError(205, "Invalid save type specifier");
}

// --- Saving and recalling ----------------------------------------------------

void TMainFrm::SaveState(const std::string& fileName)
{
    const std::string path = DataFilePathToWrite(fileName, "State", ".cfg");
    // A fresh store, written in one piece over the old file.
    TFastIni ini;
    ini.Rename(path, false);
    ini.WriteFloat(kScannerSection, "VelocityFactor", VelocityFactor);
    ini.WriteFloat(kScannerSection, "CableLoss", CableLoss);
    ini.WriteInteger(kScannerSection, "MetricSystem", DistanceUnit);

    const TScanner* scanner = Scanner();
    ini.WriteInteger(kMainSection, "TriggerMode", scanner ? scanner->TriggerMode() : kTriggerContinuous);
    ini.WriteInteger(kMainSection, "ChannelLayout", ChannelLayout);
    ini.WriteInteger(kMainSection, "ChannelCount", ChannelCount);
    ini.WriteInteger(kMainSection, "ActiveViewIndex", ActiveViewIndex);
    ini.WriteBool(kMainSection, "DisableRFOut", scanner && scanner->RFOff());
    ini.WriteFloat(kMainSection, "RefCorrection", SynthesizerZL2650 ? SynthesizerZL2650->GetReferenceOffsetHz() : 0.0);
    ini.WriteBool(kMainSection, "RefCorrectionEnable", SynthesizerZL2650 && SynthesizerZL2650->RefCorrectionEnable());

    // A marker table is placed by the paint, against the plot's layout: a
    // store right after a change (the title shown) writes where it now stands.
    for (TRangeView* channel : Views)
        if (channel)
            channel->PaintNow();
    for (int i = 0; i < kChannelSlots; ++i)
        if (const TRangeView* channel = Views[static_cast<size_t>(i)])
            channel->SaveToIni(ini, ChannelSection(i));
    if (SynthSectionInUse())
        SynthesizerZL2650->SaveSynthSettings(ini);
    if (ViewProperties)
        ViewProperties->SaveToIni(ini);

    ini.WriteInteger(kMainSection, "TouchType", TouchType);
    ini.WriteInteger(kMainSection, "S1PPort", S1PPort);
    ini.WriteInteger(kMainSection, "TouchFormat", TouchFormat);
    ini.WriteBool(kMainSection, "PrintInverted", PrintInverted);
    ini.WriteBool(kMainSection, "PrintTime", PrintTime);
    const TRect bounds = view_->NormalBounds();
    ini.WriteInteger(kMainSection, "Left", bounds.Left);
    ini.WriteInteger(kMainSection, "Top", bounds.Top);
    ini.WriteInteger(kMainSection, "Width", bounds.Width());
    ini.WriteInteger(kMainSection, "Height", bounds.Height());
    ini.WriteInteger(kMainSection, "SaveType", SaveType);
    ini.WriteBool(kMainSection, "DisableUserCal", CalibratorModule && CalibratorModule->UserCorrectionOff());

    if ((SaveType == 1 || IsAutoSaveFile(path)) && CalibratorModule &&
        CalibratorModule->GetUserCalibration().ErrorTerms) {
        const std::vector<uint8_t> stream = CalibratorModule->GetUserCalibration().WriteCalStream();
        ini.WriteBinaryStream(kMainSection, "CalibrationData", stream);
    }
    ini.UpdateFile();
}

bool TMainFrm::RecallState(const std::string& fileName)
{
    const std::string path = DataFilePath(fileName, "State", ".cfg", false);
    if (!FileExists(path))
        return false;
    const TFastIni ini(path);
    RequireStateFile(ini);
    return ApplyState(ini, path);
}

bool TMainFrm::ApplyState(const TFastIni& ini, const std::string& path)
{
    // The main window's own values have no setter; each is kept to what
    // its key could have set.
    VelocityFactor = std::clamp(ini.ReadFloat(kScannerSection, "VelocityFactor", 1.0), 0.001, 1.0);
    CableLoss = ini.ReadFloat(kScannerSection, "CableLoss", 0.0);
    // As read, in its 8 bits: a unit the keys do not offer shows times in ns
    // and leaves the time keys' texts as they were.
    DistanceUnit = ini.ReadInteger(kScannerSection, "MetricSystem", 0) & 0xFF;
    // As read: a type or format the keys do not offer reads as no key and
    // no text, and an export refuses it.
    TouchType = ini.ReadInteger(kMainSection, "TouchType", 0);
    S1PPort = 0;
    TouchFormat = ini.ReadInteger(kMainSection, "TouchFormat", 0);
    PrintInverted = ini.ReadBool(kMainSection, "PrintInverted", PrintInverted);
    PrintTime = ini.ReadBool(kMainSection, "PrintTime", PrintTime);

    if (SynthSectionInUse())
        SynthesizerZL2650->LoadSynthSettings(ini);

    // In this order: the count is limited by the new layout, the active
    // channel by the new count.
    SetChannelLayout(ini.ReadInteger(kMainSection, "ChannelLayout", 0));
    SetChannelCount(ini.ReadInteger(kMainSection, "ChannelCount", 1));
    SetActiveChannel(ini.ReadInteger(kMainSection, "ActiveViewIndex", 0));

    if (SynthesizerZL2650) {
        SynthesizerZL2650->SetReferenceOffsetHz(ini.ReadFloat(kMainSection, "RefCorrection", 0.0));
        SynthesizerZL2650->SetReferenceCorrectionEnabled(ini.ReadBool(kMainSection, "RefCorrectionEnable", false));
    }

    // Every channel, shown or not.
    for (int i = 0; i < kChannelSlots; ++i)
        if (TRangeView* channel = Views[static_cast<size_t>(i)])
            channel->LoadFromIni(ini, ChannelSection(i));

    const bool withCalibration = CalibratorModule && (SaveType == 1 || IsAutoSaveFile(path));
    if (CalibratorModule) {
        CalibratorModule->SetUserCorrectionOff(ini.ReadBool(kMainSection, "DisableUserCal", false));
        // A recall never keeps the calibration that was in use.
        CalibratorModule->ClearUserCalibration();
        if (withCalibration) {
            std::vector<uint8_t> stream;
            ini.ReadBinaryStream(kMainSection, "CalibrationData", stream);
            // A damaged stream is refused whole and leaves the set empty.
            if (!stream.empty())
                CalibratorModule->GetUserCalibration().ReadCalStream(stream);
        }
    }

    if (ViewProperties)
        ViewProperties->LoadFromIni(ini);

    if (TScanner* scanner = Scanner()) {
        const int mode = ReadCode(ini, kMainSection, "TriggerMode", kTriggerContinuous, kTriggerContinuous);
        scanner->SetTriggerMode(static_cast<uint8_t>(mode));
        scanner->SetRFOff(ini.ReadBool(kMainSection, "DisableRFOut", false));
    }

    const TRect current = view_->NormalBounds();
    const int left = std::clamp(ini.ReadInteger(kMainSection, "Left", current.Left), -kMaxWindowCoordinate,
                                kMaxWindowCoordinate);
    const int top =
        std::clamp(ini.ReadInteger(kMainSection, "Top", current.Top), -kMaxWindowCoordinate, kMaxWindowCoordinate);
    const int width =
        std::clamp(ini.ReadInteger(kMainSection, "Width", current.Width()), kMinWindowWidth, kMaxWindowCoordinate);
    const int height = std::clamp(ini.ReadInteger(kMainSection, "Height", current.Height()), kMinWindowHeight,
                                  kMaxWindowCoordinate);
    view_->SetWindowBounds({left, top, left + width, top + height});

    // The loaded traces show the channel's points at once, not from the next
    // point on (a held sweep sends none), with the verdicts of their lines.
    for (TRangeView* channel : Views)
        if (channel)
            for (int t = 0; t < channel->Measurements().MeasurementCount(); ++t)
                channel->Measurements().GetMeasurement(t)->RecalculateLoaded();

    UpdateStimulusButtons();
    UpdateResponseButtons();
    UpdateTriggerButtons();
    UpdateDisplayButtons();
    UpdateSystemButtons();
    UpdateCalibrationButtons();
    return withCalibration;
}

// --- Preset ------------------------------------------------------------------

void TMainFrm::Preset()
{
    VelocityFactor = 1.0;
    CableLoss = 0.0;
    DistanceUnit = 0;
    SetChannelLayout(0);
    SetChannelCount(1);
    SetActiveChannel(0);
    for (TRangeView* channel : Views)
        if (channel)
            channel->Preset();
    SetSaveType(0);
    SetTouchstoneType(0);
    SetTouchstoneFormat(0);
    if (CalKitsModule)
        if (const TCalKit* kit = CalKitsModule->CurrentKit())
            if (const TCalStd* load = kit->Standard(kKitLoad))
                CalKitsModule->SetSystemZ0(load->GetOffset(1));
    if (CalibratorModule)
        CalibratorModule->Preset();
    TScanner* scanner = Scanner();
    if (scanner) {
        // A procedure that borrowed the sweep may have left its own subscriber.
        scanner->OnSweepDone = [this](TFObject*) { SweepDone(0); };
        scanner->Preset();
    }
    if (SynthSectionInUse())
        SynthesizerZL2650->Preset();
    if (scanner) {
        scanner->RebuildScanList();
        scanner->StartSweep(0);
    }
}

void TMainFrm::SetTouchstoneType(int type)
{
    if (type == TouchType)
        return;
    TouchType = type;
    view_->CheckKeyAt("bbTouchType", type);
}

void TMainFrm::SetTouchstoneFormat(int format)
{
    if (format == TouchFormat)
        return;
    TouchFormat = format;
    view_->CheckKeyAt("bbS2PFormat", format);
}

// --- Keys, menu and dialogs --------------------------------------------------

void TMainFrm::RegisterStateKeyHandlers()
{
    const std::pair<const char*, void (TMainFrm::*)()> clicks[] = {
        {"btSaveSetupClick", &TMainFrm::btSaveSetupClick},
        {"btCalibrationSaveClick", &TMainFrm::btCalibrationSaveClick},
        {"btStateCalibrationSaveClick", &TMainFrm::btStateCalibrationSaveClick},
        {"btRecallSetupClick", &TMainFrm::btRecallSetupClick},
        {"btRecallCalibrationClick", &TMainFrm::btRecallCalibrationClick},
        {"btStateCalibrationRecallClick", &TMainFrm::btStateCalibrationRecallClick},
        {"btAutoSaveClick", &TMainFrm::btAutoSaveClick},
        {"btApplyPresetClick", &TMainFrm::btApplyPresetClick},
        {"btCancelPresetClick", &TMainFrm::btCancelPresetClick},
    };
    for (const auto& entry : clicks)
        handlers_.SetClick(entry.first, [this, click = entry.second](const TKeySender*) { (this->*click)(); });
}

void TMainFrm::btSaveSetupClick()
{
    SetSaveType(0);
    SaveStateDialog();
}

void TMainFrm::btStateCalibrationSaveClick()
{
    SetSaveType(1);
    SaveStateDialog();
}

void TMainFrm::btRecallSetupClick()
{
    SetSaveType(0);
    RecallStateDialog();
}

void TMainFrm::btStateCalibrationRecallClick()
{
    SetSaveType(1);
    RecallStateDialog();
}

void TMainFrm::SaveStateDialog()
{
    if (!Ui)
        return;
    const FileDialogRequest request = StateFolderRequest(false);
    if (const auto name = Ui->SaveFile(request))
        SaveState(*name);
}

void TMainFrm::RecallStateDialog()
{
    if (!Ui)
        return;
    const FileDialogRequest request = StateFolderRequest(false);
    const auto name = Ui->OpenFile(request);
    if (!name)
        return;
    if (TScanner* scanner = Scanner())
        scanner->StopSweep();
    bool withCalibration = false;
    try {
        withCalibration = RecallState(*name);
    } catch (...) {
        // The sweep goes on whatever went wrong; the window shows the error.
        RestartSweep();
        throw;
    }
    RestartSweep();
    if (withCalibration)
        TellWhenNoCorrection(*Ui, *name);
    if (const std::string unread = UnreadNetworksText(Views); !unread.empty())
        Ui->Inform(unread);
}

void TMainFrm::RecallAutoSave()
{
    // The set-up of the last session comes back with its calibration.
    const std::string lastFile = DataSubfolder("State", false) + kAutoSaveName;
    // Whatever has the name counts: a folder or a FIFO there is no more the
    // program's to write over than a file it cannot read.
    AutoSave = PathExists(lastFile);
    if (!AutoSave)
        return;
    std::optional<TFastIni> ini;
    try {
        ini.emplace(lastFile);
        RequireStateFile(*ini);
    } catch (const std::exception& e) {
        KeepAutoSaveAside(lastFile, e.what());
        return;
    }
    SaveType = 1;
    RunGuarded([&] { ApplyState(*ini, lastFile); });
    // Told as a recall from the keys tells it, once the start is done.
    startupNotice_ = UnreadNetworksText(Views);
}

void TMainFrm::KeepAutoSaveAside(const std::string& path, const std::string& reason)
{
    // Kept for the user to look at, and the next shutdown writes a fresh
    // one; where it cannot be kept aside, the shutdown must not write over
    // it.
    AutoSave = RenameNoReplace(path, path + kDamagedSuffix);
    const std::string aside = std::string(kAutoSaveName) + kDamagedSuffix;
    startupError_ = reason;
    if (AutoSave)
        startupError_ += Pick(". It was kept as ", ". Файл сохранён как ") + aside +
                         Pick(", and the program starts on its preset settings.",
                              ", программа запущена с начальными настройками.");
    else
        startupError_ += Pick(". It could not be kept as ", ". Файл не удалось сохранить как ") + aside +
                         Pick(": the program starts on its preset settings, leaves the file as it is and keeps "
                              "autosave off.",
                              ": программа запущена с начальными настройками, файл оставлен как есть, "
                              "автосохранение отключено.");
}

void TMainFrm::btCalibrationSaveClick()
{
    if (!Ui || !CalibratorModule)
        return;
    // A set without terms makes no file a recall would take: no name is
    // asked for one, and no file of that name is put in question.
    if (!CalibratorModule->GetUserCalibration().ErrorTerms) {
        Ui->Inform(Pick("There is no calibration to save.", "Нет калибровки для сохранения."));
        return;
    }
    const FileDialogRequest request = StateFolderRequest(true);
    if (const auto name = Ui->SaveFile(request))
        CalibratorModule->SaveUserCalibration(*name);
}

void TMainFrm::btRecallCalibrationClick()
{
    if (!Ui || !CalibratorModule)
        return;
    const FileDialogRequest request = StateFolderRequest(true);
    if (const auto name = Ui->OpenFile(request)) {
        CalibratorModule->LoadUserCalibration(*name);
        TellWhenNoCorrection(*Ui, *name);
    }
}

void TMainFrm::btAutoSaveClick()
{
    if (AutoSave) {
        AutoSave = false;
        RemoveFile(DataSubfolder("State", true) + kAutoSaveName);
    } else {
        // Nothing is written before the shutdown.
        AutoSave = true;
    }
    ShowAutoSave();
}

void TMainFrm::miAutosaveClick() { view_->PressKey("btAutoSave"); }

void TMainFrm::btApplyPresetClick()
{
    Preset();
    view_->ReturnFromPage("bbPreset");
}

void TMainFrm::btCancelPresetClick() { view_->ReturnFromPage("bbPreset"); }

void TMainFrm::miPresetClick() { view_->ShowPage("bbPreset"); }
void TMainFrm::miSaveClick() { view_->ShowPage("bbSave"); }
void TMainFrm::miRecallClick() { view_->ShowPage("bbRecall"); }

} // namespace zl
