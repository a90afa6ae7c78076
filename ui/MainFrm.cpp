/*
 * Runs the instrument's main window through an abstract view, so that channels, soft keys and
 * status cells can be handled without touching the toolkit. Start-up has two stages: FormCreate
 * fills the window with placeholders, and a short timer then creates the channels, recalls the
 * saved state and connects the scanner. From there scanner events drive the status bar, the clock
 * and the next sweep, while key clicks reach the frame or a key family through handlers_. The
 * channel count, layout and active index are shared state, and their setters clamp them against
 * each other. RunShutdown undoes the start in a fixed order and runs its steps once, whichever way
 * the program ends.
 */
#include "ui/MainFrm.h"

#include "acquisition/Device.h"
#include "acquisition/PowerCorrection.h"
#include "acquisition/PowerMeter.h"
#include "acquisition/ScannerModule.h"
#include "acquisition/SynthesizerZL2650.h"
#include "calibration/CalKitsModule.h"
#include "calibration/CalibratorModule.h"
#include "display/LangModule.h"
#include "display/ViewProperties.h"
#include "model/ModeFlags.h"
#include "model/Range.h"
#include "platform/Beep.h"
#include "model/TextRoutines.h"
#include "platform/Errors.h"
#include "platform/ExceptionGuard.h"
#include "platform/Folders.h"
#include "platform/ModalWait.h"
#include "platform/ProgramClock.h"
#include "platform/UiServices.h"
#include "traces/MarkerList.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"
#include "ui/ModeTrimming.h"
#include "ui/WindowLimitTable.h"
#include "ui/WindowSegmentTable.h"
#include "ui/keys/ActiveTrace.h"
#include "ui/keys/KeyTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <utility>

namespace zl {

// Starts as null, so the signal and session-end handlers in Main.cpp test it before they use it.
TMainFrm* MainFrm = nullptr;

namespace {

// Every event of a range back to empty.
void DetachRange(TRange& range)
{
    // FreeChannelWindows calls this just before it frees a channel, so that nothing the range
    // raises while it goes can call back into the frame.
    range.OnChange = nullptr;
    range.OnPlanChange = nullptr;
    range.OnPointsChange = nullptr;
    range.OnPoint = nullptr;
    range.OnContinue = nullptr;
    range.OnSweepEnd = nullptr;
    range.OnMissedPoints = nullptr;
    range.OnDataArrived = nullptr;
}

// The key families' view of whichever window the main window has now.
class WindowKeyView final : public ISoftKeyView {
public:
    // Takes a reference to the frame's pointer, not a copy of it. The frame builds this object
    // before AttachView supplies a window, and each call here reads the pointer as it is then;
    // while it is null the call does nothing.
    explicit WindowKeyView(IMainFrmView* const& view) : view_(view) {}

