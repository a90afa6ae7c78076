#include "model/Numeric.h"
#include "model/SinCosDegrees.h"
#include "platform/Errors.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>
#include <numbers>

namespace zl {
namespace {

TEST(RoundToStepTest, StepsWithinTheValuesDecade)
{
    struct Case {
        double value;
        int steps;
        double minimum;
        double expected;
    };
    const Case cases[] = {
        {123.4, +1, 0.001, 130.0}, {100.0, -1, 0.001, 90.0}, {90.0, -1, 0.001, 89.0},
        {0.0004, +1, 0.001, 0.001}, {0.123456, 0, 0.001, 0.12}, {-2.5, -1, 0.01, -2.6},
        {0.3, +1, 0.00001, 0.31}, {1300.0, +1, 0.00001, 1400.0},
        // the minimum is larger than the decade step
        {0.05, +1, 0.01, 0.06}, {0.001, +1, 0.001, 0.002}, {0.0, +1, 0.01, 0.01}, {-0.004, -1, 0.01, -0.01},
    };
    for (const Case& c : cases) {
        double v = c.value;
        RoundToStep(v, c.steps, c.minimum);
        EXPECT_DOUBLE_EQ(v, c.expected) << c.value << " steps " << c.steps << " minimum " << c.minimum;
    }
}

TEST(RoundToStepEdgeTest, ZeroMinimumAndZeroValueStaysFinite)
{
    double v = 0.0;
    RoundToStep(v, 1, 0.0);
    EXPECT_TRUE(std::isfinite(v));
    v = 5.0;
    RoundToStep(v, 1, 0.0);
    EXPECT_DOUBLE_EQ(v, 5.1);
}

TEST(ParseFloatTest, TolerantOfBlanksAndCommas)
{
    EXPECT_DOUBLE_EQ(ParseFloat("  2,5 \t"), 2.5);
    EXPECT_DOUBLE_EQ(ParseFloat("1.5"), 1.5);
    EXPECT_DOUBLE_EQ(ParseFloat("-1e-3"), -0.001);
    EXPECT_THROW(ParseFloat("abc"), ConvertError);
    EXPECT_THROW(ParseFloat("1,000.5"), ConvertError);
    EXPECT_THROW(ParseFloat("nan"), ConvertError);
    EXPECT_THROW(ParseFloat("inf"), ConvertError);
    EXPECT_THROW(ParseFloat("0x10"), ConvertError);
    EXPECT_THROW(ParseFloat(""), ConvertError);
}

TEST(ParseFloatTest, IgnoresTheProcessLocale)
{
    ASSERT_TRUE(test::UseCommaLocale()) << "a locale with a decimal comma is needed (package locales)";
    EXPECT_DOUBLE_EQ(ParseFloat("1.25"), 1.25);
    EXPECT_DOUBLE_EQ(ParseFloat("1,25"), 1.25);
    test::UseClassicLocale();
}

TEST(ParseNumberListTest, SplitsAndStopsAtTheFirstWord)
{
    struct Case {
        std::string line;
        std::vector<double> numbers;
    };
    const Case cases[] = {
        {"1.0 2.5 -3 ! comment", {1.0, 2.5, -3.0}},
        {"1;2|3:4", {1, 2, 3, 4}},
        {"", {}},
        {"   \t  ", {}},
        {"word 1 2", {}},
        {"100\t0,5  7 ! 8", {100, 0.5, 7, 8}},
        {"1 2 three 4", {1, 2}},
        {"1 \"2 3\" 4", {1}},
        {"5 ! 6 7", {5, 6, 7}}, // a comment that begins with a number is read on
        // Control bytes around a number are dropped, a NUL as any other;
        // inside a token, or a token of their own, they are no number.
        {"1 2\x01 3", {1, 2, 3}},
        {"1 \x1f" "2 3\x0b", {1, 2, 3}},
        {"1 2\x01" "5 3", {1}},
        {"1 \x0b 2", {1}},
        {std::string("1 2\0 3", 6), {1, 2, 3}},
        {std::string("\0" "1 \0\x0b" "2\0", 7), {1, 2}},
        {std::string("1 2\0" "5 3", 6), {1}},
        {std::string("1 \0 2", 5), {1}},
    };
    std::vector<double> out{99};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ParseNumberList(c.line, out);
        EXPECT_EQ(out, c.numbers);
    }
}

// The list reader and the one-number conversion drop the same bytes at a
// number's edges, every control byte, and both refuse one inside it.
TEST(ParseNumberListTest, ControlBytesAroundANumberAreDroppedAsParseFloatDropsThem)
{
    for (int b = 0; b < 32; ++b) {
        SCOPED_TRACE(b);
        const std::string c(1, static_cast<char>(b));
        for (const std::string& token : {c + "2.5", "2.5" + c, c + c + "2.5" + c}) {
            std::vector<double> numbers;
            ParseNumberList(token, numbers);
            EXPECT_EQ(numbers, std::vector<double>{ParseFloat(token)});
        }
        if (c == "\t" || c == "\r" || c == "\n")
            continue; // these split the list
        const std::string inside = "2" + c + "5";
        std::vector<double> numbers;
        ParseNumberList(inside, numbers);
        EXPECT_TRUE(numbers.empty());
        EXPECT_THROW(ParseFloat(inside), ConvertError);
    }
}

TEST(ParseNumberListTest, EveryNumberReadsBitForBitAsTheFullConversionReadsIt)
{
    // Data files carry long lists of numbers in every written form; the
    // list reader must give exactly what the one-number conversion gives.
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-40, 40);
    std::uniform_int_distribution<int> precision(0, 17);
    std::vector<std::string> tokens = {"0", "-0", "+0.0", "00012.5000", ".5", "5.", "-.25E-3", "1e22", "1e23",
                                       "123456789012345", "1234567890123456", "0.000000000000000000000001234",
                                       "9007199254740993", "4.9e-324", "1.7976931348623157e308",
                                       // eight-digit runs on either side of the 2^53 bound
                                       "9007199254740992", "0.9007199254740992", "0.9007199254740993",
                                       "-1.23456789E-05", "12345678.87654321", "0.0000000012345678",
                                       "3.00000000E+05", "1.234567890123456789e-20"};
    char buf[64];
    for (int i = 0; i < 50000; ++i) {
        const double v = (i % 3 ? 1.0 : -1.0) * mantissa(random) * std::pow(10.0, exponent(random));
        const auto form = i % 2 ? std::chars_format::scientific : std::chars_format::fixed;
        const auto res = std::to_chars(buf, buf + sizeof buf, v, form, precision(random) % (form == std::chars_format::fixed ? 30 : 18));
        if (res.ec == std::errc())
            tokens.emplace_back(buf, res.ptr);
    }
    std::string line;
    for (const std::string& token : tokens)
        line += token + " ";
    std::vector<double> numbers;
    ParseNumberList(line, numbers);
    ASSERT_EQ(numbers.size(), tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
        const double expected = ParseFloat(tokens[i]);
        ASSERT_EQ(std::signbit(numbers[i]), std::signbit(expected)) << tokens[i];
        ASSERT_EQ(numbers[i], expected) << tokens[i];
    }
}

