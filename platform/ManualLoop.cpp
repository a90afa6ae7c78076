/*
 * Runs posted tasks and timers on the thread that pumps, with a manual clock deciding when timers
 * are due. One mutex guards the task queue and the timer map; tasks are taken out under it and run
 * after its release, so they can post, start or stop timers, or pump again. Post also wakes a
 * thread blocked in WaitForPost.
 */
#include "platform/ManualLoop.h"

#include <chrono>

namespace zl {

void ManualLoop::Post(Task task)
{
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    posted_.notify_all();
}

bool ManualLoop::RunPosted()
{
    // Only the work queued now; work posted while it runs waits for the next pump.
    size_t count;
    {
        std::lock_guard lock(mutex_);
        count = tasks_.size();
    }
    bool ran = false;
    for (size_t i = 0; i < count; ++i) {
        Task task;
        {
            std::lock_guard lock(mutex_);
            // A task that pumps the loop itself may have emptied the queue already.
            if (tasks_.empty())
                break;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
        ran = true;
    }
    return ran;
}

bool ManualLoop::FireNextDue(int64_t limit)
{
    Task task;
    {
        std::lock_guard lock(mutex_);
        auto best = timers_.end();
        // On equal due times the strict `<` keeps the lower id, the timer started first.
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (it->second.due <= limit && (best == timers_.end() || it->second.due < best->second.due))
                best = it;
        if (best == timers_.end())
            return false;
        if (best->second.due > clock_.SteadyMs())
            clock_.Set(best->second.due);
        // Copied, as a repeating timer stays in the map and the task may stop it while running.
        task = best->second.task;
        if (best->second.repeating) {
            // Missed periods are skipped: due 10, interval 10, clock 35 gives 20, then 45.
            best->second.due += best->second.interval;
            if (best->second.due <= clock_.SteadyMs())
                best->second.due = clock_.SteadyMs() + best->second.interval;
        } else {
            timers_.erase(best);
        }
    }
    task();
    return true;
}

bool ManualLoop::PumpOnce()
{
    bool ran = RunPosted();
    while (FireNextDue(clock_.SteadyMs()))
        ran = true;
    return ran;
}

void ManualLoop::PumpFor(int64_t ms)
{
    int64_t target = clock_.SteadyMs() + ms;
    for (;;) {
        // Posted work goes first, as it may start a timer due before `target`.
        RunPosted();
        if (!FireNextDue(target))
            break;
    }
    if (clock_.SteadyMs() < target)
        clock_.Set(target);
    RunPosted();
}

TimerId ManualLoop::StartTimer(int64_t intervalMs, bool repeating, Task task)
{
    std::lock_guard lock(mutex_);
    // A repeating timer of 0 ms would stay due and keep PumpOnce from ending.
    if (intervalMs < 1)
        intervalMs = 1;
    TimerId id = nextId_++;
    timers_[id] = Timer{clock_.SteadyMs() + intervalMs, intervalMs, repeating, std::move(task)};
    return id;
}

void ManualLoop::StopTimer(TimerId id)
{
    std::lock_guard lock(mutex_);
    timers_.erase(id);
}

bool ManualLoop::WaitForPost(int64_t realMs)
{
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, std::chrono::milliseconds(realMs), [this] { return !tasks_.empty(); });
}

bool ManualLoop::PumpUntil(const std::function<bool()>& done, int64_t realLimitMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(realLimitMs);
    while (!done()) {
        if (PumpOnce())
            continue;
        if (std::chrono::steady_clock::now() >= deadline)
            return done();
        // Short waits let `done` be asked again even when nothing is posted.
        WaitForPost(10);
    }
    return true;
}

size_t ManualLoop::PendingTasks() const
{
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

size_t ManualLoop::ActiveTimers() const
{
    std::lock_guard lock(mutex_);
    return timers_.size();
}

} // namespace zl
