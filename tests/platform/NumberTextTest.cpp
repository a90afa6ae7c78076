/*
 * Pins the exact text that numbers are written as and the texts that are accepted as numbers.
 * Tables of cases cover the formats and the strict and lenient parsers, and one test works under a
 * locale with a decimal comma, because the result must not depend on the process locale.
 */
#include "platform/NumberText.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace zl {
namespace {

TEST(FormatFloatGeneralTest, WritesFifteenSignificantDigits)
{
    struct Case {
        double value;
        const char* text;
    };
    // 0.1 + 0.2 is 0.30000000000000004 and becomes 0.3 at 15 digits. 1e15 would need 16 digits, so
    // it gets an exponent, while 999999999999999 just fits. On the small side 1e-5 is still
    // written plainly and 1e-6 is not.
    const Case cases[] = {
        {0.0, "0"}, {1.5, "1.5"}, {-12.25, "-12.25"}, {1300.0, "1300"}, {0.3, "0.3"}, {0.1 + 0.2, "0.3"},
        {1e-5, "0.00001"}, {1e-6, "1E-6"}, {-2.5e-7, "-2.5E-7"}, {1e15, "1E15"},
        {999999999999999.0, "999999999999999"}, {123456789.123456789, "123456789.123457"}, {1e-300, "1E-300"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloatGeneral(c.value, 15), c.text);
}

TEST(TryParseFloatTest, AcceptsDecimalNumbersOnly)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // The two ends of the range differ: 1e-400 is too small for a double and reads as 0, but 1e999
    // is too large and is refused.
    const Case cases[] = {
        {"1.5", 1.5},      {"-2", -2.0},        {"+3.25", 3.25},      {".5", 0.5},       {"7.", 7.0},
        {"1e3", 1000.0},   {"-2.5E-3", -0.0025}, {"1E+2", 100.0},     {"1e-400", 0.0},   {"", std::nullopt},
        {" 1", std::nullopt}, {"1 ", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt},
        {"-Infinity", std::nullopt}, {"0x1p3", std::nullopt}, {"1e", std::nullopt}, {"1,5", std::nullopt},
        {"1.2.3", std::nullopt}, {"1e999", std::nullopt}, {"-", std::nullopt}, {".", std::nullopt},
        {"+-1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TryParseFloat(c.text), c.value);
    }
}

TEST(TryParseLeadingFloatTest, ReadsTheNumberADeviceAnswerStartsWith)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // An exponent counts only when digits follow it: 12.5e gives 12.5 and 1e+x gives 1. Leading
    // blanks are skipped, and a number too large is refused here too.
    const Case cases[] = {
        {"-12.5\n", -12.5},         {"  +3.25E+00 dBm\r\n", 3.25}, {"\t7", 7.0},          {"12.5e", 12.5},
        {"1e+x", 1.0},              {"5,5", 5.0},                  {"OVERRANGE", std::nullopt}, {"", std::nullopt},
        {"nan", std::nullopt},      {"-inf", std::nullopt},        {"1e999", std::nullopt}, {". 5", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TryParseLeadingFloat(c.text), c.value);
    }
}

TEST(FormatScientificTest, MatchesPrintfInTheClassicLocale)
{
    // 9.9999999e99 rounds up to 1.000000e+100, which needs a third exponent digit, and 5e-324 is
    // the smallest positive double.
    const double values[] = {1e9, 0.0, -2.5e-7, 123456789.0, 1.8e10, 9.9999999e99, 5e-324};
    for (double v : values) {
        SCOPED_TRACE(v);
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.6e", v);
        EXPECT_EQ(FormatScientific(v, 6), expected);
    }
    EXPECT_EQ(FormatScientific(1e9), "1.000000e+09");
}

TEST(TryParseIntTest, WholeTextOnly)
{
    EXPECT_EQ(TryParseInt32("42"), 42);
    EXPECT_EQ(TryParseInt32("+7"), 7);
    EXPECT_EQ(TryParseInt32("-2147483648"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(TryParseInt32("2147483648"), std::nullopt);
    EXPECT_EQ(TryParseInt32("12abc"), std::nullopt);
    EXPECT_EQ(TryParseInt32("+-1"), std::nullopt);
    EXPECT_EQ(TryParseInt32(""), std::nullopt);
}

TEST(NumberTextLocaleTest, CommaLocaleCannotLeakIn)
{
    // setlocale acts on the whole process, so the classic locale is put back at the end; otherwise
    // snprintf in a later test would write commas.
    ASSERT_TRUE(test::UseCommaLocale()) << "a locale with a decimal comma is needed (package locales)";
    EXPECT_EQ(FormatFloatGeneral(1.5), "1.5");
    EXPECT_EQ(FormatFixed(-2.25, 3), "-2.250");
    EXPECT_EQ(TryParseFloat("2.5"), 2.5);
    EXPECT_EQ(TryParseFloat("2,5"), std::nullopt);
    EXPECT_EQ(FormatFloatShortest(0.1), "0.1");
    test::UseClassicLocale();
}

TEST(FormatFixedTest, RoundsLikePrintf)
{
    EXPECT_EQ(FormatFixed(1.23456, 2), "1.23");
    EXPECT_EQ(FormatFixed(-0.5, 0), "-0");
    EXPECT_EQ(FormatFixed(1e20, 1), "100000000000000000000.0");
    EXPECT_EQ(FormatFixed(2.0 / 3.0, 9), "0.666666667");
}

TEST(FormatFloatDecimalsTest, KeepsBetweenMinimumAndMaximumDecimals)
{
    struct Case {
        double value;
        int minDecimals;
        int maxDecimals;
        const char* text;
    };
    // The results are those of rounding to the maximum and then dropping trailing zeros down to
    // the minimum: 1.00000049 becomes 1.000000 and then 1. A value that rounds to zero loses its
    // sign, unlike in FormatFixed, which gives -0 for -0.5.
    const Case cases[] = {
        {120.0, 0, 6, "120"},       {0.1 * 3, 0, 6, "0.3"},     {1234.5678901, 0, 6, "1234.56789"},
        {10.0, 1, 4, "10.0"},       {0.25, 1, 4, "0.25"},       {-20.0, 1, 4, "-20.0"},
        {0.123456, 1, 3, "0.123"},  {-0.0004, 1, 3, "0.0"},     {-0.0, 0, 6, "0"},
        {1.00000049, 0, 6, "1"},    {12345678.0, 0, 6, "12345678"}, {-7.5, 0, 0, "-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatFloatDecimals(c.value, c.minDecimals, c.maxDecimals), c.text);
    }
}

} // namespace
} // namespace zl
