/*
 * Checks a calendar date and time, turns it into seconds since the epoch and sets the real-time
 * clock with it, through a setter that can be swapped by an atomic pointer.
 */
#include "platform/LocalTimeSetter.h"

#include <atomic>
#include <ctime>

namespace zl {

namespace {
std::atomic<ILocalTimeSetter*> g_setter{nullptr};

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // `month` must be 1..12, as it indexes the table; February 2000 has 29 days, February 1900 has
    // 28.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}
} // namespace

bool IsValidLocalTime(const LocalTime& t)
{
    if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12)
        return false;
    // The month is known to be good here, so DaysInMonth stays inside its table.
    return t.day >= 1 && t.day <= DaysInMonth(t.year, t.month) && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 &&
           t.minute <= 59 && t.second >= 0 && t.second <= 59 && t.millisecond >= 0 && t.millisecond <= 999;
}

bool SystemLocalTimeSetter::SetLocalTime(const LocalTime& time)
{
    // mktime would roll an impossible date over into the next month.
    if (!IsValidLocalTime(time))
        return false;
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0.
    tm.tm_year = time.year - 1900;
    tm.tm_mon = time.month - 1;
    tm.tm_mday = time.day;
    tm.tm_hour = time.hour;
    tm.tm_min = time.minute;
    tm.tm_sec = time.second;
    // Negative lets mktime work out from the time zone whether summer time applies.
    tm.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&tm);
    if (seconds == static_cast<std::time_t>(-1))
        return false;
    const timespec ts{seconds, static_cast<long>(time.millisecond) * 1'000'000L};
    return ::clock_settime(CLOCK_REALTIME, &ts) == 0;
}

SystemLocalTimeSetter& SystemLocalTimeSetter::Instance()
{
    static SystemLocalTimeSetter setter;
    return setter;
}

ILocalTimeSetter& LocalTimeSetter()
{
    ILocalTimeSetter* setter = g_setter.load();
    return setter ? *setter : SystemLocalTimeSetter::Instance();
}

void SetLocalTimeSetter(ILocalTimeSetter* setter) { g_setter.store(setter); }

} // namespace zl
