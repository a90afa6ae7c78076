/*
 * Converts between calendar fields and a day count, and writes such a count as text. Both
 * directions use the same epoch, and decoding works in whole milliseconds so that rounding can
 * carry into the seconds, the hour or the date.
 */
#include "calibration/DateTime.h"

#include "platform/ProgramClock.h"
#include "platform/Saturate.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace zl {

namespace {

using namespace std::chrono;

constexpr sys_days kEpoch = year{1899} / December / 30;
constexpr int64_t kMsPerDay = 86'400'000;

// Keeps the last two decimal digits, so 7 becomes "07"; v must not be negative.
std::string TwoDigits(int v) { return {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)}; }

} // namespace

TDateTime EncodeDateTime(const LocalTime& t)
{
    const sys_days day = year{t.year} / month{static_cast<unsigned>(t.month)} / t.day;
    const double ms = ((t.hour * 60.0 + t.minute) * 60.0 + t.second) * 1000.0 + t.millisecond;
    // For 1900-01-01 12:00 this is 2 days plus 43,200,000 / 86,400,000, which gives 2.5.
    return static_cast<double>((day - kEpoch).count()) + ms / kMsPerDay;
}

LocalTime DecodeDateTime(TDateTime value)
{
    // Years 1 to 9999, as the program's date texts know them.
    value = std::isfinite(value) ? std::clamp(value, -693593.0, 2958465.999) : 0.0;
    const int64_t totalMs = SaturateCast<int64_t>(std::floor(value * kMsPerDay + 0.5));
    int64_t days = totalMs / kMsPerDay;
    int64_t ms = totalMs % kMsPerDay;
    // Integer division truncates towards zero, so times before the epoch need a borrowed day:
    // -0.25 gives day 0 and -21,600,000 ms, which becomes day -1 at 18:00.
    if (ms < 0) {
        ms += kMsPerDay;
        --days;
    }
    const year_month_day ymd{kEpoch + std::chrono::days{SaturateCast<int>(days)}};
    LocalTime t;
    t.year = static_cast<int>(ymd.year());
    t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    t.hour = static_cast<int>(ms / 3'600'000);
    t.minute = static_cast<int>(ms / 60'000 % 60);
    t.second = static_cast<int>(ms / 1000 % 60);
    t.millisecond = static_cast<int>(ms % 1000);
    return t;
}

TDateTime NowDateTime() { return EncodeDateTime(ProgramClock().Now()); }

std::string DateTimeText(TDateTime value)
{
    const LocalTime t = DecodeDateTime(value);
    std::string text = std::to_string(t.year) + "-" + TwoDigits(t.month) + "-" + TwoDigits(t.day);
    // Milliseconds count here but are not printed, so half a second past midnight shows as
    // 00:00:00.
    if (t.hour != 0 || t.minute != 0 || t.second != 0 || t.millisecond != 0)
        text += " " + TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
    return text;
}

} // namespace zl
