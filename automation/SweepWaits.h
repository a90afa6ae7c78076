#pragma once

#include "automation/AutoReply.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zl {

class MainLoop;
class TSweepHold;

// Calls that wait for the scanner's triggered sweep to run to its end. Each
// is answered (empty) once a whole sweep has ended after
// `completedBefore` sweeps; a sweep started over meanwhile (a key changed
// it) and armed again is triggered again; one stopped (the link lost, the
// trigger held) answers that it did not run to its end, and one given up
// (ABORt) that it was aborted. The loop is watched meanwhile, so other calls
// and the user are served while it waits. `hold` keeps the sweep until the
// answer.
inline constexpr int64_t kSweepWaitPollMs = 10;
void WaitForSweepEnd(MainLoop& loop, uint64_t completedBefore, std::unique_ptr<TSweepHold> hold, TReplyFn reply);
// Answers every waiting call with an error: the program is closing.
void AbandonSweepWaits();
size_t SweepWaitCount();

} // namespace zl
