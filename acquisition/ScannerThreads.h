#pragma once

#include "acquisition/CmdRecords.h"
#include "acquisition/LinkThreads.h"
#include "acquisition/UsbBackend.h"
#include "platform/DeviceLock.h"
#include "platform/MainLoop.h"
#include "platform/Sleeper.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zl {

class TScannerThreads;
using TLinkEvent = std::function<void(TScannerThreads* sender)>;

// The device connection: finds an instrument, reserves it for this program
// instance, brings it from its loader stage to its application stage, and
// runs the reader and writer threads. The threads' notices and device
// changes arrive through the main loop. Everything here runs on the main
// thread.
class TScannerThreads {
public:
    // The device code of a device-change notice: device nodes changed.
    static constexpr int kDevNodesChanged = 7;

    explicit TScannerThreads(MainLoop& loop, ISleeper& sleeper = RealSleeper::Instance());
    ~TScannerThreads();
    TScannerThreads(const TScannerThreads&) = delete;
    TScannerThreads& operator=(const TScannerThreads&) = delete;

    // Device search and bring-up; the link may come up only after the device
    // re-enumerates. Nothing found: the next device change searches again.
    void ConnectDevice();

    // Queues records for the writer; nothing while not connected.
    void SendCommands(std::span<const TCmdRequest> commands);
    // Drops queued commands and the replies still in flight: a new sequence
    // number, vendor request 6, then a marker as the writer's only record.
    void Resync();

    // Vendor requests on the main handle; a failed one closes the link.
    bool VendorRequestOut(uint8_t request, uint16_t value, std::span<const uint8_t> data, uint16_t index);
    bool VendorRequestIn(uint8_t request, uint16_t value, size_t& transferred, std::span<uint8_t> buffer,
                         uint16_t index);

    // Moves the queued replies out under the reader's lock, so that decoding
    // (and whatever it pumps) runs without holding it. False when none waited
    // or not connected.
    bool TakeReplies(std::vector<TCmdReply>& batch);

    void SetOnData(TLinkEvent handler) { OnData = std::move(handler); }
    // Closes a running link (OnLinkLost first); the object stays, so a later
    // device change can connect again.
    void CloseLink();
    // OnError, then CloseLink.
    void LinkError();
    void DeviceChanged(int code);

    bool Connected() const { return connected_; }
    bool Loading() const { return loading_; }
    const std::string& DeviceName() const { return deviceName_; }
    // Why an attached instrument could not be brought up ("" when nothing went wrong).
    const std::string& StatusText() const { return status_; }

    TLinkEvent OnData;     // replies were queued
    TLinkEvent OnError;    // a link error
    TLinkEvent OnConnect;  // the link came up
    TLinkEvent OnLoading;  // an instrument was found, before its upload or start
    TLinkEvent OnLinkLost; // the link is being closed

private:
    bool OpenDevice();
    bool MatchDeviceIds();
    void CloseDevice();
    bool StartThreads();
    void StopThreads();
    TLinkNotices Notices();

    MainLoop& loop_;
    ISleeper& sleeper_;
    IUsbBackend* backend_;
    int listener_ = 0;
    TimerId rescan_ = 0;

    std::string deviceName_;
    std::optional<DeviceLock> lock_;
    UsbHandle handle_;
    bool connected_ = false;
    bool loading_ = false;
    std::unique_ptr<TInThread> reader_;
    std::unique_ptr<TOutThread> writer_;
    std::string status_;
    uint64_t link_ = 0;                              // counts the links started
    std::shared_ptr<std::atomic<bool>> dataPosted_; // a data notice waits in the loop
    Lifetime lifetime_; // last: posted work aimed at this object is dropped first
};

} // namespace zl
