#pragma once

#include "acquisition/CmdRecords.h"
#include "acquisition/CommandBuilder.h"
#include "acquisition/ScannerLink.h"
#include "acquisition/SweepControl.h"
#include "model/Events.h"
#include "model/FObject.h"
#include "model/SweepServices.h"
#include "platform/MainLoop.h"
#include "platform/Sleeper.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zl {

class TRange;

// Values of TScanner::TriggerSource.
inline constexpr uint8_t kTriggerInternal = 0; // "INT"
inline constexpr uint8_t kTriggerExternal = 1; // "EXT"
inline constexpr uint8_t kTriggerBus = 2;      // "BUS": the software trigger
// Values of TScanner::TriggerMode.
inline constexpr uint8_t kTriggerHold = 0;
inline constexpr uint8_t kTriggerSingle = 1;
inline constexpr uint8_t kTriggerContinuous = 2;
// Values of TScanner::Sweeping.
inline constexpr uint8_t kSweepIdle = 0;
inline constexpr uint8_t kSweepArmed = 1; // waiting for a trigger
inline constexpr uint8_t kSweepRunning = 2;

// One enabled range of the sweep with its prebuilt command records.
struct TScanItem {
    TRange* Range = nullptr; // not owned
    TCmdList Commands;
};

// The sweep sequencer and the owner of every channel's range: it keeps the
// scan list (one item per enabled member range, in member order), the
// trigger source and mode, the RF switch and the sweeping state; it opens
// the device connection, starts, arms and stops sweeps, and turns the reply
// records into point data of the ranges, pass by pass. Main thread only.
//
// Every operation that needs the link does nothing while not connected.
// Events take the scanner as sender, one subscriber each:
//   OnChange      trigger mode, reference source, RF switch or sweeping state
//                 changed through their setters; every SetTriggerSource; a
//                 temperature reply; the overload indication set or released
//   OnConnect     the link is up and settled (end of OnLinkConnected)
//   OnDisconnect  the link was lost or closed
//   OnSweepDone   the last scan item finished (or a pass ended during the
//                 calibrator's frequency-offset adjustment)
//   OnUserSweepEnd  a sweep of the user's ran to its end and was counted in
//                 CompletedSweeps; after OnSweepDone, before anything else
//   OnLoading     an instrument was found, before its upload or start
class TScanner final : public TFContainer, public ISweepControl, public IRangeSweepControl {
public:
    // `link` makes the device connection on the first Connect.
    TScanner(TFObject* owner, MainLoop& loop, ISleeper& sleeper, TScannerLinkFactory link);
    ~TScanner() override;

    // ---- Settings ---------------------------------------------------------

    uint8_t TriggerMode() const override { return triggerMode_; }
    uint8_t TriggerSource() const { return triggerSource_; }
    uint8_t RefOscSource() const { return refOscSource_; }
    bool RFOff() const { return rfOff_; }
    uint8_t Sweeping() const { return sweeping_; }
    // Sweeps that ran to their end (the last scan item's last pass) while
    // the sweep was the user's, so a waiter can tell a sweep that ended from
    // one stopped, started over or taken over by a procedure.
    uint64_t CompletedSweeps() const { return completedSweeps_; }
    // The sweep is lent to a procedure: what runs are its sweeps (or the
    // user's ranges with its settings), not the user's.
    bool Lent() const { return lent_; }
    void SetLent(bool lent) { lent_ = lent; }
    // A procedure takes the sweep (TSweepBorrow): true when it does so at
    // the end of a pass, from inside that pass's reply processing (the
    // periodic frequency-offset adjustment). Such a procedure is part of
    // the sweep whose pass ended.
    bool LendAtPassEnd();
    // The procedure gives the sweep back, stopped and its scan list
    // rebuilt: one taken at a pass end leaves it to that pass's end, which
    // goes on with the next item or ends the sweep; any other starts it at
    // item 0.
    void GiveBack(bool atPassEnd);

