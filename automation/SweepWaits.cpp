#include "automation/SweepWaits.h"

#include "acquisition/Scanner.h"
#include "automation/ScannerAccess.h"
#include "calibration/SweepHold.h"
#include "platform/Errors.h"
#include "platform/MainLoop.h"

#include <exception>
#include <list>
#include <utility>

namespace zl {

namespace {

struct Waiter {
    MainLoop* loop = nullptr;
    TimerId timer = 0;
    std::unique_ptr<TSweepHold> hold;
    TReplyFn reply;
};

// Main thread only, as every call of the tree.
std::list<Waiter>& Waiters()
{
    static std::list<Waiter> waiters;
    return waiters;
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

bool StillRunning()
{
    const TScanner* scanner = FindScanner();
    return scanner && scanner->Sweeping() == kSweepRunning;
}

} // namespace

void WaitForSweepEnd(MainLoop& loop, std::unique_ptr<TSweepHold> hold, TReplyFn reply)
{
    if (!StillRunning()) {
        hold.reset();
        reply(TAutoReply::Empty());
        return;
    }
    auto it = Waiters().insert(Waiters().end(), Waiter{&loop, 0, std::move(hold), std::move(reply)});
    const Waiter* key = &*it;
    it->timer = loop.StartTimer(kSweepWaitPollMs, true, [key] {
        if (StillRunning())
            return;
        for (auto w = Waiters().begin(); w != Waiters().end(); ++w)
            if (&*w == key) {
                Answer(w, TAutoReply::Empty());
                return;
            }
    });
}

void AbandonSweepWaits()
{
    while (!Waiters().empty())
        Answer(Waiters().begin(), TAutoReply::FromException(std::make_exception_ptr(
                                      AbortError(0, "The program closed before the sweep ended"))));
}

size_t SweepWaitCount() { return Waiters().size(); }

} // namespace zl
