#pragma once

#include "platform/ProgramClock.h"

namespace zl::test {

// Makes `clock` the program clock while it lives (the system clock after).
class ScopedProgramClock {
public:
    explicit ScopedProgramClock(const IClock& clock) { SetProgramClock(&clock); }
    ~ScopedProgramClock() { SetProgramClock(nullptr); }
    ScopedProgramClock(const ScopedProgramClock&) = delete;
    ScopedProgramClock& operator=(const ScopedProgramClock&) = delete;
};

} // namespace zl::test
