#pragma once

#include "platform/Clock.h"

#include <cstdint>

namespace zl {

// The clock that elapsed times of the model are measured with (sweep times,
// adjustment periods). The system clock unless a test installs its own.
const IClock& ProgramClock();
// Null restores the system clock. The clock must outlive its use.
void SetProgramClock(const IClock* clock);

// The program clock as the 32-bit millisecond count of the multimedia timer:
// it wraps, so elapsed times are differences taken in uint32_t.
inline uint32_t TimeGetTime() { return static_cast<uint32_t>(ProgramClock().SteadyMs()); }

} // namespace zl
