/*
 * Drives a trace's ripple limit table through its setters, then reads back the mean, minimum,
 * maximum and failure lists. The line is reached through its trace, so the fixture must outlive
 * the reference. Switching a row on measures it at once, whereas rows read from an ini section
 * stay unmeasured until TestRippleLine runs.
 */
#include "model/FastIni.h"
#include "tests/traces/MarkerTraceFixture.h"
#include "traces/RippleLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zl {
namespace {

using test::MarkerTrace;

// The expected values put the eleven points at arguments 100 to 200 in steps of 10, so the ramp at
// x is (x - 100) / 10; at 112 it is 1.2.
const std::vector<double> kRamp = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
const std::vector<double> kFall = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};

struct Row {
    double beg, end, limit;
    uint8_t type;
};

TRippleLine& LineWith(MarkerTrace& t, const std::vector<Row>& rows)
{
    TRippleLine& line = *t.trace->RippleLine();
    for (size_t i = 0; i < rows.size(); ++i) {
        const int n = static_cast<int>(i);
        line.InsertSegment(n);
        // Lowering an end can drag the begin down with it; written after the end, the begin stands
        // as given.
        line.SetRippleEndArgument(n, rows[i].end);
        line.SetRippleBegArgument(n, rows[i].beg);
        line.SetRippleLimit(n, rows[i].limit);
        // Switching a row on tests it at once, so the type comes after the other three values.
        line.SetRippleType(n, rows[i].type);
    }
    return line;
}

TEST(RippleLineTest, MeanMinMaxAndFailuresOfEachOnSegment)
{
    struct Case {
        std::string name;
        std::vector<double> values;
        Row row;
        double mean, min, max;
        std::vector<int32_t> failPoints;
        bool failBegin, failEnd;
    };
    // The failures fit one rule: a value fails when it is more than half the limit from the mean.
    // With limit 8, the ramp's 0 and 10 are 5 away from mean 5 and fail, while 1 and 9 are exactly
    // 4 away and pass. Between 112 and 118 only the interpolated ends, 1.2 and 1.8, are left to
    // measure.
    const std::vector<Case> cases = {
        {"flat", std::vector<double>(11, 3.0), {100, 200, 1, kRippleOn}, 3, 3, 3, {}, false, false},
        {"rising, both end values count", kRamp, {100, 200, 8, kRippleOn}, 5, 0, 10, {0, 10}, true, true},
        {"falling", kFall, {100, 200, 8, kRippleOn}, 5, 0, 10, {0, 10}, true, true},
        {"limit as wide as the swing", kRamp, {100, 200, 10, kRippleOn}, 5, 0, 10, {}, false, false},
        // Ends at 95 and 205 hold the first and last values; they are not tested.
        {"ends outside the sweep", kRamp, {95, 205, 8, kRippleOn}, 5, 0, 10, {0, 10}, false, false},
        {"no point inside", kRamp, {112, 118, 0.1, kRippleOn}, 1.5, 1.2, 1.8, {}, true, true},
        {"off", kRamp, {100, 200, 1, kRippleOff}, 0, 0, 0, {}, false, false},
    };
    for (const Case& c : cases) {
        MarkerTrace t(c.values);
        TRippleLine& line = LineWith(t, {c.row});
        EXPECT_NEAR(line.GetRippleMean(0), c.mean, 1e-12) << c.name;
        EXPECT_NEAR(line.GetRippleMin(0), c.min, 1e-12) << c.name;
        EXPECT_NEAR(line.GetRippleMax(0), c.max, 1e-12) << c.name;
        EXPECT_EQ(line.Segments()[0].Tested, c.row.type == kRippleOn) << c.name;
        EXPECT_EQ(line.FailPoints(), c.failPoints) << c.name;
        const bool anyBound = c.failBegin || c.failEnd;
        ASSERT_EQ(line.FailBounds().size(), anyBound ? 1u : 0u) << c.name;
        if (anyBound) {
            EXPECT_EQ(line.FailBounds()[0].Begin, c.failBegin) << c.name;
            EXPECT_EQ(line.FailBounds()[0].End, c.failEnd) << c.name;
        }
        // Failing ends alone are enough to fail the line, even when no point fails.
        EXPECT_EQ(line.RippleLinePassed(), c.failPoints.empty() && !anyBound) << c.name;
    }
}

