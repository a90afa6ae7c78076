#pragma once

#include "automation/AutoReply.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zl {

class MainLoop;
class TSweepHold;

// Calls that wait for the scanner's sweep to leave the running state. Each
// is answered (empty) once the sweep is idle or armed again, or the scanner
// is gone; the loop is watched meanwhile, so other calls and the user are
// served while it waits. `hold` keeps the sweep until the answer.
inline constexpr int64_t kSweepWaitPollMs = 10;
void WaitForSweepEnd(MainLoop& loop, std::unique_ptr<TSweepHold> hold, TReplyFn reply);
// Answers every waiting call with an error: the program is closing.
void AbandonSweepWaits();
size_t SweepWaitCount();

} // namespace zl
