#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace zl {

// Wakes one waiter per Set; a Set with nobody waiting is kept until the next
// wait, then cleared.
class AutoResetEvent {
public:
    void Set();
    void Reset();
    void Wait();
    // True when signalled, false after `ms` without a signal.
    bool WaitFor(int64_t ms);

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool signalled_ = false;
};

} // namespace zl
