/*
 * Wraps a task so that it runs only while its owner's token lives, then hands it to the loop's
 * plain Post or StartTimer.
 */
#include "platform/MainLoop.h"

namespace zl {

namespace {
Task Guarded(std::weak_ptr<const void> alive, Task task)
{
    return [alive = std::move(alive), task = std::move(task)] {
        // Checked at each run; `keep` holds the token until the task returns.
        if (auto keep = alive.lock())
            task();
    };
}
} // namespace

void MainLoop::Post(std::weak_ptr<const void> alive, Task task)
{
    Post(Guarded(std::move(alive), std::move(task)));
}

TimerId MainLoop::StartTimer(int64_t intervalMs, bool repeating, std::weak_ptr<const void> alive, Task task)
{
    return StartTimer(intervalMs, repeating, Guarded(std::move(alive), std::move(task)));
}

} // namespace zl
