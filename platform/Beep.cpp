/*
 * Hands each beep to the installed beeper, loading the atomic pointer once so check and call
 * agree.
 */
#include "platform/Beep.h"

#include <atomic>

namespace zl {

namespace {
std::atomic<IBeeper*> g_beeper{nullptr};
}

void SetBeeper(IBeeper* beeper) { g_beeper = beeper; }

void Beep(int hz, int ms)
{
    if (IBeeper* b = g_beeper.load())
        b->Beep(hz, ms);
}

void PlayBeep(int) { Beep(880, 100); }

} // namespace zl
