/*
 * Simulates USB instruments by keeping one record per device and letting transfers block on it
 * under a single mutex. A write is stored and, with auto-reply on, its answers join the device's
 * read queue, where a blocked read picks them up. Changes wake the one condition variable, and
 * waiting transfers and tests then check their own predicates again. Aborts are counted per pipe,
 * so a waiting transfer ends when the count differs from the one it saw at its start. Device
 * listeners are called with the mutex released.
 */
#include "acquisition/FakeUsbBackend.h"

#include "acquisition/BootImage.h"
#include "acquisition/UsbAccess.h"

#include <algorithm>
#include <chrono>

namespace zl {

int TFakeUsbBackend::AddDevice(UsbIds ids, std::optional<UsbIds> idsAfterStart)
{
    std::lock_guard lock(mutex_);
    Device d;
    d.Ids = ids;
    d.IdsAfterStart = idsAfterStart;
    devices_.push_back(std::move(d));
    return static_cast<int>(devices_.size()) - 1;
}

void TFakeUsbBackend::SetDriverVersion(int device, UsbDriverVersion version)
{
    // An unknown device number makes `at` throw std::out_of_range, here and in the other setters
    // that take one.
    Change([&] { devices_.at(device).Version = version; });
}

void TFakeUsbBackend::SetFrameNumber(int device, uint32_t frame)
{
    Change([&] { devices_.at(device).Frame = frame; });
}

void TFakeUsbBackend::SetClaimedElsewhere(int device, bool claimed)
{
    Change([&] { devices_.at(device).ClaimedElsewhere = claimed; });
}

void TFakeUsbBackend::Unplug(int device)
{
    // The handles stay in the map, so OpenHandles counts them until Close. Waiting transfers wake
    // and end; listeners hear nothing until NotifyDeviceChange.
    Change([&] { devices_.at(device).Present = false; });
}

void TFakeUsbBackend::SetPointResponder(PointResponder responder)
{
    // The responder later runs with the mutex held, so it must not call the fake's own locking
    // functions.
    Change([&] { responder_ = std::move(responder); });
}

void TFakeUsbBackend::SetAutoReply(bool on)
{
    Change([&] { autoReply_ = on; });
}

void TFakeUsbBackend::QueueRead(int device, std::vector<uint8_t> bytes)
{
    Change([&] { devices_.at(device).Reads.push_back(std::move(bytes)); });
}

void TFakeUsbBackend::FailReads(int device, int count)
{
    Change([&] { devices_.at(device).FailReads = count; });
}

void TFakeUsbBackend::FailWrites(int device, int count)
{
    Change([&] { devices_.at(device).FailWrites = count; });
}

void TFakeUsbBackend::FailVendorRequests(int device, int count)
{
    Change([&] { devices_.at(device).FailVendor = count; });
}

void TFakeUsbBackend::HoldNextWrite()
{
    Change([&] { holdNext_ = true; });
}

void TFakeUsbBackend::ReleaseWrite()
{
    // Counts only for a write already held: BulkWrite clears the flag when it starts to hold, so
    // an early release is lost.
    Change([&] { released_ = true; });
}

std::vector<uint8_t> TFakeUsbBackend::Written(int device) const
{
    std::lock_guard lock(mutex_);
    return devices_.at(device).Written;
}

std::vector<TCmdRequest> TFakeUsbBackend::WrittenRecords(int device) const
{
    // Written takes the mutex itself, so it is not locked here. Bytes left over after the last
    // whole record are ignored.
    std::vector<uint8_t> bytes = Written(device);
    std::vector<TCmdRequest> records;
    for (size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize)
        records.push_back(RequestFromBytes(std::span(bytes).subspan(at, kRecordSize)));
    return records;
}

std::vector<TFakeUsbBackend::VendorCall> TFakeUsbBackend::VendorCalls() const
{
    std::lock_guard lock(mutex_);
    return vendorCalls_;
}

std::vector<std::string> TFakeUsbBackend::OpenedNames() const
{
    std::lock_guard lock(mutex_);
    return opened_;
}

int TFakeUsbBackend::OpenHandles() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(handles_.size());
}

int TFakeUsbBackend::ReadsFailedSoFar() const
{
    std::lock_guard lock(mutex_);
    return readsFailed_;
}

