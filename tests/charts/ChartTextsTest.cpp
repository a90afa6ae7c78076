/*
 * Checks how the charts turn values into text and how a marker hands out its readings. The
 * formatters run over tables of cases in English and Russian, so a prefix or rounding change shows
 * up as one failing row. ParamToString extends the caller's string, while ParamReduce replaces it
 * and returns the prefix, with its factor in an output argument. The marker and its attribute
 * store are walked by a first/next pair that shares a cursor, so the first call has to come before
 * the next ones.
 */
#include "charts/ChartTexts.h"
#include "charts/MarkerModel.h"

#include <gtest/gtest.h>

namespace zl {
namespace {

TEST(ChartTexts, ParamToStringPicksThePrefixAndLinesUpSigns)
{
    struct Case {
        std::string before;
        double value;
        unsigned precision;
        bool showpoint;
        TscLocale locale;
        std::string expected;
    };
    // Text already in the string is followed by two spaces before a positive number but one before
    // a minus, which keeps the digits aligned. Magnitudes as small as 1e-19 print as plain 0, and
    // 5e20 stays on E as 500. With one significant digit, 123.456 k has exponent 2, which is not
    // below the precision, hence 1e+02.
    const Case cases[] = {
        {"", 1.5e6, 4, false, sclEnglish, "1.5 MHz"},
        {"x", 1.5e6, 4, false, sclEnglish, "x  1.5 MHz"},
        {"x", -1.5e6, 4, false, sclEnglish, "x -1.5 MHz"},
        {"", 0, 4, false, sclEnglish, "0 Hz"},
        {"", 1e-19, 4, false, sclEnglish, "0 Hz"},
        {"", -1e-19, 4, false, sclEnglish, "0 Hz"},
        {"", 999, 4, false, sclEnglish, "999 Hz"},
        {"", 1000, 4, false, sclEnglish, "1 kHz"},
        {"", 0.5, 4, false, sclEnglish, "500 mHz"},
        {"", 5e20, 4, false, sclEnglish, "500 EHz"},
        {"", 2.5e-6, 3, false, sclEnglish, "2.5 µHz"},
        {"", 2.5e-6, 3, false, sclRussian, "2.5 мкГц"},
        {"", 1.5e6, 4, true, sclEnglish, "1.500 MHz"},
        {"", 1.5e6, 4, true, sclRussian, "1.500 МГц"},
        {"", 123456, 0, false, sclEnglish, "1e+02 kHz"}, // precision 0 counts as 1
        {"", 12.345678, 10, true, sclEnglish, "12.34567800 Hz"},
    };
    for (const Case& c : cases) {
        std::string out = c.before;
        ParamToString(out, c.value, c.precision, c.showpoint, c.locale == sclEnglish ? "Hz" : "Гц", c.locale);
        EXPECT_EQ(out, c.expected) << c.value;
    }
}

TEST(ChartTexts, GeneralFormatSwitchesToExponentsLikePrintf)
{
    EXPECT_EQ(FormatGeneral(1e-5, 4, false), "1e-05");
    EXPECT_EQ(FormatGeneral(0.0001, 4, false), "0.0001");
    // 12345 lies exactly halfway between two four-digit results, and the tie goes to the even
    // digit, 1.234.
    EXPECT_EQ(FormatGeneral(12345, 4, false), "1.234e+04");
    // Rounding comes before the choice of style: 9999.7 becomes 1.000e4 at four digits, so its
    // exponent reaches the precision and the trailing zeros are dropped.
    EXPECT_EQ(FormatGeneral(9999.7, 4, false), "1e+04");
    EXPECT_EQ(FormatGeneral(1, 3, true), "1.00");
    EXPECT_EQ(FormatGeneral(-0.5, 1, true), "-0.5");
}

TEST(ChartTexts, ParamReduceAndPrefixKeysInBothLanguages)
{
    struct Reduce {
        double value;
        unsigned precision;
        std::string digits, en, ru;
        double factor;
    };
    const Reduce reductions[] = {
        {1e6, 4, "1.000", "M", "М", 1e6},
        {12.5, 4, "12.50", "", "", 1},
        {0, 3, "0.00", "", "", 1},
        {-4.7e-9, 2, "-4.7", "n", "н", 1e-9},
    };
    for (const Reduce& r : reductions)
        for (TscLocale locale : {sclEnglish, sclRussian}) {
            // The old text must be gone afterwards, unlike with ParamToString.
            std::string out = "old";
            double factor = 0;
            EXPECT_EQ(ParamReduce(out, r.value, r.precision, factor, locale), locale == sclEnglish ? r.en : r.ru);
            EXPECT_EQ(out, r.digits);
            EXPECT_DOUBLE_EQ(factor, r.factor);
        }

    struct Key {
        char32_t key;
        const char* en;
        const char* ru;
        double factor;
    };
    const Key keys[] = {{U'u', "µ", "мк", 1e-6}, {U'm', "m", "м", 1e-3}, {U'M', "M", "М", 1e6},
                        {U'k', "k", "к", 1e3},  {U'E', "E", "Э", 1e18},  {U' ', "", "", 1},
                        {U'a', "a", "а", 1e-18}};
    for (const Key& k : keys)
        for (TscLocale locale : {sclEnglish, sclRussian}) {
            // No key has the factor 7, so a factor left unwritten would be noticed.
            double factor = 7;
            auto prefix = KeyToSubMultiple(k.key, factor, locale);
            ASSERT_TRUE(prefix.has_value());
            EXPECT_EQ(*prefix, locale == sclEnglish ? k.en : k.ru);
            EXPECT_DOUBLE_EQ(factor, k.factor);
        }
    // Case matters: k is a prefix key but K is not, and a refused key must leave the factor as it
    // was.
    for (char32_t key : {U'x', U'K', U'U', U'1', U'-'}) {
        double factor = 7;
        EXPECT_FALSE(KeyToSubMultiple(key, factor, sclEnglish).has_value());
        EXPECT_EQ(factor, 7);
    }
    EXPECT_EQ(ChartText(kTxtAddMarker, sclRussian), "Добавить маркер");
    // Numbers without a text, here 0 and 19, give an empty string.
    EXPECT_EQ(ChartText(0, sclEnglish), "");
    EXPECT_EQ(ChartText(19, sclEnglish), "");
}

TEST(MarkerModel, IterationAndUnitCut)
{
    TscMarker m;
    EXPECT_TRUE(m.Active());
    // Parameter 0 holds the frequency and is left out of the walk, which covers 1 to 3 and then
    // keeps returning null until it is restarted.
    EXPECT_EQ(m.GetFreqParam(), &m.Param(0));
    EXPECT_EQ(m.GetFirstParam(), &m.Param(1));
    EXPECT_EQ(m.GetNextParam(), &m.Param(2));
    EXPECT_EQ(m.GetNextParam(), &m.Param(3));
    EXPECT_EQ(m.GetNextParam(), nullptr);
    EXPECT_EQ(m.GetNextParam(), nullptr);
    EXPECT_EQ(m.GetFirstParam(), &m.Param(1));

    TscMode mode = 0;
    // The store follows this variable itself, so assigning mode later switches the precision in
    // use without a call to the store; mode has to outlive it.
    TscParamAttrsStore store(mode);
    EXPECT_EQ(store.GetFirstAttrs(), &store.Attrs(1));
    EXPECT_EQ(store.GetNextAttrs(), &store.Attrs(2));
    EXPECT_EQ(store.GetNextAttrs(), &store.Attrs(3));
    EXPECT_EQ(store.GetNextAttrs(), nullptr);
    // One precision per mode, 4 until set.
    store.Attrs(1).SetPrecision(7);
    mode = 3;
    EXPECT_EQ(store.Attrs(1).GetPrecision(), 4);
    store.Attrs(1).SetPrecision(2);
    mode = 0;
    EXPECT_EQ(store.Attrs(1).GetPrecision(), 7);

    struct Cut {
        const char* in;
        const char* out;
    };
    // The limit is seven characters, not bytes: eight Cyrillic letters lose just the last one, and
    // no two-byte letter is split. Null gives an empty unit.
    const Cut cuts[] = {{"Ohm", "Ohm"}, {"1234567", "1234567"}, {"12345678", "1234567"},
                        {"мкГцмкГц", "мкГцмкГ"}, {"µµµµµµµµ", "µµµµµµµ"}, {nullptr, ""}};
    for (const Cut& c : cuts) {
        TscMarkerParam p;
        p.SetUnit(c.in);
        EXPECT_STREQ(p.GetUnit(), c.out);
    }
}

} // namespace
} // namespace zl
