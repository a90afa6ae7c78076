/*
 * NumberEditChar is given an edit state and a typed character, and answers with an action: a new
 * state to show, a prefix multiplier, a character to pass on or one to drop. The first test
 * follows text and caret for signs and points, the second the choice of action.
 */
#include "display/NumberInput.h"

#include <gtest/gtest.h>

namespace zl {
namespace {

TEST(NumberInputTest, SignAndDecimalPoint)
{
    struct Case {
        const char* name;
        std::u32string text;
        int selStart, selLength;
        char32_t ch;
        std::u32string result;
        int caret;
    };
    // Selected text goes first, then the sign is toggled: "125" with the 2 selected becomes "15",
    // then "-15", and the caret moves from 1 to 2. Removing a minus moves the caret back by one,
    // but not below 0. A refused second point is still an Edit, with text and caret unchanged.
    const Case cases[] = {
        {"minus in front", U"12", 2, 0, U'-', U"-12", 3},
        {"minus again takes it away", U"-12", 3, 0, U'-', U"12", 2},
        {"minus at the start of a negative", U"-12", 0, 0, U'-', U"12", 0},
        {"minus over the whole text", U"10", 0, 2, U'-', U"-", 1},
        {"minus over part of the text", U"125", 1, 1, U'-', U"-15", 2},
        {"point", U"15", 1, 0, U'.', U"1.5", 2},
        {"comma gives a point", U"15", 1, 0, U',', U"1.5", 2},
        {"second point refused", U"1.5", 3, 0, U'.', U"1.5", 3},
        {"point over the selected point", U"1.5", 1, 2, U'.', U"1.", 2},
        {"point over the whole text", U"10", 0, 2, U'.', U".", 1},
        {"cyrillic letters count as one character", U"300к", 4, 0, U'-', U"-300к", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TTypedChar typed = NumberEditChar({c.text, c.selStart, c.selLength}, c.ch, false);
        ASSERT_EQ(typed.Action, TTypedCharAction::Edit);
        EXPECT_TRUE(typed.State.Text == c.result);
        EXPECT_EQ(typed.State.SelStart, c.caret);
    }
}

TEST(NumberInputTest, WhatOtherCharactersDo)
{
    struct Case {
        char32_t ch;
        bool bigValue;
        TTypedCharAction action;
        double multiplier;
    };
    // The letter e is dropped while typing, although DecodeNumberText accepts "1e3".
    const Case cases[] = {
        {U'0', false, TTypedCharAction::PassOn, 1}, {U'9', false, TTypedCharAction::PassOn, 1},
        {U'\b', false, TTypedCharAction::PassOn, 1}, {U'k', false, TTypedCharAction::Prefix, 1e3},
        {U'к', false, TTypedCharAction::Prefix, 1e3}, {U'/', true, TTypedCharAction::Prefix, 1e3},
        {U'/', false, TTypedCharAction::Prefix, 1e-3}, {U'e', false, TTypedCharAction::Drop, 1},
        {U'P', false, TTypedCharAction::Drop, 1},   {U' ', false, TTypedCharAction::Drop, 1},
        {U'x', false, TTypedCharAction::Drop, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.ch));
        const TTypedChar typed = NumberEditChar({U"12", 2, 0}, c.ch, c.bigValue);
        EXPECT_EQ(typed.Action, c.action);
        // The multiplier is compared for prefixes alone; the 1 in the other rows is a filler.
        if (c.action == TTypedCharAction::Prefix) {
            EXPECT_EQ(typed.Multiplier, c.multiplier);
        }
    }
}

} // namespace
} // namespace zl