bool TFakeUsbBackend::WaitUntil(const std::function<bool()>& done, int64_t realLimitMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(realLimitMs);
    for (;;) {
        // Called without the mutex, since `done` may use functions that lock it and std::mutex is
        // not recursive.
        if (done())
            return true;
        std::unique_lock lock(mutex_);
        // A short wait: a change between the check and the wait is not missed for long.
        if (changed_.wait_for(lock, std::chrono::milliseconds(5)) == std::cv_status::timeout
            && std::chrono::steady_clock::now() >= deadline) {
            lock.unlock();
            return done();
        }
    }
}

bool TFakeUsbBackend::WaitLocked(const std::function<bool()>& done, int64_t realLimitMs)
{
    std::unique_lock lock(mutex_);
    // The predicate runs with the mutex held, so it may read members directly but must not call
    // locking functions.
    return changed_.wait_for(lock, std::chrono::milliseconds(realLimitMs), done);
}

bool TFakeUsbBackend::WaitForHeldWrite(int64_t realLimitMs)
{
    return WaitLocked([this] { return holding_; }, realLimitMs);
}

bool TFakeUsbBackend::WaitForPendingRead(int64_t realLimitMs)
{
    return WaitLocked(
        [this] { return std::any_of(devices_.begin(), devices_.end(), [](const Device& d) { return d.PendingReads > 0; }); },
        realLimitMs);
}

bool TFakeUsbBackend::WaitForReadsTaken(int device, int64_t realLimitMs)
{
    return WaitLocked(
        [this, device] {
            const Device& d = devices_.at(device);
            return d.Reads.empty() && d.PendingReads > 0;
        },
        realLimitMs);
}

// Gives null for a closed handle and for an unplugged device alike, so callers report both as the
// same failure.
TFakeUsbBackend::Device* TFakeUsbBackend::DeviceOf(UsbHandle handle)
{
    auto it = handles_.find(handle.Id);
    if (it == handles_.end())
        return nullptr;
    Device& d = devices_.at(it->second);
    return d.Present ? &d : nullptr;
}

bool TFakeUsbBackend::Open(const std::string& deviceName, UsbHandle& handle)
{
    {
        std::lock_guard lock(mutex_);
        // Names are logged before the checks, so failed attempts show up in OpenedNames too.
        opened_.push_back(deviceName);
        std::optional<int> n = ParseDeviceNumber(deviceName);
        if (!n || *n >= static_cast<int>(devices_.size()) || !devices_[*n].Present || devices_[*n].ClaimedElsewhere)
            return false;
        handle = UsbHandle{nextHandle_++};
        handles_[handle.Id] = *n;
    }
    changed_.notify_all();
    return true;
}

void TFakeUsbBackend::Close(UsbHandle handle)
{
    // A transfer already waiting is not ended by this: it watches its device, not the handle.
    // AbortPipe ends it.
    Change([&] { handles_.erase(handle.Id); });
}

bool TFakeUsbBackend::DriverVersion(UsbHandle handle, UsbDriverVersion& version)
{
    std::lock_guard lock(mutex_);
    Device* d = DeviceOf(handle);
    if (!d)
        return false;
    version = d->Version;
    return true;
}

bool TFakeUsbBackend::FrameNumber(UsbHandle handle, uint32_t& frame)
{
    std::lock_guard lock(mutex_);
    Device* d = DeviceOf(handle);
    if (!d)
        return false;
    frame = d->Frame;
    return true;
}

bool TFakeUsbBackend::DeviceDescriptor(UsbHandle handle, std::array<uint8_t, 18>& descriptor)
{
    std::lock_guard lock(mutex_);
    Device* d = DeviceOf(handle);
    if (!d)
        return false;
    descriptor = MakeDeviceDescriptor(d->Ids);
    return true;
}

void TFakeUsbBackend::AnswerLocked(Device& device, std::span<const uint8_t> data)
{
    if (!autoReply_)
        return;
    // All answers to one write form one queue entry, so a single read with a large enough buffer
    // takes them together.
    std::vector<uint8_t> replies;
    for (size_t at = 0; at + kRecordSize <= data.size(); at += kRecordSize) {
        TCmdRequest record = RequestFromBytes(data.subspan(at, kRecordSize));
        std::optional<TCmdReply> reply;
        const uint16_t code = record.Code();
        // Resync is tested first, so it never reaches the responder. Its sequence number is read
        // low byte first: bytes 0x34, 0x12 give 0x1234.
        if (code == CmdCode::Resync)
            reply = MakeResyncEcho(static_cast<uint16_t>(record.Bytes[2] | record.Bytes[3] << 8));
        else if (code < 0xFF00 && responder_)
            reply = responder_(record);
        else
            reply = MakeReply(code);
        if (reply)
            replies.insert(replies.end(), reply->Bytes.begin(), reply->Bytes.end());
    }
    if (!replies.empty())
        device.Reads.push_back(std::move(replies));
}

