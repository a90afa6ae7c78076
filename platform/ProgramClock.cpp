/*
 * Hands out the clock stored in an atomic pointer, or the system clock while that is null.
 */
#include "platform/ProgramClock.h"

#include <atomic>

namespace zl {

namespace {
std::atomic<const IClock*> g_clock{nullptr};
} // namespace

const IClock& ProgramClock()
{
    const IClock* clock = g_clock.load();
    return clock ? *clock : SystemClock::Instance();
}

void SetProgramClock(const IClock* clock) { g_clock.store(clock); }

} // namespace zl
