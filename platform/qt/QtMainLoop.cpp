#include "platform/qt/QtMainLoop.h"

#include "platform/ExceptionGuard.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>

namespace zl {

QtMainLoop::QtMainLoop()
{
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0)
        throw std::runtime_error("QtMainLoop: no eventfd");
    wake_ = new QSocketNotifier(wakeFd_, QSocketNotifier::Read, &receiver_);
    QObject::connect(wake_, &QSocketNotifier::activated, &receiver_, [this] { RunPosted(); });
}

QtMainLoop::~QtMainLoop()
{
    for (auto& [id, timer] : timers_)
        delete timer;
    delete wake_;
    ::close(wakeFd_);
}

void QtMainLoop::Post(Task task)
{
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(task));
    }
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
}

void QtMainLoop::RunPosted()
{
    uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read(wakeFd_, &count, sizeof count);
    // What was queued at the wake-up runs now, in posting order; work posted
    // meanwhile waits for the next wake-up. Before each task the wake is
    // re-armed while work remains, so a nested loop inside the task carries
    // on with the queue.
    size_t batch = 0;
    {
        std::lock_guard lock(mutex_);
        batch = posted_.size();
    }
    for (; batch > 0; --batch) {
        Task task;
        bool more = false;
        {
            std::lock_guard lock(mutex_);
            if (posted_.empty())
                return; // a nested loop ran the rest
            task = std::move(posted_.front());
            posted_.pop_front();
            more = !posted_.empty();
        }
        if (more) {
            const uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
        }
        RunGuarded(task);
    }
}

bool QtMainLoop::PumpOnce()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    return dispatcher && dispatcher->processEvents(QEventLoop::AllEvents);
}

void QtMainLoop::PumpFor(int64_t ms)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(ms < 0 ? 0 : ms), &loop, &QEventLoop::quit);
    loop.exec();
}

TimerId QtMainLoop::StartTimer(int64_t intervalMs, bool repeating, Task task)
{
    TimerId id = nextId_++;
    auto* timer = new QTimer();
    timer->setSingleShot(!repeating);
    timer->setInterval(static_cast<int>(intervalMs < 1 ? 1 : intervalMs));
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, &receiver_, [this, id, repeating, task = std::move(task)] {
        if (!repeating)
            StopTimer(id);
        RunGuarded(task);
    });
    timers_[id] = timer;
    timer->start();
    return id;
}

void QtMainLoop::StopTimer(TimerId id)
{
    auto it = timers_.find(id);
    if (it == timers_.end())
        return;
    // The timer may be the one whose signal is running: free it afterwards.
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
}

} // namespace zl
