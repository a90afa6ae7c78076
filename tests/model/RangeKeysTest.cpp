#include "model/FastIni.h"
#include "model/Range.h"
#include "model/SegmentKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zl {
namespace {

// Every field of a range, the file names included (the stored form leaves them out).
void ExpectSameSettings(const TRange& range, const RangeParam& expected, const TSegments& segments)
{
    EXPECT_EQ(EncodeRangeParam(range.Params()), EncodeRangeParam(expected));
    EXPECT_EQ(range.Params().DeembFile, expected.DeembFile);
    EXPECT_EQ(range.Params().EmbFile, expected.EmbFile);
    EXPECT_EQ(range.Segments(), segments);
}

RangeParam Unusual()
{
    RangeParam p;
    p.NPoints = 401;
    p.SweepMode = kSweepSegm;
    p.CommonIFBW = 3000;
    p.MinFrequency = 12.5;
    p.MaxFrequency = 987.25;
    p.OutputPower = -20.5;
    p.PowerSlope = 1.25;
    p.MinPower = -40.0;
    p.MaxPower = 0.5;
    p.FixedFreq = 433.92;
    p.CommonDelay = 2.5;
    p.FOMState = true;
    p.FOMOffset = {1.5, -2.25};
    p.FOMMultiplier = {2, -3};
    p.FOMDivider = {3, 4};
    p.FOMAdjust = true;
    p.FOMAdjPort = 1;
    p.FOMAdjValue = {0.125, -0.25};
    p.FOMAutoAdjust = true;
    p.FOMAdjPeriod = 4;
    p.SegmentListPower = true;
    p.SegmentListIFBW = true;
    p.SegmentListDelay = true;
    p.SegmentCenterPriority = true;
    p.ZConvEnabled = true;
    p.ZConvValue = {75.0, 25.0};
    p.DeembEnabled = {true, false};
    p.DeembFile = {"fixture in.s2p", ""};
    p.EmbEnabled = {false, true};
    p.EmbFile = {"", "/data/out.s2p"};
    p.AverageFactor = 16;
    p.AverageEnabled = true;
    return p;
}

const TSegments kUnusualSegments = {{10.0, 20.0, 11, 1000, 1.5, -12.0}, {30.0, 40.0, 21, 300, 0.0, -20.0}};

TEST(RangeKeysTest, EveryValueComesBackExactlyInTheBlocksKeyOrder)
{
    FOwned<TRange> source = CreateOwned<TRange>(nullptr);
    source->ApplyParams(true, kUnusualSegments, Unusual());
    ExpectSameSettings(*source, Unusual(), kUnusualSegments);

    TFastIni ini;
    source->SaveRangeKeys(ini, "RangeView0Range");
    std::vector<std::string> keys;
    ini.ReadSection("RangeView0Range", keys);
    std::vector<std::string> expected = {"NPoints", "SweepMode", "CommonIFBW", "MinFrequency", "MaxFrequency",
        "OutputPower", "PowerSlope", "MinPower", "MaxPower", "FixedFreq", "CommonDelay", "FOMState", "FOMOffset0",
        "FOMOffset1", "FOMMultiplier0", "FOMMultiplier1", "FOMDivider0", "FOMDivider1", "FOMAdjust", "FOMAdjPort",
        "FOMAdjValue0", "FOMAdjValue1", "FOMAutoAdjust", "FOMAdjPeriod", "SegmentListPower", "SegmentListIFBW",
        "SegmentListDelay", "SegmentCenterPriority", "SegmentCount"};
    for (const char* n : {"0", "1"})
        for (const char* key :
            {"SegmentStart", "SegmentStop", "SegmentPoints", "SegmentIFBW", "SegmentDelay", "SegmentOutPower"})
            expected.push_back(std::string(key) + n);
    for (const char* key : {"ZConvEnabled", "ZConvValue0", "ZConvValue1", "DeembEnabled0", "DeembEnabled1",
             "DeembFile0", "DeembFile1", "EmbEnabled0", "EmbEnabled1", "EmbFile0", "EmbFile1", "AverageFactor",
             "AverageEnabled"})
        expected.push_back(key);
    EXPECT_EQ(keys, expected);

    FOwned<TRange> loaded = CreateOwned<TRange>(nullptr);
    loaded->LoadRangeKeys(ini, "RangeView0Range");
    ExpectSameSettings(*loaded, Unusual(), kUnusualSegments);
}

TEST(RangeKeysTest, MissingKeysTakeTheirFixedDefaultsNotTheCurrentSettings)
{
    const struct {
        const char* text;
        int points;
    } cases[] = {{"[S]\n", 201}, {"[S]\nNPoints=51\n", 51}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FOwned<TRange> range = CreateOwned<TRange>(nullptr);
        range->ApplyParams(true, kUnusualSegments, Unusual());
        TFastIni ini;
        ini.SetText(c.text);
        range->LoadRangeKeys(ini, "S");
        RangeParam expected;
        expected.NPoints = c.points;
        ExpectSameSettings(*range, expected, {DefaultSegment(0.3)});
        EXPECT_EQ(range->PointCount(), c.points);
    }
}

TEST(RangeKeysTest, SegmentKeysTakeTheDefaultSegmentsValuesWhereMissing)
{
    TFastIni ini;
    ini.SetText("[S]\nSegmentCount=2\nSegmentStart0=5\nSegmentStop0=6\nSegmentIFBW0=1000.9\n"
                "SegmentStop1=900\nSegmentPoints1=7\nSegmentDelay1=0.5\nSegmentOutPower1=-3\n");
    EXPECT_EQ(ReadSegmentKeys(ini, "S", 0.3),
        (TSegments{{5.0, 6.0, 2, 1000, 0.0, -10.0}, {0.3, 900.0, 7, 10000, 0.5, -3.0}}));

    // A count that no sweep could hold stops at the most points a sweep has.
    ini.SetText("[S]\nSegmentCount=2000000000\n");
    EXPECT_EQ(ReadSegmentKeys(ini, "S", 0.3).size(), static_cast<size_t>(kMaxPoints));
    for (const char* text : {"[S]\nSegmentCount=0\n", "[S]\nSegmentCount=-4\n", "[S]\n"}) {
        ini.SetText(text);
        EXPECT_EQ(ReadSegmentKeys(ini, "S", 0.5), TSegments{DefaultSegment(0.5)}) << text;
    }
}

} // namespace
} // namespace zl
