#pragma once

#include "model/ModeFlags.h"
#include "platform/Clock.h"
#include "tests/support/ScopedProgramClock.h"

namespace zl::test {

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
