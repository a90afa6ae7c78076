#include "model/FastIni.h"
#include "model/Range.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "tests/model/RangeEventLog.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace zl {
namespace {

class SegmentFileTest : public ::testing::Test {
protected:
    std::string SegmentFolder() const { return home.DataFolder() + "Segment/"; }
    // A segment sweep, with the IF bandwidth, power and delay columns or without.
    static RangeParam Segmented(bool columns)
    {
        RangeParam p;
        p.SweepMode = kSweepSegm;
        p.SegmentListIFBW = p.SegmentListPower = p.SegmentListDelay = columns;
        return p;
    }

    test::FreshHome home;
    FOwned<TRange> range = CreateOwned<TRange>(nullptr);
};

TEST_F(SegmentFileTest, AFreshRangeWritesItsOneDefaultSegmentByteForByte)
{
    ASSERT_FALSE(PathExists(SegmentFolder()));
    range->SaveSegmentFile("fresh");
    // The four list flags, then the segment keys; booleans as 0/1, CR LF.
    EXPECT_EQ(test::ReadText(SegmentFolder() + "fresh.seg"),
              "[SegmentSweepData]\r\n"
              "SegmentListPower=0\r\n"
              "SegmentListIFBW=0\r\n"
              "SegmentListDelay=0\r\n"
              "SegmentCenterPriority=0\r\n"
              "SegmentCount=1\r\n"
              "SegmentStart0=0.3\r\n"
              "SegmentStop0=0.3\r\n"
              "SegmentPoints0=2\r\n"
              "SegmentIFBW0=10000\r\n"
              "SegmentDelay0=0\r\n"
              "SegmentOutPower0=-10\r\n"
              "\r\n");
}

TEST_F(SegmentFileTest, ATableComesBackWithItsFlagsAndSwitchesToTheSegmentSweepAlone)
{
    const TSegments table = {{10.0, 20.0, 11, 1000, 1.5, -12.0},
                             {30.0, 40.0, 21, 300, 0.0, -20.0},
                             {100.0, 300.0, 101, 30000, 2.0, 0.0}};
    RangeParam params;
    params.SegmentListPower = params.SegmentListIFBW = params.SegmentCenterPriority = true;
    params.SegmentListDelay = false;
    range->ApplyParams(true, table, params);
    // A named folder is not created: the write fails loudly.
    EXPECT_THROW(range->SaveSegmentFile(home.Root() + "tables/three"), FileError);
    MakeFolders(home.Root() + "tables");
    range->SaveSegmentFile(home.Root() + "tables/three");
    range->SaveSegmentFile("kept.txt");
    EXPECT_TRUE(FileExists(home.Root() + "tables/three.seg"));
    EXPECT_TRUE(FileExists(SegmentFolder() + "kept.txt"));

    FOwned<TRange> other = CreateOwned<TRange>(nullptr);
    other->SetPoints(51);
    other->SetStartFrequency(5.0);
    other->LoadSegmentFile(home.Root() + "tables/three");
    EXPECT_EQ(other->Segments(), table);
    EXPECT_EQ(other->Params().SweepMode, kSweepSegm);
    EXPECT_TRUE(other->Params().SegmentListPower);
    EXPECT_TRUE(other->Params().SegmentListIFBW);
    EXPECT_FALSE(other->Params().SegmentListDelay);
    EXPECT_TRUE(other->Params().SegmentCenterPriority);
    EXPECT_EQ(other->Params().NPoints, 51);
    EXPECT_DOUBLE_EQ(other->Params().MinFrequency, 5.0);
    EXPECT_EQ(other->PointCount(), 11 + 21 + 101);
}

// The file of the table in force, loaded on a held segment sweep, is no
// change: no event, no plan change, the points keep what they measured; with
// and without columns, and when the table in force came from that file. A
// file that differs only in showing the table as centre and span takes that
// as the key does, the points kept.
TEST_F(SegmentFileTest, TheFileOfTheTableInForceKeepsTheHeldPoints)
{
    const TSegments table = {{100.0, 300.0, 11, 1000, 0.0, -10.0}, {600.0, 900.0, 15, 3000, 1.5, -20.0}};
    const struct {
        const char* name;
        std::function<void()> tableInForce;
        bool centreAndSpan; // the file's only difference
        std::vector<std::string> events;
    } cases[] = {
        {"no columns", [&] { range->ApplyParams(true, table, Segmented(false)); }, false, {}},
        {"IF bandwidth, power and delay columns", [&] { range->ApplyParams(true, table, Segmented(true)); }, false,
         {}},
        {"the table in force from that file",
         [&] {
             FOwned<TRange> source = CreateOwned<TRange>(nullptr);
             source->ApplyParams(true, table, Segmented(true));
             source->SaveSegmentFile("same");
             range->LoadSegmentFile("same");
         },
         false, {}},
        {"the file shows the table as centre and span", [&] { range->ApplyParams(true, table, Segmented(true)); },
         true, {"points", "change"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        range = CreateOwned<TRange>(nullptr);
        c.tableInForce();
        ASSERT_EQ(range->Params().SweepMode, kSweepSegm);
        range->SetSegmentCenterPriority(c.centreAndSpan);
        range->SaveSegmentFile("same");
        range->SetSegmentCenterPriority(false);
        range->SetEnabled(true);
        std::vector<std::array<TComplex, 2>> held;
        for (int i = 0; i < range->PointCount(); ++i) {
            for (int k : {0, 1})
                range->SetPointSParam(k, i, TComplex(0.1 * k, 0.01 * i));
            range->ProcessPoint(i);
            held.push_back(range->Point(i)->MeasuredSParam);
        }
        const std::vector<uint8_t> before = EncodeRangeParam(range->Params());
        test::RangeEventLog log(*range);
        range->LoadSegmentFile("same");
        EXPECT_EQ(log.Take(), c.events);
        EXPECT_EQ(range->Params().SegmentCenterPriority, c.centreAndSpan);
        range->SetSegmentCenterPriority(false);
        EXPECT_EQ(EncodeRangeParam(range->Params()), before);
        EXPECT_EQ(range->Segments(), table);
        ASSERT_EQ(range->PointCount(), static_cast<int>(held.size()));
        for (int i = 0; i < range->PointCount(); ++i)
            EXPECT_EQ(range->Point(i)->MeasuredSParam, held[static_cast<size_t>(i)]) << i;
    }
}

// A file that differs from the segment sweep in force is taken as the
// segment keys would take its differences one by one: a column or its switch
// keeps what the points measured and starts a pass, as its key does; a
// segment moved starts the points over. Each load is checked against a twin
// range that took the same difference from its key.
TEST_F(SegmentFileTest, AFileDifferingFromTheTableInForceDoesWhatItsKeysDo)
{
    const TSegments table = {{100.0, 300.0, 11, 1000, 0.0, -10.0}, {600.0, 900.0, 15, 3000, 1.5, -20.0}};
    const struct {
        const char* name;
        bool columns;
        std::function<void(TRange&)> key;
    } cases[] = {
        {"a segment's IF bandwidth", true, [](TRange& r) { r.SetSegmentIFBW(1, 300); }},
        {"a segment's delay", true, [](TRange& r) { r.SetSegmentDelay(0, 2.0); }},
        {"a segment's level", true, [](TRange& r) { r.SetSegmentPower(1, -30.0); }},
        {"the IF bandwidth column switched on", false, [](TRange& r) { r.SetSegmentListIFBW(true); }},
        {"the delay column switched off", true, [](TRange& r) { r.SetSegmentListDelay(false); }},
        {"a segment's stop moved", false, [](TRange& r) { r.SetSegmentStop(0, 310.0); }},
    };
    // What each point measured, and at which IF bandwidth and level.
    using TPointState = std::tuple<std::array<TComplex, 2>, int32_t, double>;
    const auto Points = [](const TRange& r) {
        std::vector<TPointState> points;
        for (int i = 0; i < r.PointCount(); ++i)
            points.emplace_back(r.Point(i)->MeasuredSParam, r.Point(i)->IFBW, r.Point(i)->Power);
        return points;
    };
    auto held = [&](bool columns) {
        FOwned<TRange> r = CreateOwned<TRange>(nullptr);
        r->ApplyParams(true, table, Segmented(columns));
        r->SetEnabled(true);
        for (int i = 0; i < r->PointCount(); ++i) {
            for (int k : {0, 1})
                r->SetPointSParam(k, i, TComplex(0.1 * k + 0.2, 0.01 * i));
            r->ProcessPoint(i);
        }
        return r;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FOwned<TRange> twin = held(c.columns);
        test::RangeEventLog twinLog(*twin);
        c.key(*twin);
        const std::vector<std::string> keyEvents = twinLog.Take();
        twin->SaveSegmentFile("changed");

        range = held(c.columns);
        test::RangeEventLog log(*range);
        range->LoadSegmentFile("changed");
        EXPECT_EQ(log.Take(), keyEvents);
        EXPECT_EQ(EncodeRangeParam(range->Params()), EncodeRangeParam(twin->Params()));
        EXPECT_EQ(range->Segments(), twin->Segments());
        EXPECT_EQ(Points(*range), Points(*twin));
    }
}

TEST_F(SegmentFileTest, AnEmptySectionKeepsTheFlagsAndGivesTheDefaultSegment)
{
    RangeParam params;
    params.SegmentListDelay = true;
    range->ApplyParams(true, {{10.0, 20.0, 11, 1000, 1.5, -12.0}}, params);
    MakeFolders(SegmentFolder());
    test::WriteText(SegmentFolder() + "empty.seg", "[SegmentSweepData]\r\n");
    range->LoadSegmentFile("empty");
    EXPECT_TRUE(range->Params().SegmentListDelay);
    EXPECT_EQ(range->Segments(), TSegments{DefaultSegment(TRange::GetLowerFrequencyLimit())});

    // A missing file changes nothing at all.
    range->SetSweepType(kSweepLin);
    range->LoadSegmentFile("missing");
    EXPECT_EQ(range->Params().SweepMode, kSweepLin);
}

TEST_F(SegmentFileTest, AHostileTableIsBroughtIntoTheSweepsLimits)
{
    MakeFolders(SegmentFolder());
    test::WriteText(SegmentFolder() + "hostile.seg",
                    "[SegmentSweepData]\r\nSegmentCount=999999999\r\n"
                    "SegmentStart0=nan\r\nSegmentStop0=1e400\r\nSegmentPoints0=2000000000\r\n"
                    "SegmentIFBW0=0\r\nSegmentDelay0=-5\r\nSegmentOutPower0=inf\r\n"
                    "SegmentStart1=900\r\nSegmentStop1=100\r\nSegmentPoints1=-7\r\n");
    range->LoadSegmentFile("hostile");
    const TSegments& s = range->Segments();
    int total = 0;
    double lower = TRange::GetLowerFrequencyLimit();
    for (const Segment& segment : s) {
        total += segment.Points;
        EXPECT_GE(segment.Start, lower);
        EXPECT_GE(segment.Stop, segment.Start);
        EXPECT_LE(segment.Stop, TRange::GetUpperFrequencyLimit());
        EXPECT_GE(segment.IFBW, kMinIFBandwidth);
        EXPECT_GE(segment.Delay, 0.0);
        EXPECT_GE(segment.Power, kMinSourcePower);
        EXPECT_LE(segment.Power, kMaxSourcePower);
        lower = segment.Stop;
    }
    EXPECT_LE(total, kMaxPoints);
    EXPECT_EQ(range->PointCount(), total);
}

} // namespace
} // namespace zl