    // Hold stops; single and continuous stop and start at item 0. Modes
    // above 2 change nothing.
    void SetTriggerMode(uint8_t mode);
    // Leaving EXT reopens the whole device connection; otherwise stop, store,
    // start at item 0. OnChange on every call (sources above 2 change nothing).
    void SetTriggerSource(uint8_t source);
    // "INT", "EXT" or "BUS", any letter case, longer texts allowed; throws
    // AbortError 205 otherwise.
    void SetTriggerSourceText(std::string_view text);
    std::string GetTriggerSourceText() const;
    // Only while connected: store, OnChange, restart at item 0.
    void SetRefOscSource(uint8_t source);
    // "INT" or "EXT" prefix, any case; throws AbortError 224 otherwise.
    void SetRefOscSourceText(std::string_view text);
    std::string GetRefOscSourceText() const;
    // Stops, stores, rebuilds the scan list, starts at item 0, OnChange.
    void SetRFOff(bool off);
    // Source INT, continuous, RF on, reference INT.
    void Preset();
    void SetSweeping(uint8_t state);

    // ---- Sweep control -----------------------------------------------------

    // Idle afterwards; a running pass (or an armed external one) is dropped
    // from the link by a resync.
    void StopSweep() override;
    // By trigger source: INT starts item i at once, EXT queues the arm
    // command and the item's records behind it, BUS arms and waits for
    // Trigger. An empty scan list leaves the state idle; an index outside the
    // list starts item 0.
    void StartSweep(int item) override;
    // Sends the item's records; false (nothing changes) while not connected
    // or for an index outside the list.
    bool StartScanItem(int item);
    // The software trigger: starts item 0 when armed and the source is not EXT.
    void Trigger();
    // Starts the first item of `range` when it is enabled; whether one was found.
    bool RestartRangeItem(const TRange* range);
    // Stops and rebuilds one item per enabled member range. The current item
    // index is kept.
    void RebuildScanList() override;
    // Every member range rebuilds its point plan, then the scan list.
    void RebuildAllRanges() override;
    // Restarts the averaging of every member range.
    void ClearAveraging() override;
    // Every member range shows its readings corrected anew (CorrectReadingsAnew).
    void CorrectionChanged() override;
    // Stops, rebuilds the scan list, starts at item 0.
    void RebuildRecords() override;
    // The records of the item's range (emptied first).
    void BuildRangeCommands(TScanItem& item);

    const std::vector<TScanItem>& ScanList() const { return scanList_; }
    int CurrentItem() const { return currentItem_; }

    // ---- Container --------------------------------------------------------

    // A range member gets its plan-change and continue events hooked.
    void Add(TFObject* member) override;
    // An enabled range stops the sweep, leaves the scan list and the sweep
    // starts again at item 0. A range that still has an item (it was
    // switched off without a rebuild, or is being destroyed) stops the sweep
    // and leaves the list, so no item ever points at a freed range.
    void Remove(TFObject* member) override;
    // A range's new plan: stop, rebuild, start at its item whatever the
    // trigger mode.
    void RangePlanChanged(TFObject* sender);
    // The next step of a point-by-point sweep: rebuild the range's records
    // and start its item whatever the trigger source.
    void RangeContinue(TFObject* sender);

    // ---- Connection --------------------------------------------------------

    bool Connected() const { return connected_; }
    // While the link that just came up is brought into service (the
    // instrument's memory read, the settling): replies are not processed
    // yet, so a sweep started now cannot end.
    bool Settling() const { return settling_; }
    // Device search and bring-up; the link comes up later (OnLinkConnected).
    void Connect();
    // Frees the connection (closing a running link: OnDisconnect).
    void Disconnect();
    // After the link came up: resync, trigger mode continuous, the
    // calibration data from the instrument's memory and a replan (model 0),
    // the start-up command, 3 s of pumped messages, then the reply
    // processing attached and OnConnect, if the link is still up.
    void OnLinkConnected();
    void LinkLoading();
    void LinkLost();
    // Why the instrument that was found could not be brought up ("" when
    // nothing was refused, and once its link is up).
    std::string LinkStatusText() const;
    // The connection object in use (null before Connect and after Disconnect).
    IScannerLink* Link() const { return threads_.get(); }

    // ---- Device services ----------------------------------------------------

