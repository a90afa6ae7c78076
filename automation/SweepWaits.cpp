#include "automation/SweepWaits.h"

#include "acquisition/Scanner.h"
#include "automation/AutoErrors.h"
#include "automation/ScannerAccess.h"
#include "platform/Errors.h"
#include "platform/MainLoop.h"

#include <exception>
#include <list>
#include <string>
#include <utility>

namespace zl {

namespace {

struct Waiter {
    uint64_t id = 0;
    MainLoop* loop = nullptr;
    TimerId timer = 0;
    TReplyFn reply;
};

// Main thread only, as every call of the tree. Waiters are known by their
// id: a closure that outlives its waiter finds nothing.
std::list<Waiter>& Waiters()
{
    static std::list<Waiter> waiters;
    return waiters;
}

std::list<Waiter>::iterator Find(uint64_t id)
{
    for (auto w = Waiters().begin(); w != Waiters().end(); ++w)
        if (w->id == id)
            return w;
    return Waiters().end();
}

TAutoReply Failure(const std::string& reason)
{
    return TAutoReply::FromException(std::make_exception_ptr(ExecutionError(reason)));
}

// Takes the waiter out before answering: an answer may start new calls.
Waiter TakeOut(std::list<Waiter>::iterator it)
{
    Waiter waiter = std::move(*it);
    Waiters().erase(it);
    waiter.loop->StopTimer(waiter.timer);
    return waiter;
}

void Answer(std::list<Waiter>::iterator it, TAutoReply answer) { TakeOut(it).reply(std::move(answer)); }

// Only the waits there are now: an answer may start new ones.
void AnswerAll(const TAutoReply& answer)
{
    std::list<Waiter> waiting = std::exchange(Waiters(), {});
    for (Waiter& waiter : waiting) {
        waiter.loop->StopTimer(waiter.timer);
        waiter.reply(answer);
    }
}

enum class TSweepNow { Running, StartedOver, Stopped, Lent };

TSweepNow Look()
{
    const TScanner* scanner = FindScanner();
    if (!scanner)
        return TSweepNow::Stopped;
    // A procedure's sweeps and their states are not the user's.
    if (scanner->Lent())
        return TSweepNow::Lent;
    switch (scanner->Sweeping()) {
    case kSweepRunning: return TSweepNow::Running;
    case kSweepArmed: return TSweepNow::StartedOver;
    default: return TSweepNow::Stopped;
    }
}

constexpr const char* kNotEnded = "The single sweep did not run to its end";

// One look at the sweep: goes on waiting, triggers the sweep that a setting
// or a procedure's end started over (armed again under the bus trigger), or
// answers that it stopped. A sweep that ends answers at its end, not here:
// a setter taken between the end and a look would start over a sweep the
// answer no longer stands for.
void Watch(uint64_t id)
{
    const auto it = Find(id);
    if (it == Waiters().end())
        return;
    switch (Look()) {
    case TSweepNow::Running:
    case TSweepNow::Lent: return;
    case TSweepNow::StartedOver:
        if (TScanner* scanner = FindScanner())
            scanner->Trigger();
        return;
    case TSweepNow::Stopped: Answer(it, Failure(kNotEnded)); return;
    }
}

// At the end of a sweep of the user's, before anything else runs: every
// waiting call is answered, the sweep having run whole since it waits.
void SweepEnded() { AnswerAll(TAutoReply::Empty()); }

} // namespace

std::function<void()> WaitForSweepEnd(MainLoop& loop, uint64_t completedBefore, TReplyFn reply)
{
    // A sweep that has ended already has run; one that is not running has not.
    TScanner* scanner = FindScanner();
    if (scanner && scanner->CompletedSweeps() != completedBefore) {
        reply(TAutoReply::Empty());
        return [] {};
    }
    if (Look() != TSweepNow::Running) {
        reply(Failure(kNotEnded));
        return [] {};
    }
    scanner->OnUserSweepEnd = [](TFObject*) { SweepEnded(); };
    static uint64_t lastId = 0;
    const uint64_t id = ++lastId;
    auto it = Waiters().insert(Waiters().end(), Waiter{id, &loop, 0, std::move(reply)});
    it->timer = loop.StartTimer(kSweepWaitPollMs, true, [id] { Watch(id); });
    return [id] {
        if (const auto w = Find(id); w != Waiters().end())
            TakeOut(w);
    };
}

void AbortSweepWaits() { AnswerAll(Failure("The single sweep was aborted")); }

void AbandonSweepWaits()
{
    AnswerAll(TAutoReply::FromException(
        std::make_exception_ptr(AbortError(0, "The program closed before the sweep ended"))));
}

size_t SweepWaitCount() { return Waiters().size(); }

} // namespace zl
