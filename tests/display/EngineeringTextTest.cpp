/*
 * Tables of values and texts check engineering notation in both directions: a number becomes text
 * with a prefix letter, and typed text becomes a number again. The formatters take the alphabet as
 * an argument or, without one, from the module that the global LangModule points to, so the
 * separator test swaps that pointer and puts it back at its end. The decoder takes Latin and
 * Cyrillic letters alike, and its flag turns the marks *, + and / from small multipliers into
 * large ones. A round trip then joins the formatter and the decoder.
 */
#include "display/EngineeringText.h"
#include "display/LangModule.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zl {
namespace {

// The rows sit close to the borders: 0.1 keeps its plain number while 0.099 becomes 99m, and 1e-17
// still shows as 10a while 1e-19 is a bare 0.
TEST(EngineeringTextTest, StrMult13InBothAlphabets)
{
    struct Case {
        double value;
        const char* latin;
        const char* cyrillic;
    };
    // The Latin and Cyrillic M and T look the same on screen but are different characters, so the
    // two columns can't be copied from one another.
    const Case cases[] = {
        {300000, "300k", "300k"}, // kilo is the Latin k in both
        {1.3e9, "1.3G", "1.3Г"},
        {2e6, "2M", "2М"},
        {5e12, "5T", "5Т"},
        {0.5, "0.5", "0.5"},      // 0.1 .. 1 keeps its plain number
        {0.1, "0.1", "0.1"},
        {0.099, "99m", "99m"},
        {0.05, "50m", "50m"},
        {1e-6, "1~", "1~"},
        {2.5e-8, "25n", "25н"},
        {5e-12, "5p", "5п"},
        {1e-15, "1f", "1ф"},
        {1e-17, "10a", "10а"},
        {1e-19, "0", "0"},        // below 1e-18
        {-1e-20, "0", "0"},       // the sign goes with it
        {0, "0", "0"},
        {-1500, "-1.5k", "-1.5k"},
        {500, "500", "500"},
        {1, "1", "1"},
        {999.9999999999999, "1000", "1000"}, // rounded after the exponent was chosen
        {1234567.891, "1.234567891M", "1.234567891М"},
        {12345678901234.0, "12.34567890123T", "12.34567890123Т"}, // 13 digits
        {3e18, "3E", "3Э"},
        {2e15, "2P", "2П"},
        {1e22, "1E22", "1E22"}, // past exa: general notation, no letter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latin);
        EXPECT_EQ(StrMult13(c.value, true), c.latin);
        EXPECT_EQ(StrMult13(c.value, false), c.cyrillic);
    }
}

TEST(EngineeringTextTest, FamilyPrecisionsAndSeparators)
{
    TLangModule english;
    // The modules live on this test's stack, so the old pointer has to be back before they go. The
    // checks below are EXPECTs, which don't leave the test early and skip that step.
    TLangModule* saved = LangModule;
    LangModule = &english;
    EXPECT_EQ(StrMult(1234.56789012345), "1.2345678901k"); // 11 digits
    EXPECT_EQ(StrMult13(1234.56789012345), "1.234567890123k");
    // The separator stays when there is no prefix letter: 500 gives "500_" here and "500 " from
    // the form with two underscores.
    EXPECT_EQ(Str_Mult(300000), "300_k");
    EXPECT_EQ(Str_Mult(500), "500_");
    EXPECT_EQ(Str__Mult(300000), "300 k");
    EXPECT_EQ(Str__Mult(500), "500 ");

    // The letters follow the interface language.
    TLangModule russian;
    russian.UseEnglish = false;
    LangModule = &russian;
    EXPECT_EQ(StrMult13(1.3e9), "1.3Г");
    EXPECT_EQ(Str__Mult(2e6), "2 М");
    LangModule = saved;
}

TEST(EngineeringTextTest, DecodesTypedTexts)
{
    struct Case {
        const char* text;
        bool bigValue;
        std::optional<double> value;
    };
    // The same mark reads two ways: "25/" is 25 x 1e-3 = 0.025 normally and 25 x 1e3 = 25000 with
    // bigValue set.
    const Case cases[] = {
        {"25m", false, 0.025},
        {"25/", false, 0.025},
        {"25/", true, 25000},
        {"3*", true, 3e6},
        {"3*", false, 3e-6},
        {"2+", true, 2e9},
        {"1e3", false, 1000},
        {" 12,5 ", false, 12.5},
        {"12.5k  ", false, 12500}, // trailing blanks go before the letter is looked at
        {"5M", false, 5e6},
        {"5m", false, 0.005},
        {"1.3Г", false, 1.3e9},
        {"300к", false, 3e5},
        {"7µ", false, 7e-6},
        {"7u", false, 7e-6},
        {"7~", false, 7e-6},
        {"-4.5n", false, -4.5e-9},
        {"k", false, std::nullopt}, // a bare prefix is no number
        {"", false, std::nullopt},
        {"-", false, std::nullopt},
        {"10a", false, std::nullopt}, // atto, peta and exa have no letter here
        {"2P", false, std::nullopt},
        {"1.5E", false, std::nullopt},
        {"2П", false, std::nullopt},
        {"3Э", false, std::nullopt},
        {"1e308k", false, std::nullopt}, // overflows
        {"inf", false, std::nullopt},
        {"nan", false, std::nullopt},
        {"1x", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" big " << c.bigValue);
        const std::optional<double> value = DecodeNumberText(c.text, c.bigValue);
        // Stops the test on a mismatch, because reading an empty optional below would be
        // undefined.
        ASSERT_EQ(value.has_value(), c.value.has_value());
        if (value) {
            EXPECT_DOUBLE_EQ(*value, *c.value);
        }
    }
}

TEST(EngineeringTextTest, ShownValuesReadBack)
{
    // The values stay between femto (7e-13 shows as 700f) and tera, since the decoder refuses the
    // atto, peta and exa letters that the formatter can write.
    for (double value : {300000.0, 1.3e9, -0.05, 2.5e-8, 12345678901.5, 0.5, 7e-13, 5e12}) {
        for (bool latin : {true, false}) {
            SCOPED_TRACE(testing::Message() << value << (latin ? " latin" : " cyrillic"));
            const std::string text = StrMult13(value, latin);
            const std::optional<double> back = DecodeNumberText(text, false);
            ASSERT_TRUE(back.has_value());
            // Rounding to 13 digits shifts a value by at most 5e-13 of its size, which the
            // relative bound of 1e-12 covers. Without fabs the bound for -0.05 would be negative.
            EXPECT_NEAR(*back, value, std::fabs(value) * 1e-12);
        }
    }
}

// A character that is no prefix gives a multiplier of 1, not an error. Case counts for some
// letters: M is 1e6 but m is 1e-3, and p is 1e-12 while P is no prefix.
TEST(EngineeringTextTest, PrefixCharacters)
{
    struct Case {
        char32_t ch;
        double normal;
        double big;
    };
    const Case cases[] = {
        {U'f', 1e-15, 1e-15}, {U'Ф', 1e-15, 1e-15}, {U'p', 1e-12, 1e-12}, {U'п', 1e-12, 1e-12},
        {U'N', 1e-9, 1e-9},   {U'н', 1e-9, 1e-9},   {U'U', 1e-6, 1e-6},   {U'µ', 1e-6, 1e-6},
        {U'm', 1e-3, 1e-3},   {U'м', 1e-3, 1e-3},   {U'K', 1e3, 1e3},     {U'к', 1e3, 1e3},
        {U'M', 1e6, 1e6},     {U'М', 1e6, 1e6},     {U'g', 1e9, 1e9},     {U'Г', 1e9, 1e9},
        {U't', 1e12, 1e12},   {U'Т', 1e12, 1e12},   {U'*', 1e-6, 1e6},    {U'+', 1e-9, 1e9},
        {U'/', 1e-3, 1e3},    {U'P', 1, 1},         {U'П', 1, 1},         {U'a', 1, 1},
        {U'E', 1, 1},         {U'5', 1, 1},         {U'-', 1, 1},
    };
    for (const Case& c : cases) {
        // The code as a number tells the Latin M (77) from the Cyrillic one (1052).
        SCOPED_TRACE(static_cast<uint32_t>(c.ch));
        EXPECT_EQ(PrefixMultiplier(c.ch, false), c.normal);
        EXPECT_EQ(PrefixMultiplier(c.ch, true), c.big);
    }
}

} // namespace
} // namespace zl
