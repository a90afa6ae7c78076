/*
 * Checks the segment table's columns, texts, stepping and cell editors against a real range, and
 * the click rule that opens an editor. Flags and segments live in the range; the table reads them
 * from the range it was last given through SetRange, so the tests call SetRange again after
 * changing the list flags or deleting a segment. Editors are sets of callbacks bound to one
 * segment and column, and they write through the range's setters, which do the clamping. The
 * stepping tests call StepSegmentCellValue directly and bypass the table.
 */
#include "ui/keys/SegmentTable.h"

#include "display/LangModule.h"
#include "model/Range.h"
#include "platform/ResourceFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zl {
namespace {

using C = TSegmentColumn;

// 100..200 MHz in 11 points, 400..500 MHz in 21, 900 MHz alone.
struct SegmentGridTest : testing::Test {
    // GetParams supplies a complete parameter set, so only the sweep mode has to be changed before
    // it is applied together with three segments.
    SegmentGridTest()
    {
        RangeParam p;
        TSegments s;
        range->GetParams(p, s);
        p.SweepMode = kSweepSegm;
        // Each segment lists start, stop, points, bandwidth in Hz, delay in ms and power in dBm.
        // Delay comes before power here, while the table shows power before delay.
        range->ApplyParams(false, {{100, 200, 11, 1000, 0.5, -10}, {400, 500, 21, 30, 12.25, 2.5}, {900, 900, 1, 30000, 0, -55}},
                           p);
        table.SetRange(range.get());
    }
    // Sets the four flags together, so a test never depends on what an earlier call left, then
    // gives the range to the table again.
    void Lists(bool ifbw, bool power, bool delay, bool center)
    {
        range->SetSegmentListIFBW(ifbw);
        range->SetSegmentListPower(power);
        range->SetSegmentListDelay(delay);
        range->SetSegmentCenterPriority(center);
        table.SetRange(range.get());
    }
    // Reads the cells of one segment from left to right, as many as the current flags give.
    std::vector<std::string> Row(int segment)
    {
        std::vector<std::string> texts;
        for (int c = 0; c < table.ColumnCount(); ++c)
            texts.push_back(table.Text(segment, c));
        return texts;
    }

