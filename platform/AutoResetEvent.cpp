/*
 * A flag under a mutex carries the signal, so two Sets before a wait release one waiter only.
 */
#include "platform/AutoResetEvent.h"

#include <chrono>

namespace zl {

void AutoResetEvent::Set()
{
    {
        std::lock_guard lock(mutex_);
        signalled_ = true;
    }
    cv_.notify_one();
}

void AutoResetEvent::Reset()
{
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

void AutoResetEvent::Wait()
{
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return signalled_; });
    signalled_ = false;
}

bool AutoResetEvent::WaitFor(int64_t ms)
{
    std::unique_lock lock(mutex_);
    if (!cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return signalled_; }))
        return false;
    // Cleared under the same lock that saw it set, so no second waiter takes this signal.
    signalled_ = false;
    return true;
}

} // namespace zl