TEST(SinCosDegreesTest, EveryQuadrantAndBoundaryAgreesWithLongDouble)
{
    // Quarter-turn boundaries and their neighbours in every quadrant, both
    // signs, many turns, tiny angles, and a random spread.
    std::vector<double> angles = {0.0, 1e-300, -1e-300, 45.0, 44.999999999, 45.000000001, 89.99999999, 90.0,
                                  135.0, 180.0, -180.0, 225.0, 270.0, -90.0, 359.9999999, 360.0, 12345.678,
                                  -987654.321, 123456789.5};
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> spread(-720.0, 720.0);
    for (int i = 0; i < 20000; ++i)
        angles.push_back(spread(random));
    for (double degrees : angles) {
        double sine = 2.0, cosine = 2.0;
        SinCosDegrees(degrees, sine, cosine);
        // Whole turns come off exactly before the long double reference converts.
        const long double turn = std::fmod(static_cast<long double>(degrees), 360.0L);
        const long double x = turn * std::numbers::pi_v<long double> / 180.0L;
        ASSERT_NEAR(sine, static_cast<double>(std::sin(x)), 1e-15) << degrees;
        ASSERT_NEAR(cosine, static_cast<double>(std::cos(x)), 1e-15) << degrees;
    }
    double sine = 1.0, cosine = 0.0;
    SinCosDegrees(90.0, sine, cosine);
    EXPECT_EQ(cosine, 0.0);
    SinCosDegrees(-180.0, sine, cosine);
    EXPECT_EQ(sine, 0.0);
    EXPECT_EQ(cosine, -1.0);
    // Outside any file's range the library takes over; nothing but NaN comes of NaN.
    SinCosDegrees(1e300, sine, cosine);
    EXPECT_TRUE(std::isfinite(sine) && std::isfinite(cosine));
    SinCosDegrees(std::nan(""), sine, cosine);
    EXPECT_TRUE(std::isnan(sine) && std::isnan(cosine));
}

