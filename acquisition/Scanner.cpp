/*
 * Keeps a scan list of prebuilt command records for the enabled member ranges and sends it to the
 * instrument one item at a time. Changes to settings or ranges mostly follow one pattern: stop the
 * sweep, store the change, rebuild the records where they depend on it, start again. Connect
 * creates the link, whose connect handler leads to OnLinkConnected; only after settling are
 * replies handed to ProcessReplies. Events and pumped messages can call back into the scanner in
 * mid-operation, so epoch_ and linkSerial_ mark passes and links that have since been replaced.
 */
#include "acquisition/Scanner.h"

#include "acquisition/Device.h"
#include "acquisition/ReadingCorrection.h"
#include "acquisition/ScannerCalibrator.h"
#include "acquisition/SynthesizerZL2650.h"
#include "model/Range.h"
#include "model/TextRoutines.h"
#include "platform/Errors.h"

#include <algorithm>

namespace zl {

IScannerCalibrator* ScannerCalibrator = nullptr;

namespace {

constexpr int kSettlingMs = 3000; // messages pumped after the link came up
constexpr int kInitPauseMs = 1000;
constexpr uint8_t kRequestReadMemory = 3;
constexpr uint8_t kRequestWriteMemory = 5;

} // namespace

TScanner::TScanner(TFObject* owner, MainLoop& loop, ISleeper& sleeper, TScannerLinkFactory link)
    : TFContainer(owner), loop_(loop), sleeper_(sleeper), linkFactory_(std::move(link))
{
}

TScanner::~TScanner() = default;

void TScanner::BeforeDestruction()
{
    // Set first, so that a Remove during the teardown takes the short path and neither stops nor
    // restarts a sweep. With the scan list emptied before the link closes, a handler that calls
    // StartSweep meanwhile finds nothing to send.
    destroying_ = true;
    scanList_.clear();
    Disconnect();
    TFContainer::BeforeDestruction();
}

bool TScanner::DemoMode() const
{
    return Device && Device->DemoMode;
}

// ---- Settings ------------------------------------------------------------------

void TScanner::SetTriggerMode(uint8_t mode)
{
    if (mode > kTriggerContinuous || mode == triggerMode_)
        return;
    triggerMode_ = mode;
    Raise(OnChange, this);
    StopSweep();
    if (mode != kTriggerHold)
        StartSweep(0);
}

void TScanner::SetTriggerSource(uint8_t source)
{
    if (source > kTriggerBus)
        return;
    if (source != triggerSource_) {
        // Leaving EXT starts no sweep here: the connection is dropped, the new source stored, and
        // bring-up begins again through Connect. The source is stored before Connect so that
        // handlers run by the new link already see it.
        if (triggerSource_ == kTriggerExternal) {
            Disconnect();
            triggerSource_ = source;
            Connect();
        } else {
            StopSweep();
            triggerSource_ = source;
            StartSweep(0);
        }
    }
    Raise(OnChange, this);
}

void TScanner::SetTriggerSourceText(std::string_view text)
{
    if (StartsWithKeyword(text, "INT"))
        SetTriggerSource(kTriggerInternal);
    else if (StartsWithKeyword(text, "EXT"))
        SetTriggerSource(kTriggerExternal);
    else if (StartsWithKeyword(text, "BUS"))
        SetTriggerSource(kTriggerBus);
    else
        throw AbortError(205, "Invalid trigger source specifier");
}

std::string TScanner::GetTriggerSourceText() const
{
    switch (triggerSource_) {
    case kTriggerInternal: return "INT";
    case kTriggerExternal: return "EXT";
    case kTriggerBus: return "BUS";
    default: return "";
    }
}

void TScanner::SetRefOscSource(uint8_t source)
{
    if (!connected_ || source > 1 || source == refOscSource_)
        return;
    refOscSource_ = source;
    Raise(OnChange, this);
    StopSweep();
    StartSweep(0);
}

void TScanner::SetRefOscSourceText(std::string_view text)
{
    if (StartsWithKeyword(text, "INT"))
        SetRefOscSource(0);
    else if (StartsWithKeyword(text, "EXT"))
        SetRefOscSource(1);
    else
        throw AbortError(224, "Illegal parameter value");
}

std::string TScanner::GetRefOscSourceText() const
{
    return refOscSource_ == 1 ? "EXT" : "INT";
}

void TScanner::SetRFOff(bool off)
{
    if (off == rfOff_)
        return;
    StopSweep();
    rfOff_ = off;
    // Without a link this rebuild returns at once; the stored flag then takes effect when
    // BuildRangeCommands next runs.
    RebuildScanList();
    StartSweep(0);
    Raise(OnChange, this);
}

void TScanner::Preset()
{
    StopSweep();
    refOscSource_ = 0;
    triggerMode_ = kTriggerContinuous;
    if (rfOff_) {
        rfOff_ = false;
        RebuildScanList();
    }
    // From BUS this starts item 0 and from EXT it reopens the connection. If the source is already
    // INT it only raises OnChange, and the sweep stays stopped.
    SetTriggerSource(kTriggerInternal);
}

void TScanner::SetSweeping(uint8_t state)
{
    if (state == sweeping_)
        return;
    sweeping_ = state;
    Raise(OnChange, this);
}

// ---- Sweep control -----------------------------------------------------------

void TScanner::Resync()
{
    ++epoch_;
    if (threads_)
        threads_->Resync();
}

void TScanner::StopSweep()
{
    if (sweeping_ == kSweepIdle)
        return;
    ++epoch_;
    // An external sweep has its records queued as soon as it is armed, so it needs a resync just
    // as a running one does. An armed bus sweep has sent nothing yet.
    const bool inFlight =
        sweeping_ == kSweepRunning || (sweeping_ == kSweepArmed && triggerSource_ == kTriggerExternal);
    if (connected_ && inFlight)
        Resync();
    SetSweeping(kSweepIdle);
}

void TScanner::StartSweep(int item)
{
    if (scanList_.empty()) {
        SetSweeping(kSweepIdle);
        return;
    }
    if (item < 0 || static_cast<size_t>(item) >= scanList_.size())
        item = 0;
    switch (triggerSource_) {
    case kTriggerBus:
        // The requested item is not remembered: Trigger starts at item 0.
        SetSweeping(kSweepArmed);
        break;
    case kTriggerExternal:
        if (connected_ && threads_) {
            SendSingle(CmdCode::Arm);
            currentItem_ = item;
            threads_->SendCommands(scanList_[static_cast<size_t>(item)].Commands);
        }
        SetSweeping(kSweepArmed);
        break;
    default:
        StartScanItem(item);
        break;
    }
}

bool TScanner::StartScanItem(int item)
{
    if (!connected_ || !threads_ || item < 0 || static_cast<size_t>(item) >= scanList_.size())
        return false;
    // Set before SetSweeping, because OnChange subscribers run inside that call and may ask for
    // the current item.
    currentItem_ = item;
    threads_->SendCommands(scanList_[static_cast<size_t>(item)].Commands);
    SetSweeping(kSweepRunning);
    return true;
}

bool TScanner::LendAtPassEnd()
{
    // Only an open pass end can be lent, and lending closes it, so a second procedure asking
    // during the same pass end gets false and counts as an ordinary borrower.
    if (passEnd_ != TPassEnd::Open)
        return false;
    passEnd_ = TPassEnd::Lent;
    return true;
}

void TScanner::GiveBack(bool atPassEnd)
{
    if (atPassEnd && passEnd_ == TPassEnd::Lent && connected_) {
        passEnd_ = TPassEnd::GivenBack;
        // Running, with nothing sent, until the pass end takes its next
        // step: whatever stops or starts the sweep before that is seen.
        givenBackEpoch_ = epoch_;
        // The epoch is recorded before this call because OnChange runs inside it: a subscriber
        // that stops the sweep moves epoch_ away from givenBackEpoch_.
        SetSweeping(kSweepRunning);
        return;
    }
    StartSweep(0);
}

void TScanner::Trigger()
{
    // An armed external sweep is excluded because StartSweep has already queued its records;
    // starting the item here would queue them twice.
    if (connected_ && sweeping_ == kSweepArmed && triggerSource_ != kTriggerExternal)
        StartScanItem(0);
}

bool TScanner::RestartRangeItem(const TRange* range)
{
    if (!range || !range->Enabled())
        return false;
    const int item = ItemOf(range);
    if (item < 0)
        return false;
    StartScanItem(item);
    return true;
}

void TScanner::BuildRangeCommands(TScanItem& item)
{
    if (!connected_ || !item.Range)
        return;
    TRecordSettings settings = SynthesizerZL2650 ? RecordSettingsOf(*SynthesizerZL2650) : TRecordSettings{};
    // These three come from the scanner and replace whatever the synthesizer settings held.
    // Records are sent as stored, so a later change to any of them needs a rebuild to reach the
    // instrument.
    settings.RFOff = rfOff_;
    settings.FixedDacCode = FixedDacCode;
    settings.FixedAttenuator = FixedAttenuator;
    Builder.BuildRangeCommands(*item.Range, settings, item.Commands);
}

void TScanner::RebuildScanList()
{
    if (!connected_)
        return;
    StopSweep();
    scanList_.clear();
    // Item numbers are not member numbers: with three ranges of which the second is off, the third
    // becomes item 1. Use ItemOf to get from a range to its item.
    for (TFObject* member : Members()) {
        auto* range = dynamic_cast<TRange*>(member);
        if (!range || !range->Enabled())
            continue;
        scanList_.push_back(TScanItem{range, {}});
        BuildRangeCommands(scanList_.back());
    }
}

void TScanner::RebuildAllRanges()
{
    if (!connected_)
        return;
    for (TFObject* member : Members())
        if (auto* range = dynamic_cast<TRange*>(member))
            range->Rebuild();
    RebuildScanList();
}

void TScanner::ClearAveraging()
{
    for (TFObject* member : Members())
        if (auto* range = dynamic_cast<TRange*>(member))
            range->SetAverageCount(0);
}

void TScanner::CorrectionChanged()
{
    // Each range's points-change subscriber runs in between: a range it
    // freed is passed over.
    const TMembers members = Members();
    // The membership test must come before the cast: find compares pointer values only, while
    // dynamic_cast reads the object, which may already be freed.
    for (TFObject* member : members)
        if (std::find(Members().begin(), Members().end(), member) != Members().end())
            if (auto* range = dynamic_cast<TRange*>(member))
                CorrectReadingsAnew(*range);
}

void TScanner::RebuildRecords()
{
    if (!connected_)
        return;
    RebuildScanList();
    StartSweep(0);
}

TRange* TScanner::CurrentRange() const
{
    // Rebuilding keeps currentItem_, so it can point past a shorter list: index 2 with two items
    // left gives null here.
    if (currentItem_ < 0 || static_cast<size_t>(currentItem_) >= scanList_.size())
        return nullptr;
    return scanList_[static_cast<size_t>(currentItem_)].Range;
}

int TScanner::ItemOf(const TRange* range) const
{
    for (size_t i = 0; i < scanList_.size(); ++i)
        if (scanList_[i].Range == range)
            return static_cast<int>(i);
    return -1;
}

// ---- Container -----------------------------------------------------------------

void TScanner::Add(TFObject* member)
{
    TFContainer::Add(member);
    if (auto* range = dynamic_cast<TRange*>(member)) {
        range->OnPlanChange = [this](TFObject* sender) { RangePlanChanged(sender); };
        range->OnContinue = [this](TFObject* sender) { RangeContinue(sender); };
    }
}

void TScanner::Remove(TFObject* member)
{
    auto* range = dynamic_cast<TRange*>(member);
    if (!range || destroying_) {
        TFContainer::Remove(member);
        return;
    }
    // Read before the base class removes the member; after that the range is used only as a
    // pointer value to compare.
    const bool enabled = range->Enabled();
    if (enabled || Listed(range))
        StopSweep();
    range->OnPlanChange = nullptr;
    range->OnContinue = nullptr;
    TFContainer::Remove(member);
    // Needed even though an enabled range triggers a rebuild below: RebuildScanList returns early
    // without a link and would leave the item behind.
    std::erase_if(scanList_, [range](const TScanItem& item) { return item.Range == range; });
    if (enabled) {
        RebuildScanList();
        StartSweep(0);
    }
}

void TScanner::RangePlanChanged(TFObject* sender)
{
    if (!connected_)
        return;
    StopSweep();
    auto* range = dynamic_cast<TRange*>(sender);
    // Before the rebuild, so a point-by-point item is built for point 0.
    if (range)
        range->StepPoint = 0;
    RebuildScanList();
    // A range that was just switched off has no item, so ItemOf gives -1 and the sweep restarts at
    // item 0.
    if (range)
        StartSweep(std::max(0, ItemOf(range)));
}

void TScanner::RangeContinue(TFObject* sender)
{
    auto* range = dynamic_cast<TRange*>(sender);
    if (!connected_ || !range)
        return;
    StopSweep();
    const int item = ItemOf(range);
    if (item >= 0)
        BuildRangeCommands(scanList_[static_cast<size_t>(item)]);
    // Goes straight to StartScanItem, past the trigger switch in StartSweep, so a bus or external
    // source does not wait for a new trigger at each point.
    RestartRangeItem(range);
}

// ---- Connection ------------------------------------------------------------------

void TScanner::Connect()
{
    if (!threads_) {
        if (!linkFactory_)
            return;
        threads_ = linkFactory_();
        if (!threads_)
            return;
        // Handlers are set once, when the link object is made, and before ConnectDevice, which may
        // already call them. The data and link-lost handlers follow in OnLinkConnected.
        threads_->SetOnError(nullptr);
        threads_->SetOnConnect([this] { OnLinkConnected(); });
        threads_->SetOnLoading([this] { LinkLoading(); });
    }
    threads_->ConnectDevice();
}

void TScanner::Disconnect()
{
    if (threads_) {
        // Freed outside the member: closing the link runs LinkLost, which
        // must find no half-destroyed connection.
        std::unique_ptr<IScannerLink> link = std::move(threads_);
        link.reset();
    }
    // LinkLost is hooked only once a link has come up, so a connection freed during the device
    // search needs its state reset here.
    ++epoch_;
    connected_ = false;
}

void TScanner::OnLinkConnected()
{
    IScannerLink* link = threads_.get();
    if (!link)
        return;
    link->SetOnLinkLost([this] { LinkLost(); });
    // Must be true before the steps below: ReadDeviceMemory and RebuildAllRanges do nothing while
    // it is false.
    connected_ = true;
    const uint64_t serial = ++linkSerial_;
    // From here to the connect event no reply is processed, and reading the
    // instrument's memory pumps messages as the settling does.
    settling_ = true;
    try {
        Resync();
        // A mode recalled before the link came up does not survive it.
        triggerMode_ = kTriggerContinuous;
        if (!Device || Device->ModelIndex == 0) {
            // The memory is read before the replan, so that plans and records are built with the
            // calibration data already loaded.
            if (ScannerCalibrator)
                ScannerCalibrator->LoadFromEeprom();
            RebuildAllRanges();
        }
        SendInitCommand();
        loop_.PumpFor(kSettlingMs);
    } catch (...) {
        settling_ = false;
        throw;
    }
    settling_ = false;
    // Pumping may have let the link drop and return. If this call took serial 1, the loss makes it
    // 2 and the new link 3: connected_ is true again, but attaching the handler belongs to the
    // later call.
    if (!connected_ || serial != linkSerial_ || threads_.get() != link)
        return;
    link->SetOnData([this] { ProcessReplies(); });
    Raise(OnConnect, this);
}

std::string TScanner::LinkStatusText() const
{
    return threads_ ? threads_->StatusText() : std::string();
}

void TScanner::LinkLoading()
{
    Raise(OnLoading, this);
}

void TScanner::LinkLost()
{
    if (threads_) {
        threads_->SetOnLinkLost(nullptr);
        threads_->SetOnData(nullptr);
    }
    connected_ = false;
    ++linkSerial_;
    ++epoch_;
    Raise(OnDisconnect, this);
    // Set directly, since StopSweep would have no live link to resync. It comes after
    // OnDisconnect, whose subscribers can still see what the sweep was doing.
    SetSweeping(kSweepIdle);
}

// ---- Device services ---------------------------------------------------------------

void TScanner::SendSingle(uint16_t code)
{
    if (!threads_)
        return;
    const TCmdRequest record = MakeCommand(code);
    // The span refers to a local record, so it is valid only until SendCommands returns.
    threads_->SendCommands(std::span<const TCmdRequest>(&record, 1));
}

void TScanner::SendInitCommand()
{
    if (DemoMode())
        return;
    SendSingle(CmdCode::StartUp);
    sleeper_.SleepMs(kInitPauseMs);
}

void TScanner::RequestTemperature()
{
    if (!DemoMode())
        SendSingle(CmdCode::Temperature);
}

void TScanner::SendCommandFFFA()
{
    if (!DemoMode())
        SendSingle(CmdCode::Recheck);
}

double TScanner::GetTemperature() const
{
    // Losing the link does not clear the stored reading; this check hides it.
    return connected_ ? temperature_ : 0.0;
}

size_t TScanner::ReadDeviceMemory(uint32_t address, std::span<uint8_t> buffer)
{
    if (!connected_ || !threads_)
        return 0;
    size_t transferred = 0;
    // The 32-bit address is split over two 16-bit request fields: 0x00012345 goes out as value
    // 0x2345 and index 0x0001. WriteDeviceMemory splits it the same way.
    if (!threads_->VendorRequestIn(kRequestReadMemory, static_cast<uint16_t>(address & 0xFFFF), transferred, buffer,
                                   static_cast<uint16_t>(address >> 16)))
        return 0;
    return transferred;
}

bool TScanner::WriteDeviceMemory(uint32_t address, std::span<const uint8_t> data)
{
    if (!connected_ || !threads_)
        return false;
    return threads_->VendorRequestOut(kRequestWriteMemory, static_cast<uint16_t>(address & 0xFFFF), data,
                                      static_cast<uint16_t>(address >> 16));
}

std::string TScanner::SerialNumberText() const
{
    const uint32_t serial = ScannerCalibrator ? ScannerCalibrator->SerialNumber() : 0;
    if (Device)
        return Device->SerialNumberText(serial);
    std::string digits = std::to_string(serial);
    // Pads to eight digits: 1234 becomes 00001234. The size check keeps the unsigned subtraction
    // from wrapping for nine or ten digits, which are returned whole.
    return std::string(digits.size() < 8 ? 8 - digits.size() : 0, '0') + digits;
}

} // namespace zl
