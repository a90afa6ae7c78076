#include "platform/ExceptionGuard.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace zl {
namespace {

// With nobody to show it to, a failure goes to standard error with every
// line of it under the program's name, so that none reads as another's.
TEST(ExceptionGuardTest, EveryLineOfAFailureOnStandardErrorCarriesTheProgramsName)
{
    const struct {
        std::string message;
        std::string written;
    } cases[] = {
        {"one", "zl2650: one\n"},
        {"first\nsecond\nthird", "zl2650: first\nzl2650: second\nzl2650: third\n"},
        {"", "zl2650: \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        testing::internal::CaptureStderr();
        RunGuarded([&] { throw std::runtime_error(c.message); });
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.written);
    }
    testing::internal::CaptureStderr();
    RunGuarded([] { throw AbortError(222, "Data out of range"); });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
} // namespace zl
