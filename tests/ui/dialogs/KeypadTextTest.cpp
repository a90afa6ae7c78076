/*
 * Drives the keypad's text model without a dialog: key presses go in as method calls, and the
 * text, selection, caret and parsed value are read back. The model starts from a number whose text
 * is wholly selected, which is why the first digit replaces it while later ones append. The order
 * of the keys therefore matters, and each case begins with a fresh object.
 */
#include "ui/dialogs/KeypadText.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace zl {
namespace {

TEST(KeypadTextTest, KeysChangeTheTextAsATouchUserExpects)
{
    using Key = std::function<void(TKeypadText&)>;
    // Captures the character by value, so the key stays usable after this call returns.
    auto digit = [](char d) { return Key([d](TKeypadText& t) { t.Digit(d); }); };
    const Key point = [](TKeypadText& t) { t.Point(); };
    const Key minus = [](TKeypadText& t) { t.Negate(); };
    const Key clear = [](TKeypadText& t) { t.Clear(); };
    const Key up = [](TKeypadText& t) { t.Step(true); };
    const Key down = [](TKeypadText& t) { t.Step(false); };
    struct Case {
        const char* name;
        double start;
        std::vector<Key> keys;
        const char* text;
    };
    // A step is a tenth of the value's decade: 100 moves by 10, 1 by 0.1 and 0.01 by 0.001. Zero
    // has no decade and moves by 0.01. The result is rounded, so 9.99 goes to 10 and not to 10.09.
    // Minus on zero must not leave "-0".
    const Case cases[] = {
        {"first digit replaces the value", 1.5, {digit('7')}, "7"},
        {"second digit appends", 1.5, {digit('7'), digit('7')}, "77"},
        {"point on a selected zero", 0, {point}, "0."},
        {"digit after the point keeps it", 0, {point, digit('5')}, "0.5"},
        {"one separator only", 0, {point, point}, "0."},
        {"point after digits", 1.5, {digit('2'), point, digit('5'), point}, "2.5"},
        {"zero is emptied before a digit", 0, {clear, digit('4')}, "4"},
        {"minus reformats", 2.5, {minus}, "-2.5"},
        {"minus on zero", 0, {minus}, "0"},
        {"clear", 12.75, {clear}, "0"},
        {"up from zero", 0, {up}, "0.01"},
        {"down from zero", 0, {down}, "-0.01"},
        {"up across a decade", 9.99, {up}, "10"},
        {"up from 100", 100, {up}, "110"},
        {"down from 100", 100, {down}, "90"},
        {"down from 1", 1, {down}, "0.9"},
        {"small values", 0.01, {up}, "0.011"},
        {"six decimals at most", 1.23456789, {}, "1.234568"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKeypadText text(c.start);
        for (const Key& key : c.keys)
            key(text);
        EXPECT_EQ(text.Text(), c.text);
    }
}

TEST(KeypadTextTest, OpensWithTheWholeValueSelectedAndReadsBothSeparators)
{
    TKeypadText text(-3.25);
    EXPECT_EQ(text.Text(), "-3.25");
    EXPECT_EQ(text.SelectionStart(), 0);
    // The sign and the separator count too: "-3.25" has five characters.
    EXPECT_EQ(text.SelectionLength(), 5);
    text.Digit('1');
    EXPECT_EQ(text.Caret(), 1);
    EXPECT_EQ(text.SelectionLength(), 0);
    EXPECT_EQ(text.Value(), 1.0);

    // A comma counts as the separator: the point key adds nothing.
    TKeypadText comma(0);
    comma.Clear();
    comma.Digit('3');
    comma.Point();
    comma.Digit('5');
    EXPECT_EQ(comma.Value(), 3.5);
}

TEST(KeypadTextTest, ValuesThatAreNoNumberOpenAsZero)
{
    // Neither value has digits a user could edit, so both the text and the number read back start
    // from zero.
    for (double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        TKeypadText text(bad);
        EXPECT_EQ(text.Text(), "0");
        EXPECT_EQ(text.Value(), 0.0);
    }
}

} // namespace
} // namespace zl