TEST(RippleLineTest, TypeOnTestsAtOnceAndTwoFailingSegmentsListAPointTwice)
{
    MarkerTrace t(kRamp);
    TRippleLine& line = LineWith(t, {{100, 130, 0.5, kRippleOff}, {130, 160, 0.5, kRippleOff}});
    EXPECT_TRUE(line.RippleLinePassed());
    line.SetRippleType(0, kRippleOn);
    EXPECT_NEAR(line.GetRippleMean(0), 1.5, 1e-12);
    line.SetRippleType(1, kRippleOn);
    // Point 3, at argument 130, ends row 0 and begins row 1, so both rows report it.
    EXPECT_EQ(line.FailPoints(), (std::vector<int32_t>{0, 1, 2, 3, 3, 4, 5, 6}));
    line.SetRippleEndArgument(1, 120); // lowers the begin too
    EXPECT_EQ(line.GetRippleBegArgument(1), 120);
    // A limit below the trace's value range is stored as the lower bound, not refused.
    line.SetRippleLimit(0, -1e30);
    EXPECT_EQ(line.GetRippleLimit(0), t.trace->GetLowerValueLimit());
}

TEST(RippleLineTest, InsertDeleteClearAndIndexesOutsideTheTable)
{
    MarkerTrace t(kRamp);
    TRippleLine& line = *t.trace->RippleLine();
    // An insert index past the end appends: 3 in an empty table makes row 0, with zero width at
    // the sweep start.
    line.InsertSegment(3);
    EXPECT_EQ(line.GetRippleBegArgument(0), 100);
    EXPECT_EQ(line.GetRippleEndArgument(0), 100);
    EXPECT_EQ(line.GetRippleType(0), kRippleOff);
    line.SetRippleEndArgument(0, 150);
    line.SetRippleType(0, kRippleOn);
    // The new row's end is 150, where row 0 ends, but it is off and carries no result over from
    // row 0.
    line.InsertSegment(9);
    ASSERT_EQ(line.SegmentCount(), 2);
    EXPECT_EQ(line.GetRippleEndArgument(1), 150);
    EXPECT_EQ(line.GetRippleLimit(1), 0);
    EXPECT_FALSE(line.Segments()[1].Tested);
    // Setting or deleting a row that does not exist changes nothing.
    line.SetRippleLimit(5, 1);
    line.DeleteSegment(-1);
    EXPECT_EQ(line.SegmentCount(), 2);
    line.Clear();
    EXPECT_EQ(line.SegmentCount(), 0);
    EXPECT_TRUE(line.RippleLinePassed());
    line.DeleteSegment(0);
}