    // Not in demo mode: the start-up command, then 1 s without pumping.
    void SendInitCommand();
    // Not in demo mode: the temperature request.
    void RequestTemperature();
    // Not in demo mode: the re-check command.
    void SendCommandFFFA();
    // °C while connected, else 0.
    double GetTemperature() const;
    // Vendor requests 3 (read) and 5 (write) on the instrument's memory; the
    // bytes read (0 while not connected). A failed request closes the link.
    size_t ReadDeviceMemory(uint32_t address, std::span<uint8_t> buffer);
    bool WriteDeviceMemory(uint32_t address, std::span<const uint8_t> data);
    // The calibrator's serial number of the instrument, eight digits.
    std::string SerialNumberText() const;

    // ---- Reply processing ---------------------------------------------------

    // Decodes every queued reply, then drives the sweep: the step of a
    // point-by-point sweep, the data event of the range, and at the end of
    // a pass the averaging repeat, the next item or OnSweepDone.
    void ProcessReplies();
    // 0 for a temperature or ignored reply, 1 for a point reply (stored or
    // dropped), -1 for the end of a pass.
    int DecodeReply(const TCmdReply& reply);

    int LastIndex() const { return lastIndex_; }
    bool Overload() const { return overload_; }
    double PassMaxA() const { return passMaxA_; }
    double PassMaxB() const { return passMaxB_; }
    double LastPassMaxA() const { return lastPassMaxA_; }
    double LastPassMaxB() const { return lastPassMaxB_; }

    // The standard DAC mode's codes while no power correction applies; the
    // power calibration procedures write them.
    int16_t FixedDacCode = 800;
    int16_t FixedAttenuator = 0;
    // The command cache (last sent control words, IF code, delay, attenuator).
    TCommandBuilder Builder;

    TNotifyEvent OnChange;
    TNotifyEvent OnConnect;
    TNotifyEvent OnDisconnect;
    TNotifyEvent OnSweepDone;
    TNotifyEvent OnUserSweepEnd;
    TNotifyEvent OnLoading;

    // Level above which a receiver counts as overloaded, dB.
    static constexpr double kOverloadLevel = 0.1;
    static constexpr double kNoLevel = -100.0;

protected:
    void BeforeDestruction() override;

private:
    void SendSingle(uint16_t code);
    void Resync();
    TRange* CurrentRange() const;
    int ItemOf(const TRange* range) const;
    bool Listed(const TRange* range) const { return ItemOf(range) >= 0; }
    bool DemoMode() const;
    // Where the end of a pass stands with a procedure that runs inside it.
    enum class TPassEnd : uint8_t { None, Open, Lent, GivenBack };

    void FinishBatch(TRange* range, uint64_t epoch, bool stepArrived, bool endOfPass);
    // After the periodic adjustment's check at the end of `range`'s pass:
    // whether that pass's end goes on, with `range`'s item current.
    bool PassEndGoesOn(const TRange* range, uint64_t epoch, TPassEnd passEnd);

    MainLoop& loop_;
    ISleeper& sleeper_;
    TScannerLinkFactory linkFactory_;
    std::unique_ptr<IScannerLink> threads_;

    bool connected_ = false;
    bool settling_ = false;
    int lastIndex_ = 0;
    double passMaxA_ = kNoLevel;
    double passMaxB_ = kNoLevel;
    double lastPassMaxA_ = kNoLevel;
    double lastPassMaxB_ = kNoLevel;
    bool overload_ = false;
    double temperature_ = 0.0;
    std::vector<TScanItem> scanList_;
    int currentItem_ = 0;
    uint8_t triggerSource_ = kTriggerInternal;
    uint8_t refOscSource_ = 0;
    uint8_t triggerMode_ = kTriggerHold;
    uint8_t sweeping_ = kSweepIdle;
    uint64_t completedSweeps_ = 0;
    bool lent_ = false;
    TPassEnd passEnd_ = TPassEnd::None;
    uint64_t givenBackEpoch_ = 0;
    bool rfOff_ = false;

    // Counts stops, resyncs and link losses: replies decoded after one of
    // them belong to a pass that no longer runs.
    uint64_t epoch_ = 0;
    // Counts links brought up and lost, so a settling wait that outlived its
    // link does not attach the reply processing.
    uint64_t linkSerial_ = 0;
    bool destroying_ = false;
    std::vector<TCmdReply> spareBatch_;
};

} // namespace zl
