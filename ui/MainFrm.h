#pragma once

#include "calibration/CalibrationHost.h"
#include "model/FObject.h"
#include "model/MeasureUnits.h"
#include "platform/MainLoop.h"
#include "traces/MainWindowServices.h"
#include "ui/ChannelLayout.h"
#include "ui/MainFrmView.h"
#include "ui/keys/CalKitKeys.h"
#include "ui/keys/CalibrationKeys.h"
#include "ui/keys/FixtureKeys.h"
#include "ui/keys/FrequencyOffsetKeys.h"
#include "ui/keys/KeyHandlers.h"
#include "ui/keys/KeyTargets.h"
#include "ui/keys/LimitKeys.h"
#include "ui/keys/MarkerKeys.h"
#include "ui/keys/MarkerTargets.h"
#include "ui/keys/ResponseKeys.h"
#include "ui/keys/ResponseTargets.h"
#include "ui/keys/SegmentKeys.h"
#include "ui/keys/ServiceKeys.h"
#include "ui/keys/ServiceTargets.h"
#include "ui/keys/StimulusKeys.h"
#include "ui/keys/TimeDomainKeys.h"
#include "ui/keys/TriggerKeys.h"

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace zl {

class TFastIni;
class TRange;
class IPrintOutlets;
class TRangeView;
class UiServices;

// Virtual-key codes of the function keys the main window sees before its controls.
inline constexpr int kKeyF1 = 0x70;
inline constexpr int kKeyF12 = 0x7B;

// The main window's logic: its start-up (created, then the delayed start-up
// 100 ms into the message loop), the channel windows with their layout and
// the active channel, the status bar driven by the scanner's events and the
// one-second clock, the function keys, and the shutdown that runs once. The
// window on screen is reached through IMainFrmView; everything runs on the
// main thread. The soft keys reach the model through the handlers it
// registers by the key table's names, acting on the active channel.
class TMainFrm final : public IMainWindowServices,
                       public IKeyTargets,
                       public IResponseTargets,
                       public IMarkerTargets,
                       public ICalibrationHost {
public:
    static constexpr int kDelayCreateViewMs = 100;
    static constexpr int kClockMs = 1000;
    static constexpr int kLoadingMs = 7000;
    static constexpr int kClockCycle = 11; // the gauge shows 1..10, then 0

    explicit TMainFrm(MainLoop& loop);
    ~TMainFrm() override;
    TMainFrm(const TMainFrm&) = delete;
    TMainFrm& operator=(const TMainFrm&) = delete;

    // The window; set before FormCreate, cleared when the window goes.
    void AttachView(IMainFrmView* view) { view_ = view; }
    IMainFrmView* View() const { return view_; }

    // --- Life cycle ---------------------------------------------------------
    // Set-up when the window is created; arms the delayed start-up.
    void FormCreate();
    // The delayed start-up, once: channel windows, subscriptions, autosave
    // recall, key refresh, the clock, the connection to the instrument.
    void DelayCreateViewTimer();
    bool DelayedStartupDone() const { return delayedStartupDone_; }

    // Runs once, from whichever caller comes first: stops the sweep, frees
    // the clock, autosaves, detaches every subscription, closes the link and
    // the power meter, frees the channel windows (after a nested loop that
    // is still running has unwound, when it came from inside one).
    void Shutdown();
    // Raised once the delayed start-up has made the channel windows (not when
    // the start-up ended the program), and when the shutdown begins, before
    // anything is stopped: the window of time in which outside programs may
    // reach the channels.
    std::function<void()> OnChannelsReady;
    std::function<void()> OnShutdownBegin;
    // The window's close query: shuts down, then allows the close.
    bool FormCloseQuery();
    // The window is being destroyed: shuts down when nothing did yet and
    // frees what a shutdown inside a nested loop left.
    void FormDestroy();
    // The session ends (or the process is asked to terminate).
    void EndSession();
    // The end writes no file: no autosave, no kit files. For a copy whose
    // files belong to another copy of the program that is running.
    void KeepFilesAtEnd();

    // --- Status bar ---------------------------------------------------------
    void ScannerReady();
    void ScannerNotReady();
    void ScannerLoading(int);
    void SweepDone(int);
    void ClockTimer();
    void UpdateFailureLabels();
    // The Ready cell from the scanner's connected flag, or the reason the
    // instrument found could not be brought up.
    void ShowReadyState();

    // --- Channels -----------------------------------------------------------
    std::array<TRangeView*, kChannelSlots> Views{};
    int ChannelLayout = 0;
    int ChannelCount = 1;
    int ActiveViewIndex = 0;
    // The channel window in slot 0..3; AbortError 201 for another index or
    // while the window does not exist.
    TRangeView* GetView(int index) const;
    TRangeView* ActiveView() const { return GetView(ActiveViewIndex); }
    int ChannelLimit() const { return ChannelLimitOf(ChannelLayout); }
    void SetActiveChannel(int index);
    void SetChannelCount(int count);
    void SetChannelLayout(int layout);
    // The graph area's resize handler, while attached.
    void LayoutViews();
    void GraphAreaResize();
    void FormResize();
    void ViewMouseDown(int index);
    // The sweep range of channel `index`; null outside 0..3 or before the
    // channel windows exist.
    TRange* ChannelRange(int index) const;
    // The unit of time-domain values (DistanceUnit) for the channels.
    TTimeDisplayUnit TimeDisplayUnit() const override;
    // The colour the frame of channel `index` has now.
    TColor ChannelColor(int index) const { return index == ActiveViewIndex ? kActiveChannelColor : kChannelColor; }

    // --- Keys and menu ------------------------------------------------------
    // The handlers of the soft keys and menu items, by the key table's names;
    // the window binds its keys to them as it builds them.
    TKeyHandlers& KeyHandlers() { return handlers_; }
    // IKeyTargets
    TRange* ActiveRange() override { return ChannelRange(ActiveViewIndex); }
    TScanner* Scanner() override;
    // IResponseTargets
    TRangeView* ActiveChannel() override;
    double GetVelocityFactor() const override { return VelocityFactor; }
    int GetDistanceUnit() const override { return DistanceUnit; }
    // Not-a-number is refused; otherwise held to 0.001..1. Nothing for the
    // value there is.
    void SetVelocityFactor(double factor) override;
    // Not checked against the unit table; the keys give 0, 1 and 2.
    void SetDistanceUnit(int unit) override;
    TMeasurement* ActiveTrace() override;
    double ActiveVelocityFactor() const override { return VelocityFactor; }
    // IMarkerTargets: the active channel's editor of its active marker.
    void EditActiveMarkerStimulus() override;
    // ICalibrationHost
    ModalWait* WaitWindow() override;
    MainLoop* Loop() override { return &loop_; }
    UiServices* Dialogs() override { return Ui; }
    // F1..F12 press the soft key at position 0..11 and are consumed (key := 0).
    bool FormKeyDown(int& key);
    void PressSoftKey(int position);
    void btActiveChannelClick(int tag);
    void btChannelCountClick(int tag);
    void btChannelLayoutClick(int tag);
    void miActiveChannelClick();
    void miChannelCountClick();
    void miAllocateChannelClick();
    void btExitClick();
    void miExitClick();

    // The meter, calibrator, synthesizer and windows behind the service keys.
    TAppServiceTargets ServiceTargets{[this] { return Ui; }};

    // Key refreshes of the soft-key families.
    void UpdateStimulusButtons() { stimulus_.UpdateStimulusButtons(); }
    // Every key that follows the active trace of the active channel, in
    // one fixed order of the families' steps.
    void UpdateResponseButtons();
    void UpdateLimitKeys() { limit_.UpdateLimitKeys(); }
    void UpdateMarkerKeys() { markers_.UpdateMarkerKeys(); }
    void UpdateTriggerButtons() { trigger_.UpdateTriggerButtons(); }
    void UpdatePowerMeterButtons() { service_.UpdatePowerMeterButtons(); }
    void UpdateCalKitButtons() { calKit_.UpdateCalKitButtons(); }
    void UpdateCalibrationButtons() { calibration_.UpdateCalibrationButtons(); }
    // The display keys from the view settings, which it also applies to the
    // window (fonts and sizes of the status bar, menu bar and soft keys,
    // full screen); then every shown channel repaints.
    void UpdateDisplayButtons();
    // The Touchstone, channel and print keys from the main window's fields.
    void UpdateSystemButtons();
    void UpdateRefOffsetButtons() { service_.UpdateRefOffsetButtons(); }

    // --- State kept for the state files, exports and printing ---------------
    bool ShutdownDone = false;
    bool AutoSave = false;
    int SaveType = 0;
    int TouchType = 0;   // 0 one-port, 1 two-port (a state may hold another: no export)
    int TouchFormat = 0; // 0 RI, 1 MA, 2 DB (likewise)
    int S1PPort = 0;
    double VelocityFactor = 1.0;
    double CableLoss = 0.0;
    int DistanceUnit = 0; // 0 time in ns, 1 metres, 2 feet (a state may hold another: ns)
    int PrintColor = 2;
    bool PrintInverted = true;
    bool PrintTime = true;
    int ClockCount = 0;
    std::string DateTimeText;
    // The splash window's close operation while it shows.
    std::function<void(TMainFrm*)> CloseIntroHandler;

    static constexpr const char* kAutoSaveName = "Last.cfg";
    // Asks the user for file names; null leaves the dialogs unanswered.
    UiServices* Ui = nullptr;

    // --- State files, autosave, preset --------------------------------------
    // The whole set-up in a state file: a bare name goes to the folder
    // "State" (created), a name without extension gets ".cfg". The user
    // calibration goes with it for SaveType 1 or a file named Last.cfg (any
    // case). The file is replaced in one atomic write: a failure throws
    // FileError and keeps the old file.
    void SaveState(const std::string& fileName);
    // Recalls one (the folder is not created; a missing file does nothing).
    // The file is outside input: every value ends inside its setter's
    // limits, and every field is replaced, the user calibration included.
    // A file too large to load throws FileTooLargeError, one that holds
    // none of a state file's sections FileKindError; neither changes anything.
    // True when the recall took the user calibration from the file (save
    // type 1 or a Last.cfg), whether or not the file held one.
    bool RecallState(const std::string& fileName);
    // 0 and 2 store 0, 1 and 3 store 1, anything else nothing.
    void SetSaveType(int type);
    // "STAT" or "CST".
    std::string GetSaveTypeText() const;
    // "STAT"/"DST" select 0, "CST"/"CDST" 1 (as prefixes, any case);
    // anything else throws AbortError 205.
    void SetSaveTypeText(std::string_view text);
    // The instrument's defaults; autosave, print options, view settings and
    // the window's place stay. Starts the sweep.
    void Preset();
    // Store the value (0..1, 0..2) and check its key; nothing when unchanged.
    void SetTouchstoneType(int type);
    void SetTouchstoneFormat(int format);

    // --- Display and system keys ---------------------------------------------
    void btFullScreenClick();
    void btMenuBarClick();
    void btInverseColorClick();
    void btKeyboardClick();
    // The view settings' defaults, and the window back to its first size in
    // the middle of the screen.
    void btDisplayDefaultsClick();
    // Tag 0..5: data trace, memory trace (both of the active trace's colour),
    // background, grid, stimulus band, plot text.
    void btColorClick(int tag);
    void btAboutClick();

    // --- Touchstone and CSV exports -------------------------------------------
    // The active channel's S-parameters: a bare name goes to the folder
    // "Touchstone" (any letter case; created), a name without extension
    // gets ".s1p" or ".s2p" by TouchType. What the export refuses (a power
    // sweep, a type or format no key offers) is refused before a file is
    // named. Returns the path written.
    std::string SaveTouchstone(const std::string& fileName);
    void btTouchTypeSxPClick(int tag);
    void btTouchFormatClick(int tag);
    void btSaveS2PFileClick();
    void btSaveTraceClick();

    // --- Pictures ------------------------------------------------------------
    // The graph area as it shows now, painted afresh at its own size, saved
    // with SaveBitmap. Returns the path written.
    std::string SavePicture(const std::string& fileName);
    // A bare name goes to the folder "Image" (created); no extension is
    // added. ".png" in any letter case gives a PNG file, any other name a
    // BMP file under exactly that name. One atomic write: a failure throws
    // FileError and keeps the old file. Returns the path written.
    std::string SaveBitmap(const std::string& fileName, const TBitmap& bitmap);

    void btSaveSetupClick();
    void btStateCalibrationSaveClick();
    void btRecallSetupClick();
    void btStateCalibrationRecallClick();
    void SaveStateDialog();
    void RecallStateDialog();
    // At start-up: State/Last.cfg when it exists, which turns AutoSave on.
    // One that cannot be read, or holds no state, is kept aside as
    // Last.cfg.damaged and told once the start-up is done; autosave stays
    // off when it cannot be. The network files it names that give no
    // network are told then too, as the recall keys tell them.
    void RecallAutoSave();
    void btCalibrationSaveClick();
    void btRecallCalibrationClick();
    void btAutoSaveClick();
    void miAutosaveClick();
    void btApplyPresetClick();
    void btCancelPresetClick();
    void miPresetClick();
    void miSaveClick();
    void miRecallClick();

    // A value with the unit of the table that suits its size, in the
    // interface language; `value` becomes the number shown.
    static std::string FormatWithUnit(double& value, unsigned& index, TMeasureUnits table);

    // --- Print options and printing -----------------------------------------
    // A key's Tag becomes the colour mode (nothing without a key); then the
    // key of the mode on the colour page is checked.
    void btPrintColorClick(const TKeySender* sender);
    void btPrintInvertedClick();
    void btPrintTimeClick();
    // Store and check the key; nothing for the value there is.
    void SetPrintInverted(bool on);
    void SetPrintTime(bool on);
    // "INV" or "NORM"; a text beginning with either (any case) sets the
    // inversion, any other text changes nothing.
    std::string GetPrintImageText() const;
    void SetPrintImageText(std::string_view text);
    // "COL", "GRAY" or "BW"; a text beginning with one of them stores its
    // mode (changed or not) and checks its key, any other changes nothing.
    std::string GetPrintColorText() const;
    void SetPrintColorText(std::string_view text);
    // There is no word processor to drive here: the user is told so.
    void PrintWithWordProcessor();
    // The graph area rendered for paper: the shown channels on white in the
    // print look and the print colours, the date line above when PrintTime
    // is set. The display settings are back as they were afterwards (also
    // when painting fails) and the display keys refreshed once.
    TBitmap RenderPrintBitmap();
    // The rendered picture into the preview, or printed at once (a failure
    // throws). Without outlets printing fails.
    void PrintEmbedded(bool printNow);
    // The rendered picture as Image/temp.png, opened with the desktop's viewer.
    void PrintWithShell();
    IPrintOutlets* PrintOutlets = nullptr;

private:
    enum class Caller { CloseQuery, Destroy, EndSession };
    void RunShutdown(Caller caller);
    void CreateChannelWindows();
    void FreeChannelWindows();
    void StartIfImageCheck();
    // Stops the sweep, rebuilds the scan list and starts again at the first item.
    void RestartSweep();
    void ApplyModeTrimming();
    void ShowAutoSave();
    // The recall of a state file read from `path`; true when it took the
    // user calibration from it.
    bool ApplyState(const TFastIni& ini, const std::string& path);
    // An autosave file the start could not read, and why: kept aside, and
    // told once the delayed start-up has run to its end.
    void KeepAutoSaveAside(const std::string& path, const std::string& reason);
    void SetChannelShown(int index, bool shown);
    void ShowDateTime();
    void StopLoadingTimers();
    void RegisterKeyHandlers();
    // The keys of the Save, Recall and Preset pages and AutoSave.
    void RegisterStateKeyHandlers();
    // The keys of the Display and System pages and of the exports.
    void RegisterDisplayKeyHandlers();
    void RegisterPrintKeyHandlers();
    // After a change of the time-domain display unit: every marker of every
    // channel back at its place, the channels repainted, the active
    // channel's change event.
    void TimeDisplayUnitChanged();
    // After a change of the kits or the system impedance: their keys, and
    // every channel referred to a new system impedance.
    void CalKitsChanged();

    MainLoop& loop_;
    IMainFrmView* view_ = nullptr;
    // The families write through this to whichever window is attached, or to none.
    std::unique_ptr<ISoftKeyView> keyView_;
    TKeyHandlers handlers_;
    TStimulusKeys stimulus_;
    TTriggerKeys trigger_;
    TResponseKeys response_;
    TTimeDomainKeys timeDomain_;
    TMarkerKeys markers_;
    std::unique_ptr<ISegmentTableView> segmentTable_;
    TSegmentKeys segment_;
    std::unique_ptr<ILimitTableView> limitTable_;
    std::unique_ptr<ILimitTableView> rippleTable_;
    TLimitKeys limit_;
    TCalibrationKeys calibration_;
    TCalKitKeys calKit_;
    TFixtureKeys fixture_;
    TFrequencyOffsetKeys frequencyOffset_;
    TServiceKeys service_;
    TimerId delayCreateView_ = 0;
    TimerId clock_ = 0;
    bool clockCreated_ = false;
    bool clockAttached_ = false;
    std::array<FOwned<TRangeView>, kChannelSlots> channels_;
    std::set<TimerId> loadingTimers_;
    std::string toldRefusal_; // the bring-up refusal last told in a message
    bool layoutAttached_ = false;
    bool delayedStartupDone_ = false;
    // An error of the delayed start-up, and what its recall could not bring
    // back, told once it has run to its end.
    std::string startupError_;
    std::string startupNotice_;
    bool channelsPendingFree_ = false;
    double referredZ0_ = 50.0; // the system impedance the channels show their values in
    Lifetime lifetime_; // last: timers aimed at this object die with it
};

// The application's main window; set by start-up, not owned.
extern TMainFrm* MainFrm;

} // namespace zl