bool TFakeUsbBackend::BulkWrite(UsbHandle handle, std::span<const uint8_t> data)
{
    std::unique_lock lock(mutex_);
    Device* d = DeviceOf(handle);
    if (!d)
        return false;
    if (holdNext_) {
        holdNext_ = false;
        holding_ = true;
        released_ = false;
        // Only aborts after this point count; one made before the write began does not end it.
        const uint64_t generation = d->AbortGeneration[kPipeOut];
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_ || d->AbortGeneration[kPipeOut] != generation || !d->Present; });
        holding_ = false;
        // A release wins when an abort has come as well. An aborted write stores nothing and gets
        // no answer.
        bool aborted = !released_;
        released_ = false;
        changed_.notify_all();
        if (aborted)
            return false;
    }
    if (d->FailWrites > 0) {
        --d->FailWrites;
        return false;
    }
    d->Written.insert(d->Written.end(), data.begin(), data.end());
    AnswerLocked(*d, data);
    lock.unlock();
    changed_.notify_all();
    return true;
}

bool TFakeUsbBackend::BulkRead(UsbHandle handle, std::span<uint8_t> buffer, size_t& bytesRead)
{
    bytesRead = 0;
    std::unique_lock lock(mutex_);
    Device* d = DeviceOf(handle);
    if (!d)
        return false;
    // `d` stays valid although the wait lets go of the mutex: devices are never erased, and
    // push_back on a deque keeps references valid.
    const uint64_t generation = d->AbortGeneration[kPipeIn];
    ++d->PendingReads;
    changed_.notify_all();
    changed_.wait(lock, [&] {
        return !d->Reads.empty() || d->FailReads > 0 || d->AbortGeneration[kPipeIn] != generation || !d->Present;
    });
    --d->PendingReads;
    bool ok = false;
    // Abort and unplugging come before queued data, which stays for a later read. Forced failures
    // come next and use up one count each.
    if (d->AbortGeneration[kPipeIn] != generation || !d->Present) {
        ++readsFailed_;
    } else if (d->FailReads > 0) {
        --d->FailReads;
        ++readsFailed_;
    } else {
        std::vector<uint8_t>& front = d->Reads.front();
        // A short buffer takes part of the entry: of 10 bytes, a 4-byte read leaves 6 for the next
        // one.
        bytesRead = std::min(buffer.size(), front.size());
        std::copy_n(front.begin(), bytesRead, buffer.begin());
        front.erase(front.begin(), front.begin() + static_cast<ptrdiff_t>(bytesRead));
        if (front.empty())
            d->Reads.pop_front();
        ok = true;
    }
    lock.unlock();
    changed_.notify_all();
    return ok;
}

bool TFakeUsbBackend::VendorRequest(UsbHandle handle, const UsbVendorRequestBlock& block, std::span<uint8_t> data,
                                    size_t& transferred)
{
    transferred = 0;
    bool reenumerated = false;
    {
        std::lock_guard lock(mutex_);
        auto it = handles_.find(handle.Id);
        Device* d = DeviceOf(handle);
        if (!d)
            return false;
        // `it` can be read here because DeviceOf found the same handle. The call is logged before
        // the forced failure, so failed requests are recorded too.
        VendorCall call{it->second, block, {}};
        if (block.Direction == UsbDirection::HostToDevice)
            call.Data.assign(data.begin(), data.end());
        vendorCalls_.push_back(std::move(call));
        if (d->FailVendor > 0) {
            --d->FailVendor;
            return false;
        }
        if (block.Direction == UsbDirection::DeviceToHost)
            std::fill(data.begin(), data.end(), uint8_t{0});
        transferred = data.size();
        if (block.Request == kRequestBootStart && d->IdsAfterStart) {
            d->Ids = *d->IdsAfterStart;
            reenumerated = true;
        }
    }
    changed_.notify_all();
    // Runs after the mutex is released, so a listener can call the fake at once, for example to
    // open the device again.
    if (reenumerated)
        listeners_.NotifyAll();
    return true;
}

void TFakeUsbBackend::AbortPipe(UsbHandle handle, int pipe)
{
    {
        std::lock_guard lock(mutex_);
        Device* d = DeviceOf(handle);
        if (!d || pipe < 0 || pipe > 1)
            return;
        // A count needs no reset: every transfer waiting on this pipe sees the change, and with
        // none waiting it has no effect.
        ++d->AbortGeneration[pipe];
    }
    changed_.notify_all();
}

} // namespace zl
