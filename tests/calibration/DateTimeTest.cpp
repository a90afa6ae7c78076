/*
 * Checks the conversion between calendar time, a day count with the time as fraction, and text,
 * and that the current time comes from the program clock.
 */
#include "calibration/DateTime.h"

#include "platform/ProgramClock.h"

#include <gtest/gtest.h>

namespace zl {
namespace {

TEST(DateTimeTest, DaysSinceTheEndOf1899WithTheTimeAsFraction)
{
    // Six hours are a quarter of a day, so 18:00 on the day before the zero date gives -0.25.
    // Midnight is written without a time.
    struct Case {
        LocalTime time;
        double value;
        const char* text;
    } cases[] = {
        {{1899, 12, 30, 0, 0, 0, 0}, 0.0, "1899-12-30"},
        {{1900, 1, 1, 6, 0, 0, 0}, 2.25, "1900-01-01 06:00:00"},
        {{2024, 5, 1, 12, 0, 0, 0}, 45413.5, "2024-05-01 12:00:00"},
        {{1899, 12, 29, 18, 0, 0, 0}, -0.25, "1899-12-29 18:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(EncodeDateTime(c.time), c.value);
        EXPECT_EQ(DateTimeText(c.value), c.text);
    }
    const LocalTime t = DecodeDateTime(EncodeDateTime({2031, 2, 28, 23, 59, 58, 999}));
    EXPECT_EQ(t.year, 2031);
    EXPECT_EQ(t.day, 28);
    EXPECT_EQ(t.second, 58);
    EXPECT_EQ(t.millisecond, 999);
    // 19 characters are a date with its time, even for a value far beyond the calendar.
    EXPECT_EQ(DateTimeText(1e300).size(), 19u);
}

TEST(DateTimeTest, NowIsTheProgramClocksWallTime)
{
    ManualClock clock;
    clock.SetWall({2025, 3, 4, 5, 6, 7, 0});
    SetProgramClock(&clock);
    EXPECT_EQ(DateTimeText(NowDateTime()), "2025-03-04 05:06:07");
    SetProgramClock(nullptr);
}

} // namespace
} // namespace zl
