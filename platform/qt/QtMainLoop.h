#pragma once

#include "platform/MainLoop.h"

#include <QObject>

#include <map>

class QTimer;

namespace zl {

// The program's main loop on Qt's event loop. Posted work and timer calls
// run guarded, so an exception never unwinds through Qt.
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
    QObject receiver_; // lives on the main thread; posted work is queued to it
    std::map<TimerId, QTimer*> timers_;
    TimerId nextId_ = 1;
};

} // namespace zl
