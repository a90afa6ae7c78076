#include "calibration/SweepHold.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zl {
namespace {

// One holder at a time; what waits for the sweep runs once it is free; a
// holder asked to give up is that holder alone, not the next one.
TEST(SweepHoldTest, OneHolderAtATimeAndGivingUpEndsWithIt)
{
    std::vector<std::string> events;
    TSweepHold::WhenFree([&] { events.push_back("free at once"); });
    EXPECT_FALSE(TSweepHold::GiveUp());
    {
        const TSweepHold standard(SweepHolder::StandardMeasurement);
        EXPECT_TRUE(TSweepHold::Held());
        try {
            const TSweepHold second(SweepHolder::PowerCalibration);
            ADD_FAILURE() << "two holders";
        } catch (const SweepInUse& e) {
            EXPECT_EQ(e.Holder(), SweepHolder::StandardMeasurement);
            EXPECT_STREQ(e.what(), "The sweep is in use by a standard measurement");
        }
        EXPECT_EQ(TSweepHold::Holder(), SweepHolder::StandardMeasurement);
        TSweepHold::WhenFree([&] {
            events.push_back("free after the standard");
            EXPECT_FALSE(TSweepHold::Held());
        });
        EXPECT_TRUE(TSweepHold::GiveUp());
        EXPECT_TRUE(TSweepHold::GivenUp());
        events.push_back("standard ends");
    }
    EXPECT_EQ(events, (std::vector<std::string>{"free at once", "standard ends", "free after the standard"}));
    const TSweepHold next(SweepHolder::LinearityCheck);
    EXPECT_FALSE(TSweepHold::GivenUp());
}

// A holder that ends by itself when asked to give up (the spur search) is
// told at once; the sweep is free once it lets
// go, and what waited for it runs.
TEST(SweepHoldTest, AHolderThatListensIsToldToGiveUpAtOnce)
{
    std::optional<TSweepHold> search(std::in_place, SweepHolder::SpurSearch);
    EXPECT_TRUE(TSweepHold::Held());
    int told = 0;
    search->OnGiveUp([&] {
        ++told;
        search.reset();
    });
    EXPECT_TRUE(TSweepHold::GiveUp());
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(TSweepHold::Held());
    bool freed = false;
    TSweepHold::WhenFree([&] { freed = true; });
    EXPECT_TRUE(freed);
    EXPECT_FALSE(TSweepHold::GiveUp());
    EXPECT_EQ(told, 1);
    EXPECT_EQ(SweepInUseText(SweepHolder::SpurSearch, true), "The sweep is in use by the spur search");
}

} // namespace
} // namespace zl
