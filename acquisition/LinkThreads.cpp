/*
 * Runs the reader and writer loops of the link, each on its own USB handle. The base constructor
 * opens the handle; the derived constructors call Start once their members exist, and their
 * destructors join before those members go. Terminate only sets a flag, so a blocked transfer or
 * wait must end before the thread notices it. Each loop retries a failed transfer once after 100
 * ms, then reports the error; the reader ends, while the writer drops the block and goes on.
 */
#include "acquisition/LinkThreads.h"

#include "acquisition/UsbAccess.h"

#include <algorithm>
#include <chrono>

namespace zl {

TCustomThread::TCustomThread(const std::string& deviceName, TLinkNotices notices, ISleeper& sleeper)
    : notices_(std::move(notices)), sleeper_(sleeper)
{
    UsbOpen(handle_, deviceName);
}

TCustomThread::~TCustomThread()
{
    // Derived destructors join first; this only covers a thread never started.
    if (thread_.joinable()) {
        Terminate();
        thread_.join();
    }
}

void TCustomThread::Start()
{
    // If the open failed no thread is created; Running is then false, and Finished and
    // WaitFinished return true at once.
    if (handle_.Valid())
        thread_ = std::thread([this] { Run(); });
}

void TCustomThread::Run()
{
    Execute();
    // Closing a copy leaves handle_ unchanged, as ResetTo may read it from another thread. The
    // close comes before finished_ is set, so a waiter finds the handle already given up.
    UsbHandle own = handle_;
    UsbClose(own);
    {
        std::lock_guard lock(finishedMutex_);
        finished_ = true;
    }
    finishedChanged_.notify_all();
}

bool TCustomThread::Finished() const
{
    std::lock_guard lock(finishedMutex_);
    return finished_ || !thread_.joinable();
}

bool TCustomThread::WaitFinished(int64_t realMs)
{
    if (!thread_.joinable())
        return true;
    std::unique_lock lock(finishedMutex_);
    return finishedChanged_.wait_for(lock, std::chrono::milliseconds(realMs), [this] { return finished_; });
}

void TCustomThread::Join()
{
    if (thread_.joinable())
        thread_.join();
}

// ---- Reader ------------------------------------------------------------------

TInThread::TInThread(const std::string& deviceName, TLinkNotices notices, ISleeper& sleeper)
    : TCustomThread(deviceName, std::move(notices), sleeper)
{
    Start();
}

TInThread::~TInThread()
{
    Terminate();
    Join();
}

uint16_t TInThread::NextSequence()
{
    // Number, skip flag and queue change under one lock, so the reader never cuts a block against
    // a half-made resync.
    std::lock_guard lock(lock_);
    ++skip_.Sequence;
    skip_.Skipping = true;
    queue_.clear();
    return skip_.Sequence;
}

bool TInThread::TakeReplies(std::vector<TCmdReply>& batch)
{
    std::lock_guard lock(lock_);
    if (queue_.empty())
        return false;
    batch.insert(batch.end(), queue_.begin(), queue_.end());
    queue_.clear();
    return true;
}

void TInThread::Execute()
{
    std::vector<uint8_t> buffer(kMaxTransferBytes);
    while (!Terminated()) {
        size_t got = 0;
        bool ok = UsbBulkRead(handle_, buffer, got);
        // Checked after each blocking step, so a read that fails during shutdown is not reported
        // as a link error.
        if (Terminated())
            break;
        if (!ok) {
            sleeper_.SleepMs(100);
            if (Terminated())
                break;
            ok = UsbBulkRead(handle_, buffer, got);
            if (Terminated())
                break;
            if (!ok) {
                notices_.Error(kLinkReadFailed);
                break;
            }
        }
        bool waiting;
        {
            std::lock_guard lock(lock_);
            CutReplies(std::span(buffer).first(got), skip_, queue_);
            waiting = !queue_.empty();
        }
        // Called with the lock released, so the receiver can take the replies without a deadlock.
        if (waiting && !Terminated())
            notices_.Data();
    }
}

// ---- Writer ------------------------------------------------------------------

TOutThread::TOutThread(const std::string& deviceName, TLinkNotices notices, ISleeper& sleeper)
    : TCustomThread(deviceName, std::move(notices), sleeper)
{
    Start();
}

TOutThread::~TOutThread()
{
    Terminate();
    // Wakes a writer idle in event_.Wait, which would otherwise never see the flag.
    Signal();
    Join();
}

// Only stores the records; an idle writer sends them after Signal.
void TOutThread::Queue(std::span<const TCmdRequest> records)
{
    std::lock_guard lock(lock_);
    queue_.insert(queue_.end(), records.begin(), records.end());
}

void TOutThread::ResetTo(const TCmdRequest& marker)
{
    std::lock_guard lock(lock_);
    count_ = 0;
    // Raised before the abort, so the writer sees the failed write as a resync and neither repeats
    // nor reports it. Its check needs lock_, so it waits until the marker is queued.
    ++resets_;
    UsbAbortPipe(handle_, kPipeOut);
    std::this_thread::yield();
    queue_.clear();
    queue_.push_back(marker);
}

bool TOutThread::ResetSince(uint64_t generation)
{
    std::lock_guard lock(lock_);
    return resets_ != generation;
}

void TOutThread::Execute()
{
    while (!Terminated()) {
        uint64_t generation;
        {
            std::lock_guard lock(lock_);
            block_.clear();
            for (const TCmdRequest& r : queue_)
                block_.insert(block_.end(), r.Bytes.begin(), r.Bytes.end());
            queue_.clear();
            count_ = block_.size();
            // Taken together with the queue: any later ResetTo makes this block stale.
            generation = resets_;
        }
        if (Terminated())
            break;
        if (block_.empty()) {
            event_.Wait();
            continue;
        }
        size_t offset = 0;
        for (;;) {
            size_t remaining;
            {
                std::lock_guard lock(lock_);
                if (resets_ != generation || count_ == 0)
                    break;
                remaining = count_;
            }
            // A block of 40000 bytes goes out as chunks of 32768 and 7232.
            std::span<const uint8_t> chunk =
                std::span<const uint8_t>(block_).subspan(offset, std::min(remaining, kMaxTransferBytes));
            if (!UsbBulkWrite(handle_, chunk)) {
                // A resync aborted the write: what it abandoned is not sent again.
                if (ResetSince(generation))
                    break;
                sleeper_.SleepMs(100);
                if (Terminated() || ResetSince(generation))
                    break;
                if (!UsbBulkWrite(handle_, chunk)) {
                    if (!Terminated() && !ResetSince(generation))
                        notices_.Error(kLinkWriteFailed);
                    break;
                }
            }
            offset += chunk.size();
            std::lock_guard lock(lock_);
            // Must precede the subtraction: ResetTo has set count_ to 0, and the unsigned value
            // would wrap.
            if (resets_ != generation)
                break;
            count_ -= chunk.size();
        }
    }
    block_.clear();
    block_.shrink_to_fit();
}

} // namespace zl
