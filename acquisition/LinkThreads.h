#pragma once

#include "acquisition/CmdRecords.h"
#include "acquisition/ReplyCutter.h"
#include "acquisition/UsbBackend.h"
#include "platform/AutoResetEvent.h"
#include "platform/Sleeper.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

// The two threads of the instrument link: the reader cuts reply blocks into
// records and queues them, the writer sends queued command records. Each
// holds its lock only to touch its queue, never during a transfer.
namespace zl {

inline constexpr size_t kMaxTransferBytes = 0x8000;

// Link failures, as the threads report them.
inline constexpr int kLinkReadFailed = 1;
inline constexpr int kLinkWriteFailed = 3;

// What the threads tell the main thread; both are called on the link thread
// and must only post.
struct TLinkNotices {
    std::function<void()> Data;           // replies are waiting
    std::function<void(int code)> Error;  // kLinkReadFailed or kLinkWriteFailed
};

class TCustomThread {
public:
    virtual ~TCustomThread();
    TCustomThread(const TCustomThread&) = delete;
    TCustomThread& operator=(const TCustomThread&) = delete;

    // The device could be opened for this thread, which then runs.
    bool Running() const { return thread_.joinable(); }
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    bool Finished() const;
    // Waits up to `realMs` for the thread to finish; true when it has.
    bool WaitFinished(int64_t realMs);
    void Join();

protected:
    // Opens the device by its name for the thread's own handle; the thread
    // closes it when it ends.
    TCustomThread(const std::string& deviceName, TLinkNotices notices, ISleeper& sleeper);
    void Start();
    virtual void Execute() = 0;

    std::mutex lock_;
    UsbHandle handle_;
    const TLinkNotices notices_;
    ISleeper& sleeper_;

private:
    void Run();

    std::thread thread_;
    std::atomic<bool> terminated_{false};
    mutable std::mutex finishedMutex_;
    std::condition_variable finishedChanged_;
    bool finished_ = false;
};

class TInThread final : public TCustomThread {
public:
    TInThread(const std::string& deviceName, TLinkNotices notices, ISleeper& sleeper);
    ~TInThread() override;

    // A new resync: the next sequence number (wrapping), skipping on, queue emptied.
    uint16_t NextSequence();
    // Moves every queued reply to the end of `batch`; false when none waited.
    bool TakeReplies(std::vector<TCmdReply>& batch);

private:
    void Execute() override;

    TInQueue queue_;
    TReplySkip skip_;
};

class TOutThread final : public TCustomThread {
public:
    TOutThread(const std::string& deviceName, TLinkNotices notices, ISleeper& sleeper);
    ~TOutThread() override;

    void Queue(std::span<const TCmdRequest> records);
    // Abandons the rest of the block being written (aborting the write in
    // progress), then leaves `marker` as the only queued record.
    void ResetTo(const TCmdRequest& marker);
    // Wakes the thread.
    void Signal() { event_.Set(); }

private:
    void Execute() override;
    bool ResetSince(uint64_t generation);

    AutoResetEvent event_;
    std::deque<TCmdRequest> queue_;
    std::vector<uint8_t> block_; // writer thread only
    size_t count_ = 0;           // bytes of the block still to write
    uint64_t resets_ = 0;
};

} // namespace zl
