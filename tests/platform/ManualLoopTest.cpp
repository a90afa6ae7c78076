/*
 * Drives an event loop whose time is a manual clock, so timers of seconds run without real waiting
 * and their order can be checked exactly. Callbacks write to a log or a counter while the test
 * pumps the loop.
 */
#include "platform/ManualLoop.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zl {
namespace {

struct LoopFixture : testing::Test {
    ManualClock clock;
    ManualLoop loop{clock};
    std::vector<std::string> log;
};

TEST_F(LoopFixture, TimersFireInDueOrderOnTheManualClock)
{
    loop.SingleShot(100, [&] { log.push_back("once@" + std::to_string(clock.SteadyMs())); });
    TimerId tick = loop.StartTimer(40, true, [&] { log.push_back("tick@" + std::to_string(clock.SteadyMs())); });
    // The repeating timer is due at 40, 80 and 120 and the single one at 100; the next tick, at
    // 160, lies beyond the 130 ms pumped.
    loop.PumpFor(130);
    EXPECT_EQ(log, (std::vector<std::string>{"tick@40", "tick@80", "once@100", "tick@120"}));
    EXPECT_EQ(clock.SteadyMs(), 130);
    loop.StopTimer(tick);
    log.clear();
    loop.PumpFor(1000);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(loop.ActiveTimers(), 0u);
}

TEST_F(LoopFixture, WorkForADeadObjectIsDropped)
{
    auto owner = std::make_unique<Lifetime>();
    loop.Post(owner->Token(), [&] { log.push_back("posted"); });
    loop.StartTimer(10, false, owner->Token(), [&] { log.push_back("timer"); });
    // Both callbacks are queued while the owner lives, so the token has to be checked when they
    // come due, not when they are queued.
    owner.reset();
    loop.PumpFor(50);
    EXPECT_TRUE(log.empty());

    Lifetime alive;
    loop.Post(alive.Token(), [&] { log.push_back("kept"); });
    loop.PumpOnce();
    EXPECT_EQ(log, std::vector<std::string>{"kept"});
}

TEST_F(LoopFixture, NestedPumpingRunsWorkInsideATask)
{
    loop.Post([&] {
        log.push_back("outer begins");
        loop.SingleShot(3000, [&] { log.push_back("timer in nested loop"); });
        loop.PumpFor(3000); // the program's "pump while 3 s pass"
        log.push_back("outer ends");
    });
    loop.Post([&] { log.push_back("second post"); });
    loop.PumpOnce();
    EXPECT_EQ(log, (std::vector<std::string>{"outer begins", "second post", "timer in nested loop", "outer ends"}));
    EXPECT_EQ(clock.SteadyMs(), 3000);
}

TEST_F(LoopFixture, WorkPostedFromAnotherThreadArrives)
{
    int received = 0;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            loop.Post([&] { ++received; });
    });
    // received is a plain int: the worker only posts, and the increments run in this thread's
    // pump.
    EXPECT_TRUE(loop.PumpUntil([&] { return received == 100; }));
    worker.join();
}

} // namespace
} // namespace zl
