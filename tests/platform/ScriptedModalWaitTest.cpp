#include "platform/ScriptedModalWait.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace zl
