#include "automation/SweepWaits.h"

#include "acquisition/Scanner.h"
#include "automation/AutoErrors.h"
#include "automation/ScannerAccess.h"
#include "calibration/SweepHold.h"
#include "platform/Errors.h"
#include "platform/MainLoop.h"

#include <exception>
#include <list>
#include <string>
#include <utility>

namespace zl {

namespace {

struct Waiter {
    MainLoop* loop = nullptr;
    TimerId timer = 0;
    uint64_t completedBefore = 0;
    std::unique_ptr<TSweepHold> hold;
    TReplyFn reply;
};

// Main thread only, as every call of the tree.
std::list<Waiter>& Waiters()
{
    static std::list<Waiter> waiters;
    return waiters;
}

std::list<Waiter>::iterator Find(const Waiter* key)
{
    for (auto w = Waiters().begin(); w != Waiters().end(); ++w)
        if (&*w == key)
            return w;
    return Waiters().end();
}

TAutoReply Failure(const std::string& reason)
{
    return TAutoReply::FromException(std::make_exception_ptr(ExecutionError(reason)));
}

// Takes the waiter out, and gives the sweep free, before answering: an
// answer may start new calls.
void Answer(std::list<Waiter>::iterator it, TAutoReply answer)
{
    Waiter waiter = std::move(*it);
    Waiters().erase(it);
    waiter.loop->StopTimer(waiter.timer);
    waiter.hold.reset();
    waiter.reply(std::move(answer));
}

enum class TSweepNow { Ended, Running, StartedOver, Stopped };

TSweepNow Look(uint64_t completedBefore)
{
    const TScanner* scanner = FindScanner();
    if (!scanner)
        return TSweepNow::Stopped;
    if (scanner->CompletedSweeps() != completedBefore)
        return TSweepNow::Ended;
    switch (scanner->Sweeping()) {
    case kSweepRunning: return TSweepNow::Running;
    case kSweepArmed: return TSweepNow::StartedOver;
    default: return TSweepNow::Stopped;
    }
}

constexpr const char* kNotEnded = "The single sweep did not run to its end";

// One look at the sweep: answers, goes on waiting, or triggers the sweep a
// setting started over (armed again under the bus trigger).
void Watch(const Waiter* key)
{
    const auto it = Find(key);
    if (it == Waiters().end())
        return;
    switch (Look(it->completedBefore)) {
    case TSweepNow::Ended: Answer(it, TAutoReply::Empty()); return;
    case TSweepNow::Running: return;
    case TSweepNow::StartedOver:
        if (TScanner* scanner = FindScanner())
            scanner->Trigger();
        return;
    case TSweepNow::Stopped: Answer(it, Failure(kNotEnded)); return;
    }
}

} // namespace

void WaitForSweepEnd(MainLoop& loop, uint64_t completedBefore, std::unique_ptr<TSweepHold> hold, TReplyFn reply)
{
    // A sweep that has ended already has run; one that is not running has not.
    if (const TSweepNow now = Look(completedBefore); now != TSweepNow::Running) {
        hold.reset();
        reply(now == TSweepNow::Ended ? TAutoReply::Empty() : Failure(kNotEnded));
        return;
    }
    auto it = Waiters().insert(Waiters().end(), Waiter{&loop, 0, completedBefore, std::move(hold), std::move(reply)});
    const Waiter* key = &*it;
    it->hold->OnGiveUp([key] {
        if (const auto w = Find(key); w != Waiters().end())
            Answer(w, Failure("The single sweep was aborted"));
    });
    it->timer = loop.StartTimer(kSweepWaitPollMs, true, [key] { Watch(key); });
}

void AbandonSweepWaits()
{
    while (!Waiters().empty())
        Answer(Waiters().begin(), TAutoReply::FromException(std::make_exception_ptr(
                                      AbortError(0, "The program closed before the sweep ended"))));
}

size_t SweepWaitCount() { return Waiters().size(); }

} // namespace zl
