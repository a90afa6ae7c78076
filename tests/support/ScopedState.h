#pragma once

#include "model/ModeFlags.h"
#include "platform/Clock.h"
#include "platform/ProgramClock.h"

namespace zl::test {

// Installs a clock as the program clock for the lifetime of the object.
class ScopedProgramClock {
public:
    explicit ScopedProgramClock(const IClock& clock) { SetProgramClock(&clock); }
    ~ScopedProgramClock() { SetProgramClock(nullptr); }
    ScopedProgramClock(const ScopedProgramClock&) = delete;
    ScopedProgramClock& operator=(const ScopedProgramClock&) = delete;
};

// Switches the demo or service start-up switch on for the lifetime of the object.
class ScopedModeFlag {
public:
    enum Flag { Demo, Service };
    explicit ScopedModeFlag(Flag flag) : old_(GetModeFlags())
    {
        ModeFlags flags = old_;
        (flag == Demo ? flags.demo : flags.service) = true;
        SetModeFlags(flags);
    }
    ~ScopedModeFlag() { SetModeFlags(old_); }
    ScopedModeFlag(const ScopedModeFlag&) = delete;
    ScopedModeFlag& operator=(const ScopedModeFlag&) = delete;

private:
    ModeFlags old_;
};

} // namespace zl::test
