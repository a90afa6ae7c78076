/*
 * Pins down an event whose signal is a single flag: one successful wait uses it up, on whichever
 * thread that wait runs.
 */
#include "platform/AutoResetEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace zl {
namespace {

TEST(AutoResetEventTest, OneSetReleasesOneWaitThenResets)
{
    AutoResetEvent event;
    event.Set();
    event.Set(); // not counted twice
    EXPECT_TRUE(event.WaitFor(0));
    EXPECT_FALSE(event.WaitFor(1));
}

TEST(AutoResetEventTest, WakesWaiterOnAnotherThread)
{
    AutoResetEvent event;
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        event.Wait();
        woke = true;
    });
    // Set may come before the waiter reaches Wait; the signal stays pending, so join returns
    // either way.
    event.Set();
    waiter.join();
    EXPECT_TRUE(woke);
}

} // namespace
} // namespace zl
