/*
 * Plays the instrument behind the USB interface: a write paces command records and hands them over
 * one by one, and a read takes one and turns it into a reply. The first open loads the tables, so
 * it must come before the link threads use them. Writer and reader meet in the one-record slot
 * under the mutex, and an abort raises a counter that both waits watch. The upload flag switches
 * the reported ids from the loader to the application stage.
 */
#include "acquisition/EmulationBackend.h"

#include "acquisition/UsbAccess.h"
#include "platform/ResourceFile.h"

#include <algorithm>

namespace zl {

TEmulationBackend::TEmulationBackend(MainLoop& loop, ISleeper& sleeper, UsbIds loaderIds, UsbIds appIds,
                                     std::string resourceName)
    : loop_(loop), sleeper_(sleeper), loaderIds_(loaderIds), appIds_(appIds), resourceName_(std::move(resourceName))
{
}

void TEmulationBackend::SetUp()
{
    LoadEmulationTables(tables_, TResourceFile(resourceName_).Data());
    // The device "arrives" with its application-stage ids a second later.
    // Timers belong to the main thread, so the timer is started from there.
    loop_.Post(lifetime_.Token(), [this] {
        loop_.StartTimer(1000, false, lifetime_.Token(), [this] { listeners_.NotifyAll(); });
    });
}

bool TEmulationBackend::Open(const std::string&, UsbHandle& handle)
{
    // A second open arriving at the same time waits here until the tables are filled, which is why
    // they can be read later without a lock.
    std::call_once(setUp_, [this] { SetUp(); });
    handle = UsbHandle{0};
    return true;
}

bool TEmulationBackend::DriverVersion(UsbHandle, UsbDriverVersion& version)
{
    version = {1, 0, 0};
    return true;
}

bool TEmulationBackend::FrameNumber(UsbHandle, uint32_t& frame)
{
    frame = 1;
    return true;
}

bool TEmulationBackend::DeviceDescriptor(UsbHandle, std::array<uint8_t, 18>& descriptor)
{
    descriptor = MakeDeviceDescriptor(uploadDone_ ? appIds_ : loaderIds_);
    return true;
}

bool TEmulationBackend::BulkWrite(UsbHandle, std::span<const uint8_t> data)
{
    // Bytes after the last whole record are ignored, and the write still succeeds.
    for (size_t at = 0; at + kRecordSize <= data.size(); at += kRecordSize) {
        TCmdRequest record = RequestFromBytes(data.subspan(at, kRecordSize));
        int64_t sleep;
        double bandwidth;
        {
            std::unique_lock lock(mutex_);
            // Each wait compares with the count read on entering it, so an abort ends only waits
            // already in progress and no flag has to be cleared.
            const uint64_t generation = abortGeneration_;
            changed_.wait(lock, [&] { return !slot_ || abortGeneration_ != generation; });
            if (abortGeneration_ != generation)
                return false;
            sleep = pacer_.Take(record);
            bandwidth = pacer_.Bandwidth();
        }
        // The mutex is free during the sleep so that the reader and an abort can go on.
        if (sleep > 0)
            sleeper_.SleepMs(sleep);
        {
            std::lock_guard lock(mutex_);
            slot_ = Taken{record, bandwidth};
        }
        changed_.notify_all();
    }
    return true;
}

double TEmulationBackend::NextNoise(double bandwidth)
{
    if (!noise_)
        return 0.0;
    std::uniform_int_distribution<int> k(0, 32767);
    return EmulationNoise(k(random_), bandwidth);
}

bool TEmulationBackend::BulkRead(UsbHandle, std::span<uint8_t> buffer, size_t& bytesRead)
{
    bytesRead = 0;
    Taken taken;
    RecordModel model;
    {
        std::unique_lock lock(mutex_);
        const uint64_t generation = abortGeneration_;
        changed_.wait(lock, [&] { return slot_ || abortGeneration_ != generation; });
        // A record already in the slot is answered even after an abort; only an empty slot ends
        // the read early.
        if (!slot_)
            return true;
        taken = *slot_;
        slot_.reset();
        // The copy lets the model run without the mutex while another thread replaces it.
        model = replyModel_;
    }
    changed_.notify_all();
    // Made even when a model then replaces it, so a model does not shift the noise sequence.
    TCmdReply reply = EmulatedReply(taken.Record, tables_, [&] { return NextNoise(taken.Bandwidth); });
    const uint16_t code = taken.Record.Code();
    if (model && !tables_.Empty()) {
        const std::optional<std::array<TComplex, 3>> values = model(taken.Record);
        if (values && code < 0xFF00)
            reply = MakePointReply(code, *values);
    }
    bytesRead = std::min(buffer.size(), kRecordSize);
    std::copy_n(reply.Bytes.begin(), bytesRead, buffer.begin());
    return true;
}

bool TEmulationBackend::VendorRequest(UsbHandle, const UsbVendorRequestBlock& block, std::span<uint8_t> data,
                                      size_t& transferred)
{
    bool ok = true;
    const uint32_t address = static_cast<uint32_t>(block.Index) << 16 | block.Value;
    // A request the memory does not know succeeds with 0 bytes moved.
    if (!memory_.Serve(block.Request, address, data, ok, transferred))
        transferred = 0;
    return ok;
}

void TEmulationBackend::SetReplyModel(RecordModel model)
{
    std::lock_guard lock(mutex_);
    replyModel_ = std::move(model);
}

void TEmulationBackend::SetReplyModel(ReplyModel model)
{
    // Wrapped in the lambda below, an empty function would count as a set model and throw at the
    // first point record.
    if (!model) {
        SetReplyModel(RecordModel{});
        return;
    }
    SetReplyModel(RecordModel([model = std::move(model)](const TCmdRequest& record)
                                  -> std::optional<std::array<TComplex, 3>> {
        if (record.Code() >= 0xFF00)
            return std::nullopt;
        return model(EmulatedFrequency(record));
    }));
}

void TEmulationBackend::AbortPipe(UsbHandle, int)
{
    {
        std::lock_guard lock(mutex_);
        // Raised under the mutex so that a thread between testing its condition and going to sleep
        // cannot miss it.
        ++abortGeneration_;
        pacer_.Abort();
    }
    changed_.notify_all();
}

bool TEmulationBackend::UploadBootImage(UsbHandle, std::span<const uint8_t>, bool)
{
    uploadDone_ = true;
    return true;
}

} // namespace zl
