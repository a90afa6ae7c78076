/*
 * Sleeps on the calling thread, or only records the request under a mutex, so paced threads and a
 * reader of the list may overlap.
 */
#include "platform/Sleeper.h"

#include <chrono>
#include <thread>

namespace zl {

void RealSleeper::SleepMs(int64_t ms)
{
    // Zero or less only yields.
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    else
        std::this_thread::yield();
}

RealSleeper& RealSleeper::Instance()
{
    static RealSleeper sleeper;
    return sleeper;
}

void RecordingSleeper::SleepMs(int64_t ms)
{
    std::lock_guard lock(mutex_);
    sleeps_.push_back(ms);
}

std::vector<int64_t> RecordingSleeper::Sleeps() const
{
    std::lock_guard lock(mutex_);
    return sleeps_;
}

void RecordingSleeper::Clear()
{
    std::lock_guard lock(mutex_);
    sleeps_.clear();
}

} // namespace zl
