#include "model/FastIni.h"
#include "model/Range.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <string>

namespace zl {
namespace {

class SegmentFileTest : public ::testing::Test {
protected:
    std::string SegmentFolder() const { return home.DataFolder() + "Segment/"; }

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
