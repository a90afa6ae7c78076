/*
 * Checks which dates and times are accepted, and that the setter in use can be swapped for a
 * recording one. The system setter is asked only for impossible times, which it must refuse.
 */
#include "platform/LocalTimeSetter.h"

#include <gtest/gtest.h>

namespace zl {
namespace {

TEST(LocalTimeSetterTest, OnlyExistingDatesAndTimesAreValid)
{
    struct Case {
        LocalTime time;
        bool valid;
    };
    // 2000 is a leap year because 400 divides it; 1900 is none because 100 divides it and 400 does
    // not. Each false case has a single field out of range or a day its month lacks.
    const Case cases[] = {
        {{2024, 2, 29, 0, 0, 0, 0}, true},   {{2000, 2, 29, 0, 0, 0, 0}, true},
        {{1900, 2, 29, 0, 0, 0, 0}, false},  {{2023, 2, 29, 0, 0, 0, 0}, false},
        {{2024, 12, 31, 23, 59, 59, 999}, true}, {{2024, 11, 31, 0, 0, 0, 0}, false},
        {{2024, 1, 0, 0, 0, 0, 0}, false},   {{0, 1, 1, 0, 0, 0, 0}, false},
        {{2024, 1, 1, 24, 0, 0, 0}, false},  {{2024, 1, 1, 0, 0, 60, 0}, false},
        {{2024, 1, 1, 0, 0, 0, 1000}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidLocalTime(c.time), c.valid) << c.time.year << "-" << c.time.month << "-" << c.time.day;
}

TEST(LocalTimeSetterTest, TheSystemSetterRefusesAnImpossibleTimeBeforeTheClock)
{
    // Converted, 30 February would roll over into March; it must never reach the clock.
    EXPECT_FALSE(SystemLocalTimeSetter::Instance().SetLocalTime({2024, 2, 30, 12, 0, 0, 0}));
    EXPECT_FALSE(SystemLocalTimeSetter::Instance().SetLocalTime({2024, 6, 1, 25, 0, 0, 0}));
}

TEST(LocalTimeSetterTest, AnInstalledSetterStandsInForTheSystems)
{
    RecordingLocalTimeSetter fake;
    EXPECT_EQ(&LocalTimeSetter(), &SystemLocalTimeSetter::Instance());
    SetLocalTimeSetter(&fake);
    EXPECT_TRUE(LocalTimeSetter().SetLocalTime({2025, 1, 2, 3, 4, 5, 0}));
    // Null brings back the system setter. This must happen before fake, a local, goes out of
    // scope.
    SetLocalTimeSetter(nullptr);
    EXPECT_EQ(&LocalTimeSetter(), &SystemLocalTimeSetter::Instance());
    ASSERT_EQ(fake.times.size(), 1u);
    EXPECT_EQ(fake.times[0].day, 2);
}

} // namespace
} // namespace zl
