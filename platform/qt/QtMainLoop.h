#pragma once

#include "platform/MainLoop.h"

#include <QObject>

#include <deque>
#include <map>
#include <mutex>

class QSocketNotifier;
class QTimer;

namespace zl {

// The program's main loop on Qt's event loop. Posted work and timer calls
// run guarded, so an exception never unwinds through Qt. Work posted from
// other threads waits in a queue under a mutex of ours and an eventfd wakes
// the loop: what a thread hands over is ordered by that mutex alone, which
// the thread checkers can see (Qt's own queue locks are invisible to them).
class QtMainLoop final : public MainLoop {
public:
    QtMainLoop();
    ~QtMainLoop() override;

    void Post(Task task) override;
    using MainLoop::Post;
    bool PumpOnce() override;
    // A nested event loop that runs for `ms` milliseconds.
    void PumpFor(int64_t ms) override;
    TimerId StartTimer(int64_t intervalMs, bool repeating, Task task) override;
    using MainLoop::StartTimer;
    void StopTimer(TimerId id) override;

private:
    void RunPosted();

    QObject receiver_; // lives on the main thread; timers signal to it
    std::mutex mutex_;
    std::deque<Task> posted_;
    int wakeFd_ = -1;
    QSocketNotifier* wake_ = nullptr;
    std::map<TimerId, QTimer*> timers_;
    TimerId nextId_ = 1;
};

} // namespace zl