TEST(RippleLineTest, TheTableTravelsInOrderedKeysWithoutItsResults)
{
    MarkerTrace t(kRamp);
    TRippleLine& line = LineWith(t, {{110, 150, 0.25, kRippleOn}});
    TFastIni ini;
    line.WriteRippleLine(ini, "T");
    std::vector<std::string> lines;
    ini.ReadSectionValues("T", lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"RippleSegmentCount=1", "RippleBegArgument0=110",
                         "RippleEndArgument0=150", "RippleLimit0=0.25", "RippleType0=1"}));
    MarkerTrace other(kRamp);
    TRippleLine& copy = *other.trace->RippleLine();
    copy.ReadRippleLine(ini, "T");
    ASSERT_EQ(copy.SegmentCount(), 1);
    EXPECT_EQ(copy.GetRippleLimit(0), 0.25);
    EXPECT_EQ(copy.GetRippleType(0), kRippleOn);
    // The row arrives switched on yet unmeasured, so its mean still reads 0.
    EXPECT_FALSE(copy.Segments()[0].Tested);
    EXPECT_EQ(copy.GetRippleMean(0), 0);

    // Rows without keys of their own are there, each value 0 and off.
    TFastIni sparse;
    sparse.WriteInteger("S", "RippleSegmentCount", 1);
    // Reading replaces the row the table already held instead of adding to it.
    copy.ReadRippleLine(sparse, "S");
    ASSERT_EQ(copy.SegmentCount(), 1);
    EXPECT_EQ(copy.GetRippleBegArgument(0), 0);
    EXPECT_EQ(copy.GetRippleEndArgument(0), 0);
    EXPECT_EQ(copy.GetRippleLimit(0), 0);
    EXPECT_EQ(copy.GetRippleType(0), kRippleOff);

    TFastIni hostile;
    hostile.WriteInteger("H", "RippleSegmentCount", -5);
    copy.ReadRippleLine(hostile, "H");
    EXPECT_EQ(copy.SegmentCount(), 0);
    hostile.WriteInteger("H", "RippleSegmentCount", 99999999);
    hostile.WriteInteger("H", "RippleType0", 257); // low byte 1
    hostile.WriteInteger("H", "RippleType1", 2);
    // A limit that is not finite is read as 0.
    hostile.WriteString("H", "RippleLimit0", "-inf");
    copy.ReadRippleLine(hostile, "H");
    // The count stops at the table's bound.
    EXPECT_EQ(copy.SegmentCount(), kMaxLimitSegments);
    EXPECT_EQ(copy.GetRippleType(0), kRippleOn);
    EXPECT_EQ(copy.GetRippleType(1), kRippleOff);
    EXPECT_EQ(copy.GetRippleLimit(0), 0);
    EXPECT_EQ(copy.GetRippleType(kMaxLimitSegments - 1), kRippleOff);
    // Rows past the table's bound are not taken.
    hostile.WriteFloat("H", "RippleLimit" + std::to_string(kMaxLimitSegments - 1), 1.0);
    hostile.WriteFloat("H", "RippleLimit" + std::to_string(kMaxLimitSegments), 1.0);
    copy.ReadRippleLine(hostile, "H");
    ASSERT_EQ(copy.SegmentCount(), kMaxLimitSegments);
    EXPECT_EQ(copy.GetRippleLimit(kMaxLimitSegments - 1), 1.0);
}

// A type past the table is kept as read (its low byte) and written back
// so; it tests and reads as Off.
TEST(RippleLineTest, ATypePastTheTableIsKeptAsReadAndTestsAsOff)
{
    MarkerTrace t(kRamp);
    TFastIni ini;
    ini.WriteInteger("T", "RippleSegmentCount", 2);
    for (const char* n : {"0", "1"}) {
        ini.WriteFloat("T", std::string("RippleBegArgument") + n, 100);
        ini.WriteFloat("T", std::string("RippleEndArgument") + n, 200);
        ini.WriteFloat("T", std::string("RippleLimit") + n, 1); // the ramp fails it when on
    }
    ini.WriteInteger("T", "RippleType0", 9);
    // 770 is 3 * 256 + 2, so its low byte is 2.
    ini.WriteInteger("T", "RippleType1", 770);
    TRippleLine& line = *t.trace->RippleLine();
    line.ReadRippleLine(ini, "T");
    line.TestRippleLine();
    EXPECT_TRUE(line.RippleLinePassed());
    EXPECT_FALSE(line.Segments()[0].Tested);
    EXPECT_EQ(line.GetRippleType(0), kRippleOff);
    EXPECT_EQ(line.GetRippleType(1), kRippleOff);

    TFastIni again;
    line.WriteRippleLine(again, "T");
    // The default of -1 tells a missing key from a stored type.
    EXPECT_EQ(again.ReadInteger("T", "RippleType0", -1), 9);
    EXPECT_EQ(again.ReadInteger("T", "RippleType1", -1), 2);
}

} // namespace
} // namespace zl
