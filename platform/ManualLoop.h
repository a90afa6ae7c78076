#pragma once

#include "platform/Clock.h"
#include "platform/MainLoop.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace zl {

// The loop of tests: posted work runs when pumped, and time moves only on
// its manual clock, so the program's long waits cost nothing.
class ManualLoop final : public MainLoop {
public:
    explicit ManualLoop(ManualClock& clock) : clock_(clock) {}

    void Post(Task task) override;
    using MainLoop::Post;
    bool PumpOnce() override;
    // Advances the clock by `ms`, firing timers in the order they fall due.
    void PumpFor(int64_t ms) override;
    TimerId StartTimer(int64_t intervalMs, bool repeating, Task task) override;
    using MainLoop::StartTimer;
    void StopTimer(TimerId id) override;

    // Waits in real time until work from another thread is posted; true if some
    // is queued. Only ends hung threaded tests, never measures anything.
    bool WaitForPost(int64_t realMs);

    // Pumps (waiting for posts from other threads) until `done` holds or the
    // real-time limit passes; returns `done()`.
    bool PumpUntil(const std::function<bool()>& done, int64_t realLimitMs = 10000);

    size_t PendingTasks() const;
    size_t ActiveTimers() const;
    ManualClock& Clock() { return clock_; }

private:
    struct Timer {
        int64_t due;
        int64_t interval;
        bool repeating;
        Task task;
    };
    bool RunPosted();
    bool FireNextDue(int64_t limit);

    ManualClock& clock_;
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Task> tasks_;
    std::map<TimerId, Timer> timers_;
    TimerId nextId_ = 1;
};

} // namespace zl