    void SetKeyCaption(const std::string& key, const std::string& text) override
    {
        if (view_)
            view_->SetKeyCaption(key, text);
    }
    void SetKeySubCaption(const std::string& key, const std::string& text) override
    {
        if (view_)
            view_->SetKeySubCaption(key, text);
    }
    void SetKeyShortSubCaption(const std::string& key, const std::string& text) override
    {
        if (view_)
            view_->SetKeyShortSubCaption(key, text);
    }
    void SetKeyChecked(const std::string& key, bool checked) override
    {
        if (view_)
            view_->SetKeyChecked(key, checked);
    }
    void SetKeyEnabled(const std::string& key, bool enabled) override
    {
        if (view_)
            view_->SetKeyEnabled(key, enabled);
    }
    void PressKey(const std::string& key) override
    {
        if (view_)
            view_->PressKey(key);
    }
    void CheckKeyByTag(const std::string& page, int tag) override
    {
        if (view_)
            view_->CheckKeyByTag(page, tag);
    }
    void CheckKeyAt(const std::string& page, int position) override
    {
        if (view_)
            view_->CheckKeyAt(page, position);
    }
    void CheckNoKey(const std::string& page) override
    {
        if (view_)
            view_->CheckNoKey(page);
    }
    void SetTitleSubCaption(const std::string& page, const std::string& text) override
    {
        if (view_)
            view_->SetTitleSubCaption(page, text);
    }
    void ShowPage(const std::string& page) override
    {
        if (view_)
            view_->ShowPage(page);
    }
    void ReturnFromPage(const std::string& page) override
    {
        if (view_)
            view_->ReturnFromPage(page);
    }
    // With no window the answer is false, so callers see the page as hidden.
    bool IsPageShown(const std::string& page) const override { return view_ && view_->IsPageShown(page); }
    void SetMenuChecked(const std::string& item, bool checked) override
    {
        if (view_)
            view_->SetMenuChecked(item, checked);
    }
    void SetMenuEnabled(const std::string& item, bool enabled) override
    {
        if (view_)
            view_->SetMenuEnabled(item, enabled);
    }
    void SetLabelText(const std::string& label, const std::string& text) override
    {
        if (view_)
            view_->SetLabelText(label, text);
    }
    void SetPanelVisible(const std::string& panel, bool visible) override
    {
        if (view_)
            view_->SetPanelVisible(panel, visible);
    }
    void ArrangeStatusBar() override
    {
        if (view_)
            view_->ArrangeStatusBar();
    }

private:
    // Refers to the frame's own member, so this object must not outlive the frame.
    IMainFrmView* const& view_;
};

} // namespace

// C++ initialises members in the order the header declares them, whatever the order of this list.
// keyView_ and the three tables are dereferenced here for the key families, so they must be
// declared ahead of those families.
TMainFrm::TMainFrm(MainLoop& loop)
    : loop_(loop),
      keyView_(std::make_unique<WindowKeyView>(view_)),
      stimulus_(*this, *keyView_),
      trigger_(*this, *keyView_),
      response_(*this, *keyView_),
      timeDomain_(*this, *keyView_),
      markers_(*this, *keyView_),
      segmentTable_(std::make_unique<TWindowSegmentTable>(view_)),
      segment_(*this, *segmentTable_, Ui),
      limitTable_(std::make_unique<TWindowLimitTable>(view_, false)),
      rippleTable_(std::make_unique<TWindowLimitTable>(view_, true)),
      limit_(*this, *keyView_, *limitTable_, *rippleTable_, Ui),
      calibration_(*keyView_, Ui),
      calKit_(*keyView_, Ui),
      fixture_(*this, *keyView_),
      frequencyOffset_(*this, *keyView_),
      service_(ServiceTargets, *keyView_)
{
    // The stimulus keys work on the same segment table that segment_ was given, so both see the
    // same rows.
    stimulus_.SetSegmentTable(segmentTable_.get());
    RegisterKeyHandlers();
}

// Asks the module anew at each call and gives null when there is none. Callers test the result and
// don't keep it beyond the call, apart from RunShutdown, whose steps share one pointer.
TScanner* TMainFrm::Scanner() { return ScannerModule ? ScannerModule->Scanner : nullptr; }

ModalWait* TMainFrm::WaitWindow() { return WaitFrm; }

TMeasurement* TMainFrm::ActiveTrace() { return ActiveTraceOf(ActiveChannel()); }

void TMainFrm::RegisterKeyHandlers()
{
    // Each key family adds its own handlers to the one table; the frame then adds those for
    // channels, exit, state, display and print. A handler is found by its name, so the strings
    // below must match the names the keys ask for.
    stimulus_.Register(handlers_);
    trigger_.Register(handlers_);
    response_.Register(handlers_);
    timeDomain_.Register(handlers_);
    markers_.Register(handlers_);
    segment_.Register(handlers_);
    limit_.Register(handlers_);
    calibration_.Register(handlers_);
    calKit_.Register(handlers_);
    fixture_.Register(handlers_);
    frequencyOffset_.Register(handlers_);
    service_.Register(handlers_);
    // A choice that a menu item or code runs without a key sets nothing.
    auto choice = [this](void (TMainFrm::*click)(int)) {
        // Captures click by value, because the parameter of choice is gone by the time a key is
        // pressed. The key's tag becomes the argument: tag 2 on the channel count page ends as
        // btChannelCountClick(2).
        return [this, click](const TKeySender* sender) {
            if (sender)
                (this->*click)(sender->tag);
        };
    };
    handlers_.SetClick("btActiveChannelClick", choice(&TMainFrm::btActiveChannelClick));
    handlers_.SetClick("btChannelCountClick", choice(&TMainFrm::btChannelCountClick));
    handlers_.SetClick("btChannelLayoutClick", choice(&TMainFrm::btChannelLayoutClick));
    // Needs nothing from its sender, so unlike the choices above it also works when it is run
    // without a key.
    handlers_.SetClick("btExitClick", [this](const TKeySender*) { btExitClick(); });
    RegisterStateKeyHandlers();
    RegisterDisplayKeyHandlers();
    RegisterPrintKeyHandlers();
}

TMainFrm::~TMainFrm()
{
    // The callbacks of these timers capture this, so whatever is still pending has to stop before
    // the frame goes. After a normal shutdown the ids are already zero or cleared and nothing is
    // left to stop.
    StopLoadingTimers();
    if (delayCreateView_)
        loop_.StopTimer(delayCreateView_);
    if (clock_)
        loop_.StopTimer(clock_);
}

std::string TMainFrm::FormatWithUnit(double& value, unsigned& index, TMeasureUnits table)
{
    // The zl:: prefix is required: inside the class the plain name finds this member, which hides
    // the free function of the same name.
    return zl::FormatWithUnit(value, index, table, UseEnglishTexts());
}

// --- Life cycle ------------------------------------------------------------

void TMainFrm::FormCreate()
{
    // The view must be attached before this runs, since view_ is used below without a test.
    // Main.cpp calls AttachView first for that reason.
    ClockCount = 0;
    // Scanner events can arrive from inside the connection's nested waits,
    // so the handlers are in place before anything connects.
    if (TScanner* scanner = Scanner()) {
        scanner->OnConnect = [this](TFObject*) { ScannerReady(); };
        scanner->OnDisconnect = [this](TFObject*) { ScannerNotReady(); };
        scanner->OnLoading = [this](TFObject*) { ScannerLoading(0); };
        scanner->OnChange = [this](TFObject*) { UpdateTriggerButtons(); };
        scanner->OnSweepDone = [this](TFObject*) { SweepDone(0); };
    }
    ShowDateTime();
    view_->SetCellText(TStatusCell::SweepTime, FormatValue(4, Pick("ms", "мс"), 0));
    view_->SetCellText(TStatusCell::Temperature, FormatValue(4, "°С", 0));
    view_->SetCellText(TStatusCell::Serial, std::string(Pick("No ", "№ ")) + "00000000");
    view_->SetCellText(TStatusCell::Ready, Pick("Not Ready", "Не готов"));
    view_->SetCellWarning(TStatusCell::Ready, true);
    TouchType = TouchFormat = S1PPort = 0;
    ApplyModeTrimming();
    PrintColor = 2;
    PrintInverted = true;
    PrintTime = true;
    view_->SetCellVisible(TStatusCell::Overload, false);
    view_->SetCellVisible(TStatusCell::EEPROM, false);
    // Channel state is set directly, without the setters, because those work on channel windows
    // that don't exist yet. DelayCreateViewTimer applies the same values through the setters once
    // they do.
    ChannelLayout = 0;
    ChannelCount = 1;
    ActiveViewIndex = 0;
    VelocityFactor = 1.0;
    CableLoss = 0.0;
    DistanceUnit = 0;
    view_->ArrangeStatusBar();
    // The slow part of the start waits for the message loop, so the window can appear before
    // channels are built and the instrument is connected.
    delayCreateView_ = loop_.StartTimer(kDelayCreateViewMs, false, lifetime_.Token(), [this] {
        // The timer has fired by now; clearing its id first keeps DelayCreateViewTimer from
        // stopping it again.
        delayCreateView_ = 0;
        DelayCreateViewTimer();
    });
}

void TMainFrm::ApplyModeTrimming()
{
    // Relies on the mode flags being set before the window is made, as main does right after it
    // has parsed the arguments.
    const TModeTrimming& trimming = ModeTrimmingOf(ProgramModeOf(GetModeFlags()));
    if (!trimming.menuItems.empty())
        view_->DeleteMenuItems(trimming.menuItems);
    // Keys are taken from the end of a page by count, so the order of keys on the page decides
    // which ones go.
    for (const auto& keys : trimming.pageKeys)
        view_->RemoveLastKeys(keys.page, keys.count);
    for (TStatusCell cell : trimming.hiddenCells)
        view_->SetCellVisible(cell, false);
}

void TMainFrm::DelayCreateViewTimer()
{
    // Runs once only. If the window was closed before the timer fired, shutdown is already done
    // and no channel or connection may be made after it.
    if (delayedStartupDone_ || ShutdownDone)
        return;
    delayedStartupDone_ = true;
    // Still set only when something called this method ahead of the timer; the pending timer is
    // then no longer wanted.
    if (delayCreateView_) {
        loop_.StopTimer(delayCreateView_);
        delayCreateView_ = 0;
    }
    view_->ShowPage("bbMain");
    CreateChannelWindows();
    // Until this is set LayoutViews returns at once, so a resize during the start can't place
    // channel windows that don't exist.
    layoutAttached_ = true;
    // Layout, count, active channel: the order matters, because the count is clamped to what the
    // layout can hold and the active index to the count.
    SetChannelLayout(0);
    SetChannelCount(1);
    SetActiveChannel(0);
    if (ViewProperties)
        ViewProperties->OnChange = [this](TFObject*) { UpdateDisplayButtons(); };
    if (Device) {
        view_->SetCaption(Device->GetDescription());
        view_->SetTitleSubCaption("bbMain", Device->GetModelName());
    }
    if (CalKitsModule)
        CalKitsModule->OnChange = [this](TFObject*) { CalKitsChanged(); };
    // The impedance the channels start from. CalKitsChanged compares against it to tell whether
    // they must be refreshed.
    referredZ0_ = CurrentSystemZ0();
    if (PowerMeter)
        PowerMeter->OnChange = [this](TFObject*) { UpdatePowerMeterButtons(); };
    if (CalibratorModule) {
        CalibratorModule->Host = this;
        CalibratorModule->OnChange = [this](TFObject*) { UpdateCalibrationButtons(); };
        CalibratorModule->OnFailureChange = [this](TFObject*) { UpdateFailureLabels(); };
    }

    // Recalled only now that the channels exist to take the state. The key updates below come
    // after it, so the keys show the recalled values and not the defaults.
    RecallAutoSave();
    ShowAutoSave();

    UpdateStimulusButtons();
    UpdateResponseButtons();
    UpdateTriggerButtons();
    UpdatePowerMeterButtons();
    UpdateCalKitButtons();
    UpdateCalibrationButtons();
    UpdateDisplayButtons();
    UpdateSystemButtons();
    if (SynthesizerZL2650)
        SynthesizerZL2650->OnChange = [this](TFObject*) { UpdateRefOffsetButtons(); };
    UpdateRefOffsetButtons();

    // The clock exists from here on; it runs once the instrument is ready.
    clockCreated_ = true;
    if (TScanner* scanner = Scanner())
        scanner->Connect();

    // A copy: the splash clears the handler while it closes.
    if (const auto closeIntro = CloseIntroHandler)
        closeIntro(this);

    if (Device && Device->RestartRequired) {
        // The device told the user to start the program again.
        loop_.PumpOnce();
        // One turn of the loop lets waiting messages be handled before the window closes.
        view_->Close();
    }
    // The connection may have pumped messages and the restart above closes the window, so shutdown
    // may have run in the meantime; the channels are then not announced.
    if (!ShutdownDone && OnChannelsReady)
        OnChannelsReady();
    // Not before: the connection above may pump messages, and a box then
    // would hold the start and the bus name until someone pressed OK.
    auto tellLater = [this](std::string& text, void (UiServices::*tell)(const std::string&)) {
        // std::exchange empties the member while its text moves into the posted call, so each text
        // is told once.
        if (!text.empty())
            loop_.Post(lifetime_.Token(), [this, tell, text = std::exchange(text, {})] {
                // Tested when the call runs, not when it is posted, since the services may have
                // gone by then.
                if (Ui)
                    (Ui->*tell)(text);
            });
    };
    // Posted in this order, so an error is told ahead of a notice.
    tellLater(startupError_, &UiServices::Error);
    tellLater(startupNotice_, &UiServices::Inform);
}

void TMainFrm::CreateChannelWindows()
{
    // All slots are created at once, whatever the channel count; SetChannelCount later only shows
    // and hides them.
    for (int i = 0; i < kChannelSlots; ++i) {
        // The channel's range joins the scanner's list of ranges.
        auto channel = CreateOwned<TRangeView>(loop_, Scanner());
        // The tag is the slot index, and the mouse handler below hands it to ViewMouseDown to
        // choose the active channel.
        channel->Tag = i;
        channel->OnMouseDown = [this](TRangeView* sender, int, unsigned, int, int) { ViewMouseDown(sender->Tag); };
        channel->OnChannelChange = [this](TFObject*) { UpdateResponseButtons(); };
        channel->Range().OnMissedPoints = [](TFObject*, int missed) { PlayBeep(missed); };
        // channels_ owns the object and Views keeps a plain pointer for quick access. The pointer
        // is taken before the move, which leaves the local variable empty, and FreeChannelWindows
        // must clear both.
        Views[static_cast<size_t>(i)] = channel.get();
        channels_[static_cast<size_t>(i)] = std::move(channel);
        view_->CreateChannelWindow(i, *Views[static_cast<size_t>(i)]);
    }
}

TRange* TMainFrm::ChannelRange(int index) const
{
    // Gives null for a bad index or a freed channel, where GetView throws; use this one where a
    // missing channel is an ordinary case.
    if (index < 0 || index >= kChannelSlots || !Views[static_cast<size_t>(index)])
        return nullptr;
    return &Views[static_cast<size_t>(index)]->Range();
}

TTimeDisplayUnit TMainFrm::TimeDisplayUnit() const { return {DistanceUnit, VelocityFactor}; }

// --- Response keys -----------------------------------------------------------

TRangeView* TMainFrm::ActiveChannel()
{
    if (ActiveViewIndex < 0 || ActiveViewIndex >= kChannelSlots)
        return nullptr;
    return Views[static_cast<size_t>(ActiveViewIndex)];
}

void TMainFrm::UpdateResponseButtons()
{
    response_.UpdateTraceKeys();         // parameter, format, scale
    UpdateLimitKeys();                   // limit and ripple lines
    response_.UpdateTraceListKeys();     // traces, memories, data math
    timeDomain_.UpdateTimeDomainKeys();  // transform and gate
    response_.UpdateCalStandardKeys();   // calibration standards
    UpdateMarkerKeys();                  // statistics, bandwidth, markers
    response_.UpdateChannelKeys();       // coupling, title, conversion, smoothing
}

void TMainFrm::EditActiveMarkerStimulus()
{
    if (TRangeView* channel = ActiveChannel())
        channel->EditActiveMarkerStimulus();
}

void TMainFrm::SetVelocityFactor(double factor)
{
    // NaN is turned away first because it compares unequal to everything and std::clamp would let
    // it through into VelocityFactor.
    if (std::isnan(factor) || factor == VelocityFactor)
        return;
    const double kept = std::clamp(factor, 0.001, 1.0);
    // A second test after the clamp: with the factor at 1.0 a request for 1.5 becomes 1.0 again,
    // and nothing needs to be redrawn.
    if (kept == VelocityFactor)
        return;
    VelocityFactor = kept;
    TimeDisplayUnitChanged();
}

void TMainFrm::SetDistanceUnit(int unit)
{
    if (unit == DistanceUnit)
        return;
    DistanceUnit = unit;
    TimeDisplayUnitChanged();
}

void TMainFrm::CalKitsChanged()
{
    // Done even when the impedance is the same, since the kit keys show more than that.
    UpdateCalKitButtons();
    // What each channel shows is referred to the system impedance: a held
    // sweep brings no point that would refer it anew.
    if (NearlyEqual(CurrentSystemZ0(), referredZ0_))
        return;
    // Stored only when the change was large enough to pass the test above, so a run of tiny
    // changes still adds up against the last value the channels were told.
    referredZ0_ = CurrentSystemZ0();
    for (TRangeView* channel : Views)
        if (channel)
            channel->SystemImpedanceChanged();
}

void TMainFrm::TimeDisplayUnitChanged()
{
    // Goes through all slots, hidden ones included, so their markers are right when the channel is
    // shown again. The repaint below needs only the visible ones.
    for (TRangeView* channel : Views) {
        if (!channel)
            continue;
        TMeasureList& list = channel->Measurements();
        for (int i = 0; i < list.MeasurementCount(); ++i)
            if (TMarkerList* markers = list.GetMeasurement(i)->Markers())
                markers->KeepRelativePositions();
    }
    for (int i = 0; i < ChannelCount && i < kChannelSlots; ++i)
        if (TRangeView* channel = Views[static_cast<size_t>(i)])
            channel->RequestRepaint();
    // Raises OnChannelChange, which CreateChannelWindows tied to UpdateResponseButtons, so the
    // keys follow the new unit too.
    if (TRangeView* active = ActiveChannel())
        active->RaiseChannelChange(active);
}

void TMainFrm::ShowAutoSave()
{
    view_->SetKeySubCaption("btAutoSave", OnOffText(AutoSave));
    view_->SetMenuChecked("miAutosave", AutoSave);
}

void TMainFrm::Shutdown() { RunShutdown(Caller::EndSession); }

bool TMainFrm::FormCloseQuery()
{
    // The answer is true whatever happens: a failed step is reported but doesn't keep the window
    // open.
    RunShutdown(Caller::CloseQuery);
    return true;
}

void TMainFrm::FormDestroy()
{
    // Does nothing if the window was closed in the usual way. The call after it then frees
    // channels that RunShutdown had to leave because a nested loop was running; slots already
    // empty are skipped.
    RunShutdown(Caller::Destroy);
    FreeChannelWindows();
}

void TMainFrm::EndSession() { RunShutdown(Caller::EndSession); }

void TMainFrm::KeepFilesAtEnd()
{
    // The autosave step of RunShutdown reads this flag, so it must be cleared before shutdown
    // begins.
    AutoSave = false;
    if (CalKitsModule)
        CalKitsModule->SaveAtEnd = false;
}

void TMainFrm::RunShutdown(Caller caller)
{
    if (ShutdownDone)
        return;
    // Set before the first step, because a step can lead to another close or session end, which
    // must return at once and not run the steps again.
    ShutdownDone = true;
    // Every step runs whatever the one before it did; what failed is told
    // once all of them ran, in a box only when someone closed the window.
    std::vector<std::string> failures;
    TScanner* scanner = Scanner();
    // Runs one step and turns an exception into a line such as "autosave: " followed by its
    // message. AbortError counts as a deliberate stop and isn't listed; an exception of unknown
    // type leaves just the step's name.
    auto step = [&failures](const char* name, const std::function<void()>& work) {
        try {
            work();
        } catch (const AbortError&) {
        } catch (const std::exception& e) {
            failures.push_back(std::string(name) + ": " + e.what());
        } catch (...) {
            failures.push_back(name);
        }
    };
    step("automation", [this] {
        if (OnShutdownBegin)
            OnShutdownBegin();
    });
    step("sweep", [scanner] {
        // A procedure waiting for its sweep ends as aborted and gives the
        // sweep back when its loop unwinds, before anything is freed.
        if (WaitFrm && WaitFrm->Running())
            WaitFrm->End(ModalResult::Abort);
        if (scanner)
            scanner->StopSweep();
    });
    step("clock", [this] {
        if (clock_)
            loop_.StopTimer(clock_);
        // Cleared so that the destructor doesn't stop the same timer twice.
        clock_ = 0;
        clockAttached_ = false;
        if (delayCreateView_)
            loop_.StopTimer(delayCreateView_);
        delayCreateView_ = 0;
        StopLoadingTimers();
    });
    // Comes after the sweep has stopped and before any channel is freed, as the state being saved
    // belongs to the channels.
    step("autosave", [this] {
        if (!AutoSave)
            return;
        // Sets SaveType to 1 for this save only. The braces are evaluated left to right: type is
        // bound, then was receives the old value that std::exchange returns. The destructor puts
        // it back even when SaveState throws.
        struct Restore {
            int& type;
            const int was;
            ~Restore() { type = was; }
        } restore{SaveType, std::exchange(SaveType, 1)};
        try {
            SaveState(kAutoSaveName);
        } catch (const FileError& e) {
            // Nobody chose the file: the line names it, not its folder alone.
            throw NamingFile(e, DataSubfolder("State", false) + kAutoSaveName);
        }
    });
    // Handlers go before the link is closed, so that Disconnect in the next step can't call
    // ScannerNotReady on a window that is closing.
    step("subscriptions", [this, scanner] {
        if (CalKitsModule)
            CalKitsModule->OnChange = nullptr;
        if (CalibratorModule) {
            CalibratorModule->Host = nullptr;
            CalibratorModule->OnChange = nullptr;
            CalibratorModule->OnFailureChange = nullptr;
        }
        layoutAttached_ = false;
        if (ViewProperties)
            ViewProperties->OnChange = nullptr;
        if (scanner) {
            scanner->OnConnect = nullptr;
            scanner->OnDisconnect = nullptr;
            scanner->OnLoading = nullptr;
            scanner->OnSweepDone = nullptr;
            scanner->OnChange = nullptr;
        }
    });
    step("instrument link", [scanner] {
        if (scanner)
            scanner->Disconnect();
    });
    step("power meter", [] {
        if (!PowerMeter)
            return;
        if (PowerMeter->State() != TPowerMeter::kIdle)
            PowerMeter->Disconnect();
        // Removed after Disconnect, so the power meter keys can still follow that last change.
        PowerMeter->OnChange = nullptr;
    });
    // A nested loop means that code further up the stack may still be using a channel. The
    // channels are kept then, and FormDestroy frees them.
    if (view_ && view_->InNestedLoop())
        channelsPendingFree_ = true;
    else
        step("channel windows", [this] { FreeChannelWindows(); });

    for (const std::string& failure : failures) {
        std::fprintf(stderr, "zl2650: shutdown: %s\n", failure.c_str());
        // Goes through RunGuarded, so the failure is handled like any other exception from an
        // event and the remaining failures are still told.
        if (caller == Caller::CloseQuery)
            RunGuarded([&failure] { throw std::runtime_error(failure); });
    }
}

void TMainFrm::FreeChannelWindows()
{
    // May run more than once: the flag and the tables can be reset again, and empty slots are
    // passed over.
    channelsPendingFree_ = false;
    // The grid must not read a range that is about to go.
    segmentTable_->SetRange(nullptr);
    limitTable_->SetMeasurement(nullptr);
    rippleTable_->SetMeasurement(nullptr);
    for (int i = 0; i < kChannelSlots; ++i) {
        auto& channel = channels_[static_cast<size_t>(i)];
        // Cleared before anything is freed, so that ChannelRange and ActiveChannel already give
        // null if the teardown calls back.
        Views[static_cast<size_t>(i)] = nullptr;
        if (!channel)
            continue;
        channel->OnMouseDown = nullptr;
        channel->OnChannelChange = nullptr;
        DetachRange(channel->Range());
        // The window on screen goes before the channel it shows.
        if (view_)
            view_->FreeChannelWindow(i);
        channel.reset(); // frees its range and traces
    }
}

void TMainFrm::StopLoadingTimers()
{
    for (TimerId id : loadingTimers_)
        loop_.StopTimer(id);
    loadingTimers_.clear();
}

// --- Status bar ------------------------------------------------------------

void TMainFrm::ShowDateTime()
{
    DateTimeText = view_->FormatDateTime(ProgramClock().Now());
    view_->SetCellText(TStatusCell::DataTime, DateTimeText);
}

void TMainFrm::ShowReadyState()
{
    // Picks one of three texts for the cell: ready, not ready, or a loading error when the scanner
    // is not connected and gives a reason.
    const TScanner* scanner = Scanner();
    const bool connected = scanner && scanner->Connected();
    // An instrument that was found but could not be brought up (no boot
    // image for it, most often) says why: too long for the cell, so the
    // cell hints it and a message tells it once, not at every retry.
    const std::string refusal = scanner && !connected ? scanner->LinkStatusText() : std::string();
    if (!refusal.empty())
        view_->SetCellText(TStatusCell::Ready, Pick("Error loading DSP", "Ошибка загрузки DSP"));
    else
        view_->SetCellText(TStatusCell::Ready, connected ? Pick("Ready", "Готов") : Pick("Not Ready", "Не готов"));
    // Set in every case, so an empty reason also clears the hint that an earlier failure left.
    view_->SetCellHint(TStatusCell::Ready, refusal);
    view_->SetCellWarning(TStatusCell::Ready, !connected);
    view_->ArrangeStatusBar();
    if (refusal.empty()) {
        // Forgetting the text means that the same refusal is told again if it returns after the
        // state without one.
        toldRefusal_.clear();
    } else if (refusal != toldRefusal_) {
        toldRefusal_ = refusal;
        // Posted so that the box opens from the loop and not inside the scanner event or timer
        // that led here; shutdown may have run before it opens, hence the test.
        loop_.Post(lifetime_.Token(), [this, refusal] {
            if (Ui && !ShutdownDone)
                Ui->Error(refusal);
        });
    }
}

void TMainFrm::ScannerReady()
{
    if (Device) {
        view_->SetCaption(Device->GetCaption());
        view_->SetTitleSubCaption("bbMain", Device->GetModelName());
    }
    // The first connection starts the clock and later ones find it attached. It keeps running
    // while the instrument is away, since it also shows the time of day.
    if (clockCreated_ && !clockAttached_ && !ShutdownDone) {
        clockAttached_ = true;
        clock_ = loop_.StartTimer(kClockMs, true, lifetime_.Token(), [this] { ClockTimer(); });
    }
    // With a real instrument the image check runs before the cell is refreshed, as it may start
    // the sweep itself. In demo mode there is no check, and the sweep is started directly once the
    // cell shows the state.
    if (!GetModeFlags().demo)
        StartIfImageCheck();
    ShowReadyState();
    if (GetModeFlags().demo)
        RestartSweep();
}

void TMainFrm::StartIfImageCheck()
{
    // The calibrator's start-up check ends by starting the user's sweep;
    // where it does not run (another model) the sweep starts here.
    if (!CalibratorModule || !CalibratorModule->StartIfImageCheck())
        RestartSweep();
}

void TMainFrm::RestartSweep()
{
    if (TScanner* scanner = Scanner()) {
        // The sweep stops first because the list it walks through is about to be rebuilt; the new
        // sweep then starts on the new list.
        scanner->StopSweep();
        scanner->RebuildScanList();
        scanner->StartSweep(0);
    }
}

void TMainFrm::ScannerNotReady()
{
    view_->SetCellText(TStatusCell::Ready, Pick("Not Ready", "Не готов"));
    view_->SetCellWarning(TStatusCell::Ready, true);
    view_->ArrangeStatusBar();
}

void TMainFrm::ScannerLoading(int)
{
    view_->SetCellText(TStatusCell::Ready, Pick("Loading", "Загрузка"));
    view_->SetCellHint(TStatusCell::Ready, "");
    view_->ArrangeStatusBar();
    // The text may still change during shutdown, but no new timer may start, as the step that
    // stops the loading timers may already be past.
    if (ShutdownDone)
        return;
    // The callback needs its own timer's id, which is known only once StartTimer has returned.
    // Both share this one value: it is filled in by the assignment and read when the timer fires.
    // Loads can overlap, so the ids are kept in a set.
    auto id = std::make_shared<TimerId>(0);
    *id = loop_.StartTimer(kLoadingMs, false, lifetime_.Token(), [this, id] {
        loadingTimers_.erase(*id);
        ShowReadyState();
    });
    loadingTimers_.insert(*id);
}

void TMainFrm::SweepDone(int)
{
    TScanner* scanner = Scanner();
    if (!scanner)
        return;
    // Continuous mode starts the next sweep at once. Single mode drops to hold, so one trigger
    // gives one sweep; in other modes nothing is started here.
    switch (scanner->TriggerMode()) {
    case kTriggerContinuous:
        scanner->StartSweep(0);
        break;
    case kTriggerSingle:
        scanner->SetTriggerMode(kTriggerHold);
        break;
    default:
        break;
    }
    if (const TRange* range = ChannelRange(ActiveViewIndex)) {
        const double t = range->SweepTime;
        // From 1000 ms on the time is shown in seconds: 1500 appears as 1.5 s, while 999 stays in
        // ms.
        view_->SetCellText(TStatusCell::SweepTime, t >= 1000 ? FormatValue(5, Pick("s", "с"), t * 0.001)
                                                             : FormatValue(4, Pick("ms", "мс"), t));
    }
    // Done for every channel, hidden ones too. A time of exactly 1000 ms is not yet slow, though
    // the cell above already shows it in seconds.
    for (TRangeView* channel : Views)
        if (channel)
            channel->SlowSweep = channel->Range().SweepTime > 1000;
    view_->SetCellText(TStatusCell::Temperature, FormatValue(4, "°С", scanner->GetTemperature()));
    view_->ArrangeStatusBar();
}

void TMainFrm::ClockTimer()
{
    ShowDateTime();
    TScanner* scanner = Scanner();
    // Without a running sweep the bar goes to 0, but ClockCount keeps its value, so the next sweep
    // carries on from there.
    if (!scanner || !scanner->Connected() || scanner->Sweeping() != kSweepRunning) {
        view_->SetProgress(0);
        return;
    }
    // Counts from 0 to kClockCycle - 1 and wraps. A temperature is asked for whenever the count is
    // a multiple of 4: starting from 0 that is on the fourth tick, and again when the count wraps
    // to 0. SweepDone shows the result.
    ClockCount = (ClockCount + 1) % kClockCycle;
    view_->SetProgress(ClockCount);
    if (ClockCount % 4 == 0)
        scanner->RequestTemperature();
}

void TMainFrm::UpdateFailureLabels()
{
    if (GetModeFlags().demo)
        return;
    // With no calibrator module nothing is reported as missing; the label appears only when the
    // module is there and has no error terms.
    const bool factoryMissing =
        CalibratorModule && !CalibratorModule->GetFactoryCalibration().ErrorTerms;
    if (factoryMissing) {
        view_->SetCellText(TStatusCell::SystemCalFail, Pick("System Cal Failure!", "Сбой заводской клбр!"));
        view_->ArrangeStatusBar();
    }
    view_->SetCellVisible(TStatusCell::SystemCalFail, factoryMissing);
    const bool powerMissing = PowerCorrection && PowerCorrection->IsPowerCalibrationMissing();
    if (powerMissing) {
        view_->SetCellText(TStatusCell::PowerCalFail, Pick("Power Failure!", "Ошибка мощности!"));
        view_->ArrangeStatusBar();
    }
    view_->SetCellVisible(TStatusCell::PowerCalFail, powerMissing);
}

// --- Channels --------------------------------------------------------------

TRangeView* TMainFrm::GetView(int index) const
{
    // Throws where ChannelRange returns null, for callers that need a channel and should be
    // stopped without one.
    if (index < 0 || index >= kChannelSlots || !Views[static_cast<size_t>(index)])
        throw AbortError(201, "Channel index out of range");
    return Views[static_cast<size_t>(index)];
}

void TMainFrm::SetActiveChannel(int index)
{
    // Clamped to the channels on screen: with two channels shown, index 5 becomes 1.
    ActiveViewIndex = std::clamp(index, 0, ChannelCount - 1);
    for (int i = 0; i < kChannelSlots; ++i) {
        // Taken from every range and given back below to the active one alone, so the stimulus
        // keys follow no other channel.
        if (TRange* range = ChannelRange(i))
            range->OnChange = nullptr;
        if (i < ChannelCount)
            view_->SetChannelColor(i, ChannelColor(i));
    }
    view_->CheckKeyByTag("bbActiveChannel", ActiveViewIndex);
    if (TRange* range = ChannelRange(ActiveViewIndex))
        range->OnChange = [this](TFObject*) { UpdateStimulusButtons(); };
    UpdateStimulusButtons();
    UpdateResponseButtons();
}

void TMainFrm::SetChannelShown(int index, bool shown)
{
    view_->SetChannelVisible(index, shown);
    if (shown)
        view_->SetChannelColor(index, ChannelColor(index));
    if (TRange* range = ChannelRange(index)) {
        // A hidden channel's range is disabled, which takes it out of the sweep as well as off the
        // screen.
        range->SetEnabled(shown);
        // Points planned while it was hidden: its traces read them now.
        if (shown)
            range->RaiseHeldPointsChange();
    }
}

void TMainFrm::SetChannelCount(int count)
{
    ChannelCount = std::clamp(count, 1, ChannelLimit());
    // The active channel moves before its window is hidden. Going from four channels to two with
    // index 3 active makes index 1 active.
    if (ChannelCount - 1 < ActiveViewIndex)
        SetActiveChannel(ChannelCount - 1);
    // Enabling or disabling a range changes the scan list.
    TScanner* scanner = Scanner();
    // Any state other than idle counts, and the sweep is started again at the end only if it was
    // on before. The user's hold is thus kept.
    const bool wasSweeping = scanner && scanner->Sweeping() != kSweepIdle;
    if (wasSweeping)
        scanner->StopSweep();
    for (int i = 0; i < kChannelSlots; ++i)
        SetChannelShown(i, i < ChannelCount);
    LayoutViews();
    if (scanner) {
        scanner->RebuildScanList();
        if (wasSweeping)
            scanner->StartSweep(0);
    }
    // Checks the key for the count actually set, which may be lower than the one asked for.
    view_->CheckKeyByTag("bbChannelCount", ChannelCount);
}

void TMainFrm::SetChannelLayout(int layout)
{
    ChannelLayout = std::clamp(layout, 0, kChannelLayouts - 1);
    // A layout with fewer places first lowers the channel count. SetChannelCount places the
    // windows itself, so LayoutViews is called only in the other case.
    if (ChannelLimit() < ChannelCount)
        SetChannelCount(ChannelLimit());
    else
        LayoutViews();
    view_->CheckKeyByTag("bbChannelLayout", ChannelLayout);
}

void TMainFrm::LayoutViews()
{
    if (!layoutAttached_)
        return;
    const auto rects = ComputeViewRects(ChannelLayout, view_->GraphClientRect());
    // Indexes rects by channel, so the layout must have at least ChannelCount places; the clamp in
    // SetChannelCount is there to keep that true.
    for (int i = 0; i < ChannelCount; ++i)
        view_->SetChannelBounds(i, rects[static_cast<size_t>(i)]);
}

void TMainFrm::GraphAreaResize() { LayoutViews(); }

void TMainFrm::FormResize() { LayoutViews(); }

void TMainFrm::ViewMouseDown(int index)
{
    view_->FocusSoftKeys();
    if (index >= 0 && index < kChannelSlots)
        SetActiveChannel(index);
}

// --- Keys and menu ---------------------------------------------------------

bool TMainFrm::FormKeyDown(int& key)
{
    // Maps the function keys to positions 0 to 11, so F3 presses the third key on the page. This
    // needs the key codes to be consecutive.
    if (key < kKeyF1 || key > kKeyF12)
        return false;
    const int position = key - kKeyF1;
    // Zeroing the caller's key marks it as used, in addition to the true result.
    key = 0;
    PressSoftKey(position);
    return true;
}

void TMainFrm::PressSoftKey(int position) { view_->PressSoftKey(position); }

void TMainFrm::btActiveChannelClick(int tag)
{
    // The tag here is an index from zero, whereas on the count page it is the number of channels
    // itself.
    SetActiveChannel(tag);
    view_->ReturnFromPage("bbActiveChannel");
}

void TMainFrm::btChannelCountClick(int tag)
{
    SetChannelCount(tag);
    view_->ReturnFromPage("bbChannelCount");
}

void TMainFrm::btChannelLayoutClick(int tag)
{
    SetChannelLayout(tag);
    view_->ReturnFromPage("bbChannelLayout");
}

void TMainFrm::miActiveChannelClick() { view_->ShowPage("bbActiveChannel"); }
void TMainFrm::miChannelCountClick() { view_->ShowPage("bbChannelCount"); }
void TMainFrm::miAllocateChannelClick() { view_->ShowPage("bbChannelLayout"); }

void TMainFrm::btExitClick() { view_->Close(); }

// Presses the key instead of closing directly, so the menu takes the same path as the soft key.
void TMainFrm::miExitClick() { view_->PressKey("btExit"); }

} // namespace zl