    // Declared before the table, so it is destroyed after it and the table's pointer stays valid
    // throughout.
    FOwned<TRange> range = CreateOwned<TRange>(nullptr);
    TSegmentTable table;
};

TEST_F(SegmentGridTest, ColumnsFollowTheFrequencyModeAndTheLists)
{
    // The four flags are the bits of the mask. Mask 5, for example, has bandwidth and delay set
    // and expects Start, Stop, Points, IFBW, Delay.
    for (int mask = 0; mask < 16; ++mask) {
        const bool ifbw = mask & 1, power = mask & 2, delay = mask & 4, center = mask & 8;
        SCOPED_TRACE(mask);
        Lists(ifbw, power, delay, center);
        std::vector<C> expected = center ? std::vector<C>{C::Center, C::Span, C::Points}
                                         : std::vector<C>{C::Start, C::Stop, C::Points};
        if (ifbw)
            expected.push_back(C::IFBW);
        if (power)
            expected.push_back(C::Power);
        if (delay)
            expected.push_back(C::Delay);
        // This must stop the test on a mismatch, because the loop below indexes the expected list
        // with the table's own column count.
        ASSERT_EQ(table.ColumnCount(), static_cast<int>(expected.size()));
        for (int c = 0; c < table.ColumnCount(); ++c)
            EXPECT_EQ(table.Column(c), expected[static_cast<size_t>(c)]);
    }
    Lists(false, true, false, false);
    EXPECT_EQ(table.Title(3), "Power"); // right after Points
    EXPECT_EQ(table.SegmentCount(), 3);
}

TEST_F(SegmentGridTest, CellsShowTheRangeInTheInterfaceLanguage)
{
    Lists(true, true, true, false);
    EXPECT_EQ(Row(0), (std::vector<std::string>{"100 MHz", "200 MHz", "11", "1 kHz", "-10 dBm", "0.5 ms"}));
    EXPECT_EQ(Row(1), (std::vector<std::string>{"400 MHz", "500 MHz", "21", "30 Hz", "2.5 dBm", "12.25 ms"}));
    EXPECT_EQ(table.Title(0), "Start");
    EXPECT_EQ(table.Text(3, 0), ""); // past the table

    TLangModule russian;
    russian.UseEnglish = false;
    TResourceFile translations("English");
    russian.LoadTable(translations);
    // LangModule is global and now points at a local object, so it has to be reset before this
    // test ends.
    LangModule = &russian;
    // With the centre priority on, the single point at 900 MHz reads as centre 900 and span 0.
    Lists(true, true, true, true);
    std::vector<std::string> titles;
    for (int c = 0; c < table.ColumnCount(); ++c)
        titles.push_back(table.Title(c));
    const std::vector<std::string> row = Row(2);
    LangModule = nullptr;
    EXPECT_EQ(titles, (std::vector<std::string>{"Центр", "Полоса обзора", "Точки", "Полоса ПЧ", "Мощность", "Задержка"}));
    EXPECT_EQ(row, (std::vector<std::string>{"900 МГц", "0 Гц", "1", "30 кГц", "-55 дБм", "0 мс"}));
}

TEST_F(SegmentGridTest, StepRulesKeepEachColumnInItsLimits)
{
    // The frequency step is a tenth of the value's decade: 400 steps by 10, so ten steps down give
    // 300, while 895 plus 10 is cut to 900. Larger steps land on their own multiple: 21 points
    // plus 10 is 31, which becomes 30, and a delay of 12.255 plus 0.1 becomes 12.4.
    const struct Case {
        int segment;
        C column;
        double value;
        // Number of steps; the sign gives the direction.
        int n;
        double expected;
    } cases[] = {
        // Frequencies step by the value's decade, inside the neighbours.
        {1, C::Start, 400, 1, 410},
        {1, C::Start, 400, -10, 300},
        {1, C::Start, 205, -1, 200},    // the stop of the segment before
        {1, C::Stop, 895, 1, 900},      // the start of the next one
        {1, C::Center, 450, 1, 460},
        {0, C::Start, 0.3, -1, 0.3},    // the lower frequency limit
        {2, C::Stop, 1300, 1, 1300},    // the upper frequency limit
        {1, C::Span, 0, -1, 0},
        {1, C::Span, 690, 10, 700},     // 200 .. 900 MHz is the room
        // Points within the segment's minimum and what the others leave.
        {1, C::Points, 21, 1, 22},
        {1, C::Points, 21, 10, 30},
        {1, C::Points, 2, -1, 2},
        {1, C::Points, 9968, 1, 9969},  // the others leave 10001 - 12
        {1, C::Points, 9990, 1, 9989},
        {2, C::Points, 1, -1, 1},       // a zero-span segment among several
        // Bandwidths through their list, from the nearest entry.
        {1, C::IFBW, 10000, 1, 30000},
        {1, C::IFBW, 30000, 1, 30000},
        {1, C::IFBW, 10, -1, 10},
        {1, C::IFBW, 100000, -1, 10000},
        {1, C::IFBW, 65, 1, 100},       // 65 lies between 30 and 100: the tie keeps 30
        {1, C::IFBW, 66, -1, 30},
        {1, C::IFBW, 300, -1, 100},
        // Power in whole dB, delay in hundredths of a millisecond.
        {1, C::Power, 2.5, 1, 3},
        {1, C::Power, 3, 1, 3},
        {1, C::Power, -54.6, -1, -55},
        {1, C::Power, -10, -10, -20},
        {1, C::Delay, 0, -1, 0},
        {1, C::Delay, 12.25, 1, 12.26},
        {1, C::Delay, 12.255, 10, 12.4},
        {1, C::Delay, 319.995, 1, 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "segment " << c.segment << " column " << static_cast<int>(c.column)
                                        << " from " << c.value << " by " << c.n);
        double value = c.value;
        // The value is changed in place and need not match what the segment holds. The range
        // supplies the limits, such as the neighbours' edges and the points already taken.
        StepSegmentCellValue(*range, c.segment, c.column, value, c.n);
        EXPECT_NEAR(value, c.expected, 1e-9);
    }
}

TEST_F(SegmentGridTest, EditorsWriteTheirSegmentThroughTheSetters)
{
    // Column 2 is Points whichever lists are on.
    const TSegmentCellEditing points = table.Editing(1, 2);
    EXPECT_TRUE(points.DelayedIncrement && points.BigValue);
    EXPECT_EQ(points.OnGetValue(), 21);
    points.OnSetValue(40.9); // truncated
    EXPECT_EQ(range->GetSegmentPoints(1), 40);
    // 1e300 does not fit an int, so it must be saturated before conversion. The other two segments
    // hold 12 points, which leaves 9989 for this one.
    points.OnSetValue(1e300); // saturated, then clamped by the setter
    EXPECT_EQ(range->GetSegmentTotalPoints(), 10001);
    points.OnSetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(range->GetSegmentTotalPoints(), 10001);

    // With these lists on, column 3 is the bandwidth and column 5 the delay.
    Lists(true, true, true, false);
    const TSegmentCellEditing ifbw = table.Editing(0, 3);
    EXPECT_FALSE(ifbw.DelayedIncrement);
    EXPECT_TRUE(ifbw.BigValue);
    ifbw.OnSetValue(2999.9); // 2999, then snapped
    EXPECT_EQ(range->GetSegmentIFBW(0), 3000);
    const TSegmentCellEditing delay = table.Editing(0, 5);
    EXPECT_FALSE(delay.DelayedIncrement || delay.BigValue);
    delay.OnSetValue(-4);
    EXPECT_EQ(range->GetSegmentDelay(0), 0);
    table.Editing(2, 0).OnSetValue(100); // below the segment before: held at its stop
    EXPECT_EQ(range->GetSegmentStart(2), 500);
}

TEST_F(SegmentGridTest, AnEditorOutlivingItsSegmentOrRangeWritesNothing)
{
    // Both editors are taken before the table changes, so their callbacks outlast the state they
    // were made for.
    const TSegmentCellEditing last = table.Editing(2, 1);
    const TSegmentCellEditing first = table.Editing(0, 0);
    range->DeleteSegment(2);
    table.SetRange(range.get());
    last.OnSetValue(1000);
    EXPECT_EQ(range->GetSegmentCount(), 2);
    // A getter whose segment is gone answers 0 instead of reading past the list.
    EXPECT_EQ(last.OnGetValue(), 0);

    FOwned<TRange> other = CreateOwned<TRange>(nullptr);
    table.SetRange(other.get());
    // The editor was made for the first range, which is still alive but no longer shown. Its write
    // must reach neither that range nor the new one.
    first.OnSetValue(150);
    EXPECT_EQ(range->GetSegmentStart(0), 100);
    EXPECT_EQ(other->GetSegmentStart(0), TRange::GetLowerFrequencyLimit());

    // This also drops the table's pointer to the local range, which is destroyed before the
    // fixture's table.
    table.SetRange(nullptr);
    EXPECT_EQ(table.SegmentCount(), 0);
    EXPECT_EQ(table.ColumnCount(), 0);
    EXPECT_FALSE(table.Editing(0, 0).OnSetValue);
}

TEST(SecondClickTest, ASecondClickOnTheSameCellOpensItsEditor)
{
    TSecondClick rule;
    EXPECT_TRUE(rule.Click(0, 0)); // the first segment's first value starts remembered
    EXPECT_FALSE(rule.Click(1, 0));
    // The same segment in another column counts as another cell.
    EXPECT_FALSE(rule.Click(1, 2));
    EXPECT_TRUE(rule.Click(1, 2));
    // Opening the editor does not clear the remembered cell, so a third click opens it again.
    EXPECT_TRUE(rule.Click(1, 2));
    EXPECT_FALSE(rule.Click(0, 0));
}

} // namespace
} // namespace zl
