#pragma once

#include "acquisition/CmdRecords.h"
#include "acquisition/EmulatedMemory.h"
#include "acquisition/EmulationData.h"
#include "acquisition/UsbBackend.h"
#include "platform/MainLoop.h"
#include "platform/Sleeper.h"

#include <atomic>
#include <array>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>

namespace zl {

// The demo instrument behind the instrument functions. The first open sets
// it up and, one second later, announces a device change as a real device
// does after its boot upload. Writes take command records one at a time at
// the pace of a real sweep; each read answers the record taken last.
//
// One record at a time passes from the writer to the reader through a
// one-slot mailbox under a mutex, so every record gets exactly one reply. A
// pipe abort wakes a waiting writer (its write fails) and a waiting reader
// (it reads 0 bytes) without inventing a record.
class TEmulationBackend final : public IUsbBackend {
public:
    TEmulationBackend(MainLoop& loop, ISleeper& sleeper, UsbIds loaderIds, UsbIds appIds,
                      std::string resourceName = "Emulation");

    // Noise on the receiver values; off gives the table's values exactly.
    void SetNoise(bool on) { noise_ = on; }
    // The noise sequence starts from `seed`; only before the link threads run.
    void SetNoiseSeed(uint32_t seed) { random_.seed(seed); }
    bool UploadDone() const { return uploadDone_; }

    // For tests only (no key or bus reaches it): the receiver values A, B
    // and R of point replies in place of the table's. A record model sees
    // every record the instrument takes, in order (timing records, re-check
    // commands and resync markers too), so it can follow what the hardware
    // is set to; for a point record it gives the values, or none for the
    // table's. A frequency model sees only a point's frequency (MHz). None
    // gives the table back. Runs on the reader thread.
    using RecordModel = std::function<std::optional<std::array<TComplex, 3>>(const TCmdRequest& record)>;
    using ReplyModel = std::function<std::array<TComplex, 3>(double mhz)>;
    void SetReplyModel(RecordModel model);
    void SetReplyModel(ReplyModel model);
    const TEmulationTables& Tables() const { return tables_; }
    // The instrument's memory, erased at start.
    TEmulatedMemory& Memory() { return memory_; }

    bool Open(const std::string& deviceName, UsbHandle& handle) override;
    void Close(UsbHandle) override {}
    bool DriverVersion(UsbHandle, UsbDriverVersion& version) override;
    bool FrameNumber(UsbHandle, uint32_t& frame) override;
    bool DeviceDescriptor(UsbHandle, std::array<uint8_t, 18>& descriptor) override;
    bool BulkWrite(UsbHandle, std::span<const uint8_t> data) override;
    bool BulkRead(UsbHandle, std::span<uint8_t> buffer, size_t& bytesRead) override;
    bool VendorRequest(UsbHandle, const UsbVendorRequestBlock&, std::span<uint8_t>, size_t& transferred) override;
    void AbortPipe(UsbHandle, int pipe) override;
    bool UploadBootImage(UsbHandle, std::span<const uint8_t>, bool) override;
    bool AcceptsPlaceholderImage() const override { return true; }
    int AddDeviceChangeListener(std::function<void()> notice) override { return listeners_.Add(std::move(notice)); }
    void RemoveDeviceChangeListener(int id) override { listeners_.Remove(id); }

private:
    struct Taken {
        TCmdRequest Record;
        double Bandwidth;
    };
    void SetUp();
    double NextNoise(double bandwidth);

    MainLoop& loop_;
    ISleeper& sleeper_;
    const UsbIds loaderIds_;
    const UsbIds appIds_;
    const std::string resourceName_;
    Lifetime lifetime_;
    UsbListeners listeners_;

    std::once_flag setUp_;
    TEmulationTables tables_; // filled once by the first open, read-only afterwards
    std::atomic<bool> uploadDone_{false};
    std::atomic<bool> noise_{true};

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Taken> slot_;
    RecordModel replyModel_;
    uint64_t abortGeneration_ = 0;
    TEmulationPacer pacer_;
    TEmulatedMemory memory_;

    std::minstd_rand random_; // reader thread only
};

} // namespace zl
