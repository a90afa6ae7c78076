#include "platform/qt/QtMainLoop.h"

#include "platform/ExceptionGuard.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace zl {

QtMainLoop::QtMainLoop() = default;

QtMainLoop::~QtMainLoop()
{
    for (auto& [id, timer] : timers_)
        delete timer;
}

void QtMainLoop::Post(Task task)
{
    QMetaObject::invokeMethod(
        &receiver_, [task = std::move(task)] { RunGuarded(task); }, Qt::QueuedConnection);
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
