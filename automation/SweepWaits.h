#pragma once

#include "automation/AutoReply.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace zl {

class MainLoop;

// Calls that wait for the scanner's triggered sweep to run to its end. Each
// is answered (empty) at the end of the first whole sweep of the user's
// after `completedBefore` of them, before any other call is taken, so its
// answer stands for the settings in force; a sweep started over meanwhile
// (a key or another client changed it) and armed again is triggered again;
// while a procedure has the sweep the wait goes on, and counts only the
// user's sweeps after it. A sweep stopped (the link lost, the trigger held)
// answers that it did not run to its end. The wait holds nothing: other
// calls, the user and procedures are served as at any other time.
inline constexpr int64_t kSweepWaitPollMs = 10;
// Returns what ends the wait without an answer and without another trigger
// (its caller left the bus).
std::function<void()> WaitForSweepEnd(MainLoop& loop, uint64_t completedBefore, TReplyFn reply);
// ABORt: every waiting call answers that its single sweep was aborted.
void AbortSweepWaits();
// Answers every waiting call with an error: the program is closing.
void AbandonSweepWaits();
size_t SweepWaitCount();

} // namespace zl
