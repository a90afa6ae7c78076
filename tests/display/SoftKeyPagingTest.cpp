#include "display/SoftKeyPaging.h"

#include <gtest/gtest.h>

namespace zl {
namespace {

constexpr int kRow = 50;

// A page of eight keys under a 50-pixel title key with 50-pixel navigation keys.
struct SoftKeyPagingTest : testing::Test {
    TSoftKeyPaging paging;
    void Layout(int height) { paging.Layout(8, height, kRow, kRow, kRow); }
};

TEST_F(SoftKeyPagingTest, EightKeysFitOrPage)
{
    Layout(455); // (8 + 1) x 50 = 450 fits
    EXPECT_FALSE(paging.UpShown);
    EXPECT_FALSE(paging.DownShown);
    EXPECT_EQ(paging.First, 0);
    EXPECT_EQ(paging.PageSize, 8);

    Layout(400);
    EXPECT_FALSE(paging.UpShown);
    EXPECT_TRUE(paging.DownShown);
    EXPECT_EQ(paging.First, 0);
    EXPECT_EQ(paging.PageSize, 6); // (400 - 50 - 50) div 50
    EXPECT_EQ(paging.LastShown(8), 5);
}

TEST_F(SoftKeyPagingTest, DownAndUpKeysScrollAPageAtATime)
{
    Layout(400);
    ASSERT_TRUE(paging.PageDown(8));
    EXPECT_EQ(paging.First, 6);
    Layout(400);
    // The last key fits without a down key, so the page ends on it: keys 3..8.
    EXPECT_TRUE(paging.UpShown);
    EXPECT_FALSE(paging.DownShown);
    EXPECT_EQ(paging.First, 2);
    EXPECT_EQ(paging.PageSize, 6);
    EXPECT_FALSE(paging.PageDown(8)); // at the end: the caller selects the last key

    ASSERT_TRUE(paging.PageUp());
    EXPECT_EQ(paging.First, 0); // 2 - 6 + 1, below 2
    Layout(400);
    EXPECT_FALSE(paging.UpShown);
    EXPECT_FALSE(paging.PageUp()); // at the top: the caller selects the first key
}

TEST_F(SoftKeyPagingTest, ScrollingASelectionIntoView)
{
    Layout(400);
    EXPECT_FALSE(paging.ScrollInView(5, 8));
    ASSERT_TRUE(paging.ScrollInView(6, 8));
    EXPECT_EQ(paging.First, 2); // 6 - 6 + 2: the up key will take a row
    Layout(400);
    EXPECT_EQ(paging.First, 2);
    EXPECT_TRUE(paging.UpShown);

    ASSERT_TRUE(paging.ScrollInView(1, 8));
    EXPECT_EQ(paging.First, 0); // a first key of 1 becomes 0
    EXPECT_FALSE(paging.ScrollInView(8, 8)); // no such key
}

TEST_F(SoftKeyPagingTest, SelectionSeparatorsAndRows)
{
    Layout(400);
    EXPECT_EQ(paging.AdjustSelection(7, 8), 5);
    EXPECT_EQ(paging.AdjustSelection(3, 8), 3);
    EXPECT_EQ(paging.AdjustSelection(-1, 8), -1);
    EXPECT_EQ(paging.BreakHide(0), TBreakType::btTop);
    EXPECT_EQ(paging.BreakHide(5), TBreakType::btBottom);
    EXPECT_EQ(paging.BreakHide(3), TBreakType::btNone);

    struct Row {
        int pos;
        TSoftKeyPaging::TRowKind kind;
        int index;
    };
    using K = TSoftKeyPaging::TRowKind;
    for (const Row& r : {Row{0, K::None, -1}, Row{1, K::Key, 0}, Row{6, K::Key, 5}, Row{7, K::Down, -1},
                         Row{8, K::None, -1}}) {
        SCOPED_TRACE(r.pos);
        EXPECT_EQ(paging.RowAt(r.pos, 8).Kind, r.kind);
        EXPECT_EQ(paging.RowAt(r.pos, 8).Index, r.index);
    }

    paging.PageDown(8);
    Layout(400);
    EXPECT_EQ(paging.AdjustSelection(0, 8), 2);
    for (const Row& r : {Row{1, K::Up, -1}, Row{2, K::Key, 2}, Row{7, K::Key, 7}, Row{8, K::None, -1}}) {
        SCOPED_TRACE(r.pos);
        EXPECT_EQ(paging.RowAt(r.pos, 8).Kind, r.kind);
        EXPECT_EQ(paging.RowAt(r.pos, 8).Index, r.index);
    }
}

TEST_F(SoftKeyPagingTest, PagesTooLowForAnyKey)
{
    Layout(120); // title and down key leave no full row
    EXPECT_EQ(paging.PageSize, 0);
    EXPECT_EQ(paging.AdjustSelection(4, 8), 4);
    EXPECT_FALSE(paging.ScrollInView(4, 8));
    paging.PageSize = 1;
    EXPECT_EQ(paging.BreakHide(0), TBreakType::btBoth);

    TSoftKeyPaging empty;
    empty.Layout(0, 400, kRow, kRow, kRow);
    EXPECT_EQ(empty.PageSize, 0);
    EXPECT_EQ(empty.RowAt(1, 0).Kind, TSoftKeyPaging::TRowKind::None);
}

} // namespace
} // namespace zl
