/*
 * Keeps a set of client names and one timer: the last name to leave starts it, a new call stops
 * it, and its expiry asks for the quit at most once.
 */
#include "automation/ClientTracker.h"

#include <utility>

namespace zl {

TClientTracker::TClientTracker(MainLoop& loop, std::function<void()> quit, int64_t graceMs)
    : loop_(loop), quit_(std::move(quit)), graceMs_(graceMs)
{
}

TClientTracker::~TClientTracker() { StopGrace(); }

void TClientTracker::StopGrace()
{
    if (grace_ != 0)
        loop_.StopTimer(std::exchange(grace_, 0));
}

void TClientTracker::CallFrom(const std::string& client)
{
    clients_.insert(client);
    StopGrace();
}

void TClientTracker::ClientLeft(const std::string& client)
{
    // Erasing an unknown name returns here, so a stray departure cannot start the timer.
    if (clients_.erase(client) == 0 || !clients_.empty())
        return;
    StopGrace();
    grace_ = loop_.StartTimer(graceMs_, false, lifetime_.Token(), [this] { GraceOver(); });
}

void TClientTracker::GraceOver()
{
    grace_ = 0;
    if (!clients_.empty() || quitting_)
        return;
    quitting_ = true;
    if (quit_)
        quit_();
}

} // namespace zl
