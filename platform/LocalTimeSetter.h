#pragma once

#include "platform/Clock.h"

#include <vector>

namespace zl {

// Sets the computer's local time, the clock of every program on it.
class ILocalTimeSetter {
public:
    virtual ~ILocalTimeSetter() = default;
    // False when the system refuses (no right to set it, a time it cannot
    // hold); nothing changes then.
    virtual bool SetLocalTime(const LocalTime& time) = 0;
};

// clock_settime on the real-time clock.
class SystemLocalTimeSetter final : public ILocalTimeSetter {
public:
    bool SetLocalTime(const LocalTime& time) override;
    static SystemLocalTimeSetter& Instance();
};

// Keeps every time it is given and answers `accept`; changes no clock.
class RecordingLocalTimeSetter final : public ILocalTimeSetter {
public:
    bool SetLocalTime(const LocalTime& time) override
    {
        times.push_back(time);
        return accept;
    }
    std::vector<LocalTime> times;
    bool accept = true;
};

// The setter the program uses: the system's unless a test installs its own.
ILocalTimeSetter& LocalTimeSetter();
// Null restores the system's. The setter must outlive its use.
void SetLocalTimeSetter(ILocalTimeSetter* setter);

// True for a date and time that exist: years 1..9999, the day within its
// month (leap years counted), 0..23 h, 0..59 min and s, 0..999 ms.
bool IsValidLocalTime(const LocalTime& time);

} // namespace zl
