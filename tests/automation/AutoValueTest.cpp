/*
 * Checks how a dynamically typed automation value is read as an integer, boolean, double, text or
 * number list, which mismatches throw, and how an error number becomes a bus error name. The tests
 * share no state: they pass values straight to free functions, without a server.
 */
#include "automation/AutoErrors.h"
#include "automation/AutoValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zl {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(AutoValue, IntegersSaturateAndRoundFromAnyNumber)
{
    struct Case {
        TAutoValue in;
        int32_t out;
    };
    // Out-of-range input clamps instead of wrapping: 5'000'000'000 gives 2147483647. Halves go
    // away from zero, so 2.5 gives 3 and -2.5 gives -3, where rounding to even would give 2 and
    // -2.
    const Case cases[] = {
        {int64_t{42}, 42},
        {int64_t{5'000'000'000}, 2147483647},
        {int64_t{-5'000'000'000}, -2147483647 - 1},
        {1e300, 2147483647},
        {-1e300, -2147483647 - 1},
        {2.5, 3},
        {-2.5, -3},
        {201.4, 201},
        {true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.out));
        EXPECT_EQ(ReadInt32(c.in), c.out);
    }
}

TEST(AutoValue, BooleansTakeAnyNonZeroNumberAsTrue)
{
    EXPECT_TRUE(ReadBool(int64_t{-1}));
    // Truncating to an integer first would turn 0.5 into false.
    EXPECT_TRUE(ReadBool(0.5));
    EXPECT_TRUE(ReadBool(true));
    EXPECT_FALSE(ReadBool(int64_t{0}));
    EXPECT_FALSE(ReadBool(0.0));
    EXPECT_DOUBLE_EQ(ReadDouble(int64_t{-7}), -7.0);
    EXPECT_DOUBLE_EQ(ReadDouble(false), 0.0);
}

TEST(AutoValue, ValuesOfAnotherKindAreArgumentErrors)
{
    // Text is not parsed, even when it spells a number.
    EXPECT_THROW(ReadInt32(std::string("12")), TArgumentError);
    EXPECT_THROW(ReadDouble(std::vector<double>{1.0}), TArgumentError);
    EXPECT_THROW(ReadBool(TAutoValue{}), TArgumentError);
    EXPECT_THROW(ReadText(3.0), TArgumentError);
    // ReadNumbers reports a mismatch with a null pointer instead of throwing, so its callers must
    // test the result.
    EXPECT_EQ(ReadNumbers(3.0), nullptr);
    EXPECT_EQ(ReadText(std::string("LIN")), "LIN");
}

TEST(AutoValue, NonFiniteDoublesAreRefusedWith222)
{
    for (TAutoValue value : {TAutoValue{kNaN}, TAutoValue{kInf}, TAutoValue{-kInf},
                             TAutoValue{std::vector<double>{1.0, kNaN}}}) {
        try {
            RefuseNonFinite(value);
            // Without this line a value that is let through would pass the test silently.
            ADD_FAILURE() << "accepted";
        } catch (const AbortError& e) {
            EXPECT_EQ(e.code(), 222);
            EXPECT_EQ(e.text(), "Data out of range");
        }
    }
    EXPECT_NO_THROW(RefuseNonFinite(1e308));
    EXPECT_NO_THROW(RefuseNonFinite(std::vector<double>{0.0, -1e-300}));
    // Text that merely spells nan is not a number and passes.
    EXPECT_NO_THROW(RefuseNonFinite(std::string("nan")));
}

TEST(AutoValue, ErrorNamesCarryTheNumber)
{
    EXPECT_EQ(BusErrorName(201), "org.zl2650.Error.SCPI201");
    EXPECT_EQ(BusErrorName(0), "org.zl2650.Error.SCPI0");
    // Negative numbers become 0, as a minus sign is not allowed in a D-Bus error name.
    EXPECT_EQ(BusErrorName(-5), "org.zl2650.Error.SCPI0");
}

} // namespace
} // namespace zl
