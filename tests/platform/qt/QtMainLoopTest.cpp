/*
 * Runs the Qt event loop against real time and checks posted work, timers, nested pumping,
 * exceptions and dropped callbacks. Each test makes its own loop and pumps it from the test's
 * thread; callbacks report through locals captured by reference.
 */
#include "platform/Errors.h"
#include "platform/ExceptionGuard.h"
#include "platform/qt/QtMainLoop.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace zl {
namespace {

struct QtMainLoopTest : testing::Test {
    void SetUp() override { test::EnsureQApplication(); }
    // The reporter installed by a test captures that test's locals, so it must not outlast the
    // test.
    void TearDown() override { SetExceptionReporter({}); }
};

TEST_F(QtMainLoopTest, WorkFromAnotherThreadRunsOnTheMainThread)
{
    QtMainLoop loop;
    std::atomic<int> count{0};
    std::thread::id ranOn;
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i)
            loop.Post([&] {
                ranOn = std::this_thread::get_id();
                ++count;
            });
    });
    worker.join();
    QElapsedTimer t;
    t.start();
    // The worker has been joined, so all 50 calls are already posted; the 5 s limit keeps a lost
    // one from hanging the test.
    while (count < 50 && t.elapsed() < 5000)
        loop.PumpOnce();
    EXPECT_EQ(count, 50);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(QtMainLoopTest, PostedWorkKeepsItsOrderAlsoInsideANestedLoop)
{
    QtMainLoop loop;
    std::vector<std::string> order;
    loop.Post([&] {
        order.push_back("outer");
        loop.PumpFor(30); // the work queued behind it runs here
        order.push_back("outer done");
    });
    loop.Post([&] { order.push_back("second"); });
    loop.Post([&] { order.push_back("third"); });
    loop.PumpFor(60);
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "second", "third", "outer done"}));
}

TEST_F(QtMainLoopTest, TimersAndNestedPumping)
{
    QtMainLoop loop;
    int single = 0, repeated = 0;
    loop.SingleShot(10, [&] { ++single; });
    TimerId id = loop.StartTimer(5, true, [&] { ++repeated; });
    loop.PumpFor(100);
    loop.StopTimer(id);
    int after = repeated;
    loop.PumpFor(30);
    EXPECT_EQ(single, 1);
    // Real timers may come late, so out of some 20 possible ticks in 100 ms only 3 are demanded.
    EXPECT_GE(after, 3);
    EXPECT_EQ(repeated, after);
}

TEST_F(QtMainLoopTest, ExceptionsNeverLeaveTheLoop)
{
    QtMainLoop loop;
    std::vector<std::string> reported;
    SetExceptionReporter([&](const std::string& m) { reported.push_back(m); });
    loop.Post([] { throw AbortError(222, "Data out of range"); });
    loop.Post([] { throw std::runtime_error("disk full"); });
    loop.SingleShot(1, [] { throw 42; });
    loop.PumpFor(50);
    // AbortError ends its work silently, the runtime_error is reported by its message, and the
    // thrown int, which has none, as an empty string.
    EXPECT_EQ(reported, (std::vector<std::string>{"disk full", ""}));
}

TEST_F(QtMainLoopTest, GuardedWorkForADeadObjectIsDropped)
{
    QtMainLoop loop;
    int ran = 0;
    {
        Lifetime owner;
        loop.Post(owner.Token(), [&] { ++ran; });
    }
    loop.PumpFor(20);
    EXPECT_EQ(ran, 0);
}

} // namespace
} // namespace zl
