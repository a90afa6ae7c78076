#include "platform/ScriptedModalWait.h"

#include <gtest/gtest.h>

#include <optional>

namespace zl {
namespace {

TEST(ScriptedModalWaitTest, EndsWithTheResultGivenInsideTheLoop)
{
    ManualClock clock;
    ManualLoop loop(clock);
    ScriptedModalWait wait(loop);
    loop.SingleShot(500, [&] { wait.End(ModalResult::Ok); });
    EXPECT_EQ(wait.Execute("Measuring"), ModalResult::Ok);
    EXPECT_FALSE(wait.Running());
    EXPECT_GE(clock.SteadyMs(), 500);
    EXPECT_EQ(wait.captions, std::vector<std::string>{"Measuring"});
}

TEST(ScriptedModalWaitTest, ScriptedEscapeCancels)
{
    ManualClock clock;
    ManualLoop loop(clock);
    ScriptedModalWait wait(loop);
    loop.SingleShot(5000, [&] { wait.End(ModalResult::Ok); });
    wait.cancelAfterMs = 100;
    EXPECT_EQ(wait.Execute("x"), ModalResult::Cancel);
    EXPECT_LT(clock.SteadyMs(), 5000);
    wait.End(ModalResult::Ok); // after the window closed: no effect
    EXPECT_FALSE(wait.Running());
}

// The hook acts inside the wait before any loop time passes, and only in
// the next one.
TEST(ScriptedModalWaitTest, TheHookRunsOnceAsTheNextWaitBegins)
{
    ManualClock clock;
    ManualLoop loop(clock);
    ScriptedModalWait wait(loop);
    int runs = 0;
    wait.onNextExecute = [&] {
        ++runs;
        EXPECT_TRUE(wait.Running());
        wait.End(ModalResult::Ok);
    };
    EXPECT_EQ(wait.Execute("first"), ModalResult::Ok);
    EXPECT_EQ(clock.SteadyMs(), 0);
    wait.cancelAfterMs = 100;
    EXPECT_EQ(wait.Execute("second"), ModalResult::Cancel);
    EXPECT_EQ(runs, 1);
}

// As the real window: a wait inside the running one is refused at once and
// the running one goes on to its own end.
TEST(ScriptedModalWaitTest, AWaitInsideTheRunningOneIsRefused)
{
    ManualClock clock;
    ManualLoop loop(clock);
    ScriptedModalWait wait(loop);
    std::optional<ModalResult> inner;
    loop.SingleShot(100, [&] { inner = wait.Execute("inner"); });
    loop.SingleShot(300, [&] { wait.End(ModalResult::Ok); });
    EXPECT_EQ(wait.Execute("outer"), ModalResult::Ok);
    EXPECT_EQ(inner, ModalResult::Abort);
    EXPECT_EQ(wait.recursions, 1);
    EXPECT_EQ(wait.captions, std::vector<std::string>{"outer"});
}

} // namespace
} // namespace zl
