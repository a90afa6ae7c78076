/*
 * Tests the limit line of a trace: a table of segments, each an upper or lower limit running
 * straight between two stimulus points, or off. LineWith fills the table through the setters,
 * which also have the trace tested, so results can be read right after it. The test leaves runs of
 * failing points and failing segment ends, which Runs and Bounds turn into short texts for
 * comparison. Other tests cover the offsets, editing the table, storing it in an ini section and
 * the switch that ties testing to new sweeps.
 */
#include "model/FastIni.h"
#include "tests/traces/MarkerTraceFixture.h"
#include "traces/FakeRangeView.h"
#include "traces/LimitLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zl {
namespace {

using test::MarkerTrace;

// Eleven points from 100 to 200 MHz, 10 MHz apart, all at 6.
const std::vector<double> kFlat6(11, 6.0);

// One segment of the table: stimulus in MHz, and the limit at each end in the trace's unit.
struct Row {
    double beg, end, begValue, endValue;
    uint8_t type;
};

TLimitLine& LineWith(MarkerTrace& t, const std::vector<Row>& rows)
{
    TLimitLine& line = *t.trace->LimitLine();
    for (size_t i = 0; i < rows.size(); ++i) {
        const int n = static_cast<int>(i);
        line.InsertSegment(n);
        line.SetEndArgument(n, rows[i].end);
        // Setting one end drags the other along if they would cross. With the begin set last and
        // at or below the end, both stay as given; a row with its begin above its end would have
        // its end moved.
        line.SetBegArgument(n, rows[i].beg);
        line.SetBegValue(n, rows[i].begValue);
        line.SetEndValue(n, rows[i].endValue);
        line.SetLimitType(n, rows[i].type);
    }
    return line;
}

// Writes each run as segment:first-last with point indexes, both included: "0:5-10" is segment 0
// failing from point 5 (150 MHz) to point 10 (200 MHz).
std::vector<std::string> Runs(const TLimitLine& line)
{
    std::vector<std::string> runs;
    for (const FailSegment& f : line.FailSegments())
        runs.push_back(std::to_string(f.Segment) + ":" + std::to_string(f.First) + "-" + std::to_string(f.Last));
    return runs;
}

// Writes each entry as the segment's number followed by b if its begin fails and e if its end
// fails.
std::vector<std::string> Bounds(const TLimitLine& line)
{
    std::vector<std::string> bounds;
    for (const FailBound& f : line.FailBounds())
        bounds.push_back(std::to_string(f.Segment) + (f.Begin ? "b" : "") + (f.End ? "e" : ""));
    return bounds;
}

TEST(LimitLineTest, TheTestRecordsRunsAndEndsAsTheTableAsks)
{
    struct Case {
        std::string name;
        std::vector<double> values;
        std::vector<Row> rows;
        std::vector<std::string> runs;
        std::vector<std::string> bounds;
    };
    std::vector<double> dip = kFlat6;
    dip[4] = 1.0;
    // In the first case with a segment the upper limit rises from 0 to 10 and reaches the trace's
    // 6 at 160 MHz, point 6. Points 0 to 5 fail, and point 6, exactly on the line, still belongs
    // to the run. At 200 MHz the limit is 10, so the end passes and just "0b" is left. The
    // zero-width segment fails at its ends although it has no run of points.
    const std::vector<Case> cases = {
        {"no segments", kFlat6, {}, {}, {}},
        {"a value on the line carries the run on", kFlat6, {{100, 200, 0, 10, kLimitMax}}, {"0:0-6"}, {"0b"}},
        {"a value on the line starts no run", kFlat6, {{100, 200, 6, 0, kLimitMin}}, {}, {}},
        {"a run reaching the last point", kFlat6, {{150, 200, 0, 0, kLimitMax}}, {"0:5-10"}, {"0be"}},
        {"an end beyond the sweep is not tested", kFlat6, {{150, 300, 0, 0, kLimitMax}}, {"0:5-10"}, {"0b"}},
        {"off segments record nothing", kFlat6, {{100, 200, 0, 0, kLimitOff}}, {}, {}},
        {"a single failing point", dip, {{100, 200, 2, 2, kLimitMin}}, {"0:4-4"}, {}},
        {"overlapping segments record the same points", kFlat6,
            {{100, 120, 0, 0, kLimitMax}, {110, 130, 0, 0, kLimitMax}}, {"0:0-2", "1:1-3"}, {"0be", "1be"}},
        {"a zero-width segment tests its ends only", kFlat6, {{150, 150, 7, 7, kLimitMin}}, {}, {"0be"}},
    };
    for (const Case& c : cases) {
        MarkerTrace t(c.values);
        TLimitLine& line = LineWith(t, c.rows);
        EXPECT_EQ(Runs(line), c.runs) << c.name;
        EXPECT_EQ(Bounds(line), c.bounds) << c.name;
        // The line passes exactly when both lists are empty; a failing end is enough to fail it.
        EXPECT_EQ(line.LimitLinePassed(), c.runs.empty() && c.bounds.empty()) << c.name;
    }
}

TEST(LimitLineTest, StimulusSettersKeepTheBeginAtOrBelowTheEnd)
{
    MarkerTrace t(kFlat6);
    TLimitLine& line = LineWith(t, {{120, 160, 0, 0, kLimitOff}});
    // An end of 110 lies below the begin of 120, so the begin follows it down. Below, a begin of
    // 180 takes the end up in the same way.
    line.SetEndArgument(0, 110);
    EXPECT_EQ(line.GetBegArgument(0), 110);
    EXPECT_EQ(line.GetEndArgument(0), 110);
    line.SetBegArgument(0, 180);
    EXPECT_EQ(line.GetBegArgument(0), 180);
    EXPECT_EQ(line.GetEndArgument(0), 180);
    // Values stay within the format's limits.
    line.SetBegValue(0, 1e30);
    EXPECT_EQ(line.GetBegValue(0), t.trace->GetUpperValueLimit());
}

TEST(LimitLineTest, OffsetsMoveTheTestedLineAndTheSameOffsetChangesNothing)
{
    MarkerTrace t(kFlat6);
    TLimitLine& line = LineWith(t, {{100, 200, 2, 2, kLimitMax}});
    EXPECT_FALSE(line.LimitLinePassed());
    auto& view = static_cast<FakeRangeView&>(t.trace->View());
    // The view records who reported each change; counting from here leaves out the changes made
    // while the table was filled.
    const size_t changes = view.changes.size();
    line.SetRelativeValue(5);
    EXPECT_TRUE(line.LimitLinePassed());
    // The offset is kept apart from the table: the stored limit stays 2 while the tested one is 2
    // + 5 = 7, above the trace's 6.
    EXPECT_EQ(line.GetBegValue(0), 2);
    EXPECT_EQ(line.GetBegValueWithOffset(0), 7);
    EXPECT_EQ(view.changes.size(), changes + 1);
    EXPECT_EQ(view.changes.back(), &line);
    line.SetRelativeValue(5);
    EXPECT_EQ(view.changes.size(), changes + 1);
    // The stimulus offset pushes the segment half out of the sweep.
    line.SetRelativeValue(0);
    line.SetRelativeArgument(50);
    // The segment now covers 150..250 MHz, so the points from 150 to 200 MHz, indexes 5 to 10, are
    // tested against the limit of 2 again.
    EXPECT_EQ(line.GetBegArgumentWithOffset(0), 150);
    EXPECT_EQ(Runs(line), std::vector<std::string>{"0:5-10"});
}

TEST(LimitLineTest, InsertDeleteAndClearShapeTheTableWithoutTesting)
{
    MarkerTrace t(kFlat6);
    TLimitLine& line = *t.trace->LimitLine();
    // An index past the table is brought back to its end, so the first row becomes row 0. It
    // starts at 100, the begin of the sweep, with no width and switched off.
    line.InsertSegment(5);
    ASSERT_EQ(line.SegmentCount(), 1);
    EXPECT_EQ(line.GetBegArgument(0), 100);
    EXPECT_EQ(line.GetEndArgument(0), 100);
    EXPECT_EQ(line.GetLimitType(0), kLimitOff);

    line.SetEndArgument(0, 130);
    line.SetLimitType(0, kLimitMax);
    line.InsertSegment(0);
    line.SetEndArgument(1, 160);
    line.InsertSegment(7); // after the last row
    ASSERT_EQ(line.SegmentCount(), 3);
    // The added row takes over the stimulus at which the row before it ends, 160, but starts with
    // a value of 0 and switched off.
    EXPECT_EQ(line.GetEndArgument(2), 160);
    EXPECT_EQ(line.GetBegValue(2), 0);
    EXPECT_EQ(line.GetLimitType(2), kLimitOff);

    // The results still name segment 0 of the last test.
    const auto runs = Runs(line);
    line.DeleteSegment(0);
    EXPECT_EQ(Runs(line), runs);
    // Indexes outside the table (an editor left open over a cleared table).
    line.DeleteSegment(9);
    line.SetBegArgument(-1, 1);
    // Two rows are left, so index 2 is the first one past the table. Writes outside it are ignored
    // and reads give 0.
    line.SetLimitType(2, kLimitMin);
    EXPECT_EQ(line.SegmentCount(), 2);
    EXPECT_EQ(line.GetBegValue(42), 0);

    line.SetRelativeArgument(3);
    line.Clear();
    EXPECT_EQ(line.SegmentCount(), 0);
    EXPECT_EQ(line.RelativeArgument(), 0);
    // Clearing also drops the old results and both offsets, so an empty table counts as passed.
    EXPECT_TRUE(line.LimitLinePassed());
}

TEST(LimitLineTest, TheTableTravelsInOrderedKeysAndHostileTablesLoadSafely)
{
    MarkerTrace t(kFlat6);
    TLimitLine& line = LineWith(t, {{110, 150, -1, 2.5, kLimitMin}, {160, 190, 4, 4, kLimitMax}});
    line.SetRelativeValue(0.5);
    TFastIni ini;
    line.WriteLimitLine(ini, "T");
    std::vector<std::string> lines;
    ini.ReadSectionValues("T", lines);
    // The order of the keys is part of the check, as is the short number text. The types are
    // stored as numbers, 1 for a lower and 2 for an upper limit.
    EXPECT_EQ(lines, (std::vector<std::string>{"RelativeArgument=0", "RelativeValue=0.5", "SegmentCount=2",
                         "BegArgument0=110", "EndArgument0=150", "BegValue0=-1", "EndValue0=2.5", "LimitType0=1",
                         "BegArgument1=160", "EndArgument1=190", "BegValue1=4", "EndValue1=4", "LimitType1=2"}));

    MarkerTrace other(kFlat6);
    TLimitLine& copy = *other.trace->LimitLine();
    copy.ReadLimitLine(ini, "T");
    ASSERT_EQ(copy.SegmentCount(), 2);
    EXPECT_EQ(copy.RelativeValue(), 0.5);
    EXPECT_EQ(copy.GetEndValue(0), 2.5);
    EXPECT_EQ(copy.GetLimitType(1), kLimitMax);

    TFastIni hostile;
    // The count must be bounded before rows are made for it, or this value would ask for two
    // billion of them.
    hostile.WriteInteger("H", "SegmentCount", 2000000000);
    hostile.WriteString("H", "RelativeValue", "nan");
    hostile.WriteString("H", "BegArgument0", "inf");
    hostile.WriteFloat("H", "EndArgument0", 120);
    hostile.WriteInteger("H", "LimitType0", 7);
    hostile.WriteFloat("H", "BegArgument1", 300);
    copy.ReadLimitLine(hostile, "H");
    // The count stops at the table's bound; rows without keys read 0, off.
    EXPECT_EQ(copy.SegmentCount(), kMaxLimitSegments);
    // The copy held an offset of 0.5 from the first load, so the 0 shows that a non-finite number
    // replaces the old value with 0 instead of keeping it.
    EXPECT_EQ(copy.RelativeValue(), 0);
    EXPECT_EQ(copy.GetBegArgument(0), 0);
    EXPECT_EQ(copy.GetEndArgument(0), 120);
    EXPECT_EQ(copy.GetLimitType(0), kLimitOff);
    // A begin above its end stays as read; missing keys read 0.
    EXPECT_EQ(copy.GetBegArgument(1), 300);
    EXPECT_EQ(copy.GetEndArgument(1), 0);
    EXPECT_EQ(copy.GetEndArgument(2), 0);
    EXPECT_EQ(copy.GetLimitType(2), kLimitOff);
    EXPECT_EQ(copy.GetBegValue(kMaxLimitSegments - 1), 0);
    // Rows past the table's bound are not taken.
    hostile.WriteFloat("H", "EndValue" + std::to_string(kMaxLimitSegments - 1), 1.0);
    // The last valid row is the bound minus 1; this key names the row after it and must be left
    // out.
    hostile.WriteFloat("H", "EndValue" + std::to_string(kMaxLimitSegments), 1.0);
    copy.ReadLimitLine(hostile, "H");
    ASSERT_EQ(copy.SegmentCount(), kMaxLimitSegments);
    EXPECT_EQ(copy.GetEndValue(kMaxLimitSegments - 1), 1.0);
    // Type 7 in row 0 reads as off, as do the rows without a type, so a full table passes.
    copy.TestLimitLine();
    EXPECT_TRUE(copy.LimitLinePassed());
}

// A type past the table, as a state or a file may bring it, is kept as
// read (its low byte) and written back so; it tests and reads as Off.
TEST(LimitLineTest, ATypePastTheTableIsKeptAsReadAndTestsAsOff)
{
    MarkerTrace t(kFlat6);
    TFastIni ini;
    ini.WriteInteger("T", "SegmentCount", 2);
    // As an upper line the first would fail the trace, as a lower one the second.
    ini.WriteFloat("T", "BegArgument0", 100);
    ini.WriteFloat("T", "EndArgument0", 200);
    ini.WriteInteger("T", "LimitType0", 7);
    ini.WriteFloat("T", "BegArgument1", 100);
    ini.WriteFloat("T", "EndArgument1", 200);
    ini.WriteFloat("T", "BegValue1", 10);
    ini.WriteFloat("T", "EndValue1", 10);
    // 265 is 256 + 9, so its low byte is 9, which is past the table as well.
    ini.WriteInteger("T", "LimitType1", 265);
    TLimitLine& line = *t.trace->LimitLine();
    line.ReadLimitLine(ini, "T");
    line.TestLimitLine();
    EXPECT_TRUE(line.LimitLinePassed());
    EXPECT_EQ(line.GetLimitType(0), kLimitOff);
    EXPECT_EQ(line.GetLimitType(1), kLimitOff);

    TFastIni again;
    line.WriteLimitLine(again, "T");
    // The stored 7 comes back although GetLimitType reported off, so loading and saving does not
    // change the data. The default of -1 would show a missing key.
    EXPECT_EQ(again.ReadInteger("T", "LimitType0", -1), 7);
    EXPECT_EQ(again.ReadInteger("T", "LimitType1", -1), 9);
}

TEST(LimitLineTest, TheTraceTestsWhileItsSwitchIsOn)
{
    MarkerTrace t(kFlat6);
    TLimitLine& line = LineWith(t, {{100, 200, 0, 0, kLimitMax}});
    EXPECT_FALSE(line.LimitLinePassed());
    t.trace->SetLimitTest(true);
    // With the switch on, a new sweep is tested by itself: -1 lies below the upper limit of 0 and
    // clears the earlier failure.
    t.Sweep(std::vector<double>(11, -1.0));
    EXPECT_TRUE(line.LimitLinePassed());
    t.trace->SetLimitTest(false);
    t.Sweep(kFlat6);
    // A trace at 6 would fail the limit of 0, but with the switch off the sweep is not tested and
    // the last result stays.
    EXPECT_TRUE(line.LimitLinePassed());
}

} // namespace
} // namespace zl
