#pragma once

#include "acquisition/CmdRecords.h"
#include "acquisition/UsbBackend.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace zl {

// A scripted instrument for tests. It records every open, vendor request and
// every byte written, answers each written record with one reply (point
// records through a function), can hold a write until it is released or
// aborted, and fails reads, writes or vendor requests on demand. A device
// given application-stage ids re-enumerates with them on the boot start
// request and announces the change.
class TFakeUsbBackend final : public IUsbBackend {
public:
    struct VendorCall {
        int Device;
        UsbVendorRequestBlock Block;
        std::vector<uint8_t> Data; // the data stage as sent (host to device)
    };
    // A point record's reply, or none.
    using PointResponder = std::function<std::optional<TCmdReply>(const TCmdRequest&)>;

    // Adds instrument "Ezusb-<n>", n counting from 0; returns n.
    int AddDevice(UsbIds ids, std::optional<UsbIds> idsAfterStart = std::nullopt);
    void SetDriverVersion(int device, UsbDriverVersion version);
    void SetFrameNumber(int device, uint32_t frame);
    // Another process holds the device: opening it fails.
    void SetClaimedElsewhere(int device, bool claimed);
    void Unplug(int device);

    void SetPointResponder(PointResponder responder);
    // With auto-reply off, written records get no answer.
    void SetAutoReply(bool on);
    // Raw bytes that one later read returns as they are.
    void QueueRead(int device, std::vector<uint8_t> bytes);
    void FailReads(int device, int count);
    void FailWrites(int device, int count);
    void FailVendorRequests(int device, int count);
    // The next write blocks until ReleaseWrite or an abort of the OUT pipe.
    void HoldNextWrite();
    void ReleaseWrite();

    std::vector<uint8_t> Written(int device) const;
    std::vector<TCmdRequest> WrittenRecords(int device) const;
    std::vector<VendorCall> VendorCalls() const;
    std::vector<std::string> OpenedNames() const;
    int OpenHandles() const;
    int ReadsFailedSoFar() const;

    // Waits (real time, only to end a hung test) until `done` holds; it is
    // checked after every change and may call the fake's own functions.
    bool WaitUntil(const std::function<bool()>& done, int64_t realLimitMs = 10000);
    bool WaitForHeldWrite(int64_t realLimitMs = 10000);
    bool WaitForPendingRead(int64_t realLimitMs = 10000);
    // Every queued read of the device was taken and the reader waits in its
    // next read, so it is done with the last one.
    bool WaitForReadsTaken(int device, int64_t realLimitMs = 10000);

    void NotifyDeviceChange() { listeners_.NotifyAll(); }
    // Behave like a real instrument, which never gets the stand-in boot image.
    void SetAcceptsPlaceholder(bool accepts) { acceptsPlaceholder_ = accepts; }
    // Without hotplug the link rescans by itself.
    void SetHasHotplug(bool has) { hotplug_ = has; }
    bool HasHotplug() const override { return hotplug_; }

    bool Open(const std::string& deviceName, UsbHandle& handle) override;
    void Close(UsbHandle handle) override;
    bool DriverVersion(UsbHandle handle, UsbDriverVersion& version) override;
    bool FrameNumber(UsbHandle handle, uint32_t& frame) override;
    bool DeviceDescriptor(UsbHandle handle, std::array<uint8_t, 18>& descriptor) override;
    bool BulkWrite(UsbHandle handle, std::span<const uint8_t> data) override;
    bool BulkRead(UsbHandle handle, std::span<uint8_t> buffer, size_t& bytesRead) override;
    bool VendorRequest(UsbHandle handle, const UsbVendorRequestBlock& block, std::span<uint8_t> data,
                       size_t& transferred) override;
    void AbortPipe(UsbHandle handle, int pipe) override;
    bool AcceptsPlaceholderImage() const override { return acceptsPlaceholder_; }
    int AddDeviceChangeListener(std::function<void()> notice) override { return listeners_.Add(std::move(notice)); }
    void RemoveDeviceChangeListener(int id) override { listeners_.Remove(id); }

private:
    struct Device {
        UsbIds Ids;
        std::optional<UsbIds> IdsAfterStart;
        UsbDriverVersion Version{1, 0, 0};
        uint32_t Frame = 1;
        bool Present = true;
        bool ClaimedElsewhere = false;
        std::vector<uint8_t> Written;
        std::deque<std::vector<uint8_t>> Reads;
        int FailReads = 0, FailWrites = 0, FailVendor = 0;
        uint64_t AbortGeneration[2] = {0, 0};
        int PendingReads = 0;
    };
    Device* DeviceOf(UsbHandle handle); // under the lock
    void AnswerLocked(Device& device, std::span<const uint8_t> data);
    // Runs `change` under the lock and wakes every waiter.
    template <typename F>
    void Change(F change)
    {
        {
            std::lock_guard lock(mutex_);
            change();
        }
        changed_.notify_all();
    }
    // As WaitUntil, with `done` checked under the lock.
    bool WaitLocked(const std::function<bool()>& done, int64_t realLimitMs);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Device> devices_; // stable addresses: transfers wait on their device
    std::map<int32_t, int> handles_;
    int32_t nextHandle_ = 1;
    std::vector<std::string> opened_;
    std::vector<VendorCall> vendorCalls_;
    PointResponder responder_;
    bool autoReply_ = true;
    bool holdNext_ = false;
    bool holding_ = false;
    bool released_ = false;
    int readsFailed_ = 0;
    std::atomic<bool> acceptsPlaceholder_{true};
    std::atomic<bool> hotplug_{true};
    UsbListeners listeners_;
};

} // namespace zl