TEST(InterpolatePolarTest, MagnitudeAndShorterPhase)
{
    using namespace std::complex_literals;
    TComplex mid = InterpolatePolar(1.0, 1.0i, 0.5);
    EXPECT_NEAR(std::abs(mid), 1.0, 1e-15);
    EXPECT_NEAR(std::arg(mid), std::numbers::pi / 4, 1e-15);

    // A difference of exactly pi is not wrapped: the phase goes up to +90 degrees.
    TComplex half = InterpolatePolar(1.0, -1.0, 0.5);
    EXPECT_NEAR(std::arg(half), std::numbers::pi / 2, 1e-15);

    // Across the negative real axis the shorter way is taken.
    TComplex a = std::polar(1.0, std::numbers::pi * 0.9), b = std::polar(3.0, -std::numbers::pi * 0.9);
    TComplex across = InterpolatePolar(a, b, 0.5);
    EXPECT_NEAR(std::abs(across), 2.0, 1e-14);
    EXPECT_NEAR(std::fabs(std::arg(across)), std::numbers::pi, 1e-14);

    EXPECT_NEAR(std::abs(InterpolatePolar(0.0, 2.0, 0.5) - TComplex(1.0)), 0.0, 1e-15);
    // Beyond the samples it extrapolates.
    TComplex beyond = InterpolatePolar(1.0, 2.0, 2.0);
    EXPECT_NEAR(beyond.real(), 3.0, 1e-14);
    EXPECT_NEAR(beyond.imag(), 0.0, 1e-14);
}

TEST(ComplexHelpersTest, NearEqualityAndZero)
{
    EXPECT_TRUE(NearlyEqual(1000.0, 1000.0 + 1e-10));
    EXPECT_FALSE(NearlyEqual(1000.0, 1000.0 + 1e-8));
    EXPECT_FALSE(NearlyEqual(0.0, 1e-300));
    EXPECT_TRUE(NearlyEqual(0.0, 0.0));
    EXPECT_TRUE(IsZero(TComplex(1e-13, -1e-13)));
    EXPECT_FALSE(IsZero(TComplex(1e-13, 1e-11)));
    TComplex q = SmithDivide(TComplex(1e300, 1e300), TComplex(1e300, 1e300));
    EXPECT_NEAR(q.real(), 1.0, 1e-15);
    EXPECT_NEAR(q.imag(), 0.0, 1e-15);
}

} // namespace
} // namespace zl
