/*
 * Puts values to the sense nodes of the automation tree and checks them twice, by reading the
 * property back and by looking at the channel's range. The bus carries hertz and seconds while the
 * range keeps megahertz and milliseconds, so many expectations pair two scales. Steps within a
 * test build on each other: what one put leaves is the starting point of the next. Refused puts
 * are checked for their error and for the state they leave behind.
 */
#include "acquisition/Scanner.h"
#include "automation/AutoErrors.h"
#include "tests/automation/AutomationFixture.h"

#include <array>
#include <cmath>
#include <limits>

namespace zl::test {
namespace {

class SenseTest : public AutomationTest {
protected:
    static constexpr const char* kFrequency = "SCPI/SENSe1/FREQuency";
    static constexpr const char* kSweep = "SCPI/SENSe1/SWEep";
    static constexpr const char* kSegment = "SCPI/SENSe1/SEGMent";

    std::vector<double> Numbers(const std::string& below, const std::string& property)
    {
        return Value<std::vector<double>>(below, property);
    }
    // Gives back the reply unchecked, so that arrays meant to be refused can use it too. The data
    // has a head of seven numbers: a leading 5, flags for centre/span entry, own IF bandwidth, own
    // power, own delay and own sweep time, then the segment count. Each record follows with two
    // frequencies in Hz, the points, and one column for each column flag that is set, in the
    // flags' order.
    TAutoReply PutSegments(std::vector<double> data) { return Set(kSegment, "DATA", std::move(data)); }
    // Start, stop (MHz) and points of every segment of channel 1.
    std::vector<std::array<double, 3>> Segments()
    {
        std::vector<std::array<double, 3>> segments;
        // Read from the range itself, so that an error in the property's getter cannot hide one in
        // the put.
        const TRange& range = Range(0);
        for (int i = 0; i < range.GetSegmentCount(); ++i)
            segments.push_back({range.GetSegmentStart(i), range.GetSegmentStop(i),
                                static_cast<double>(range.GetSegmentPoints(i))});
        return segments;
    }
};

TEST_F(SenseTest, FrequenciesInHertzThroughTheRangeSetters)
{
    ExpectSet(kFrequency, "STARt", 1.5e6);
    EXPECT_EQ(Range(0).Params().MinFrequency, 1.5);
    EXPECT_EQ(Value<double>(kFrequency, "STARt"), 1.5e6);

    ExpectSet(kFrequency, "STARt", 1e5); // below the instrument's 0.3 MHz
    EXPECT_EQ(Value<double>(kFrequency, "STARt"), 3e5);

    ExpectSet(kFrequency, "STOP", 2e8);
    ExpectSet(kFrequency, "STARt", 5e8); // above the stop: the stop follows
    EXPECT_EQ(Value<double>(kFrequency, "STOP"), 5e8);

    // The start goes first: 100 MHz lies below the present stop of 500 MHz, so nothing is pushed
    // along. The stop then makes it 100 to 300 MHz, with centre and span both 200 MHz.
    ExpectSet(kFrequency, "STARt", 1e8);
    ExpectSet(kFrequency, "STOP", 3e8);
    EXPECT_DOUBLE_EQ(Value<double>(kFrequency, "CENTer"), 2e8);
    EXPECT_DOUBLE_EQ(Value<double>(kFrequency, "SPAN"), 2e8);
    ExpectSet(kFrequency, "CENTer", 5e8);
    // Half the span lies on each side of the centre: 500 - 50 = 450 MHz and 500 + 50 = 550 MHz.
    ExpectSet(kFrequency, "SPAN", 1e8);
    EXPECT_DOUBLE_EQ(Range(0).Params().MinFrequency, 450);
    EXPECT_DOUBLE_EQ(Range(0).Params().MaxFrequency, 550);

    // Each channel has its own range.
    ExpectSet("SCPI/SENSe1/FREQuency", "STARt", 1e7);
    // The node of a channel that is not shown answers with an error, so the second channel must be
    // shown before the put to it.
    channels->channelCount = 2;
    ExpectSet("SCPI/SENSe2/FREQuency", "STARt", 2e7);
    EXPECT_DOUBLE_EQ(Range(0).Params().MinFrequency, 10);
    EXPECT_DOUBLE_EQ(Range(1).Params().MinFrequency, 20);

    ExpectSet(kSweep, "TYPE", std::string("POW")); // the CW frequency is a power sweep's
    ExpectSet(kFrequency, "CW", 7.5e8);
    EXPECT_DOUBLE_EQ(Range(0).Params().FixedFreq, 750);
    EXPECT_DOUBLE_EQ(Value<double>(kFrequency, "CW"), 7.5e8);
}

TEST_F(SenseTest, SweepTypeKeywords)
{
    struct Case {
        const char* text;
        const char* type; // nullptr: refused with 206
    };
    // Letter case does not matter, and both the short and the long form are taken, but the
    // property reads back as the short form in capitals. "SEG" is shorter than the short form and
    // is refused.
    const Case cases[] = {
        {"segment", "SEGM"}, {"SEG", nullptr}, {"linear", "LIN"}, {"LOGarithmic", "LOG"}, {"pow", "POW"}, {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Taken anew for each case, since the type to be preserved is the one the case before
        // left: "SEG" must leave SEGM, and the empty text must leave POW.
        const std::string before = Value<std::string>(kSweep, "TYPE");
        TAutoReply r = Set(kSweep, "TYPE", std::string(c.text));
        if (c.type) {
            EXPECT_TRUE(r.Ok());
            EXPECT_EQ(Value<std::string>(kSweep, "TYPE"), c.type);
        } else {
            ExpectError(r, "org.zl2650.Error.SCPI206", "Invalid sweep type specifier");
            EXPECT_EQ(Value<std::string>(kSweep, "TYPE"), before);
        }
    }
}

TEST_F(SenseTest, PointsAndTheFrequencyArray)
{
    ExpectSet(kFrequency, "STARt", 1e6);
    ExpectSet(kFrequency, "STOP", 2e6);
    ExpectSet(kSweep, "POINts", int64_t{201});
    std::vector<double> f = Numbers(kFrequency, "DATA");
    ASSERT_EQ(f.size(), 201u);
    // 201 points over 1 MHz make 200 steps of 5 kHz, so point i lies at 1 MHz + i * 5 kHz. The 10
    // Hz allowed is far less than a step.
    for (size_t i = 0; i < f.size(); ++i)
        EXPECT_NEAR(f[i], 1e6 + 5e3 * static_cast<double>(i), 10.0) << i;

    // A segment sweep counts the points of its segments, whatever a put of
    // the points asks for.
    ASSERT_TRUE(PutSegments({5, 0, 0, 0, 0, 0, 2, 1e6, 1e7, 11, 1e7, 1e8, 101}).Ok());
    ExpectSet(kSweep, "TYPE", std::string("SEGM"));
    // 11 + 101 = 112: the edge at 10 MHz that both segments share is counted in each of them.
    EXPECT_EQ(Value<int64_t>(kSweep, "POINts"), 112);
    f = Numbers(kFrequency, "DATA");
    ASSERT_EQ(f.size(), 112u);
    EXPECT_NEAR(f.front(), 1e6, 10.0);
    EXPECT_NEAR(f.back(), 1e8, 10.0);
    ExpectSet(kSweep, "POINts", 51.0);
    EXPECT_EQ(Value<int64_t>(kSweep, "POINts"), 112);
    ExpectSet(kSweep, "TYPE", std::string("LIN"));
    // The type must be linear again before this put, because a segment sweep would take it without
    // effect. The fraction is dropped from 51.4.
    ExpectSet(kSweep, "POINts", 51.4);
    EXPECT_EQ(Value<int64_t>(kSweep, "POINts"), 51);
}

TEST_F(SenseTest, BandwidthDelayAndAveraging)
{
    const std::string bandwidth = "SCPI/SENSe1/BANDwidth";
    ExpectSet(bandwidth, "RESolution", 999.9);
    EXPECT_EQ(Range(0).Params().CommonIFBW, 999); // truncated
    ExpectSet(bandwidth, "RESolution", 12345.0);
    EXPECT_EQ(Value<double>(bandwidth, "RESolution"), 12345.0); // not snapped to a list
    // 1e12 does not fit a 32-bit int, so the largest one, 2^31 - 1, is stored.
    ExpectSet(bandwidth, "RESolution", 1e12);
    EXPECT_EQ(Range(0).Params().CommonIFBW, 2147483647); // saturated, not wrapped

    const std::string point = "SCPI/SENSe1/SWEep/POINt";
    ExpectSet(point, "TIME", 0.0015);
    EXPECT_DOUBLE_EQ(Range(0).Params().CommonDelay, 1.5);
    EXPECT_DOUBLE_EQ(Value<double>(point, "TIME"), 0.0015);
    // One second is above the longest point delay, so it is cut to 0.32 s, which is 320 ms in the
    // range.
    ExpectSet(point, "TIME", 1.0);
    EXPECT_DOUBLE_EQ(Value<double>(point, "TIME"), 0.32);

    const std::string average = "SCPI/SENSe1/AVERage";
    // An integer is taken for a boolean, and any bit pattern other than zero would do in C++; -1
    // is the value COM automation uses for true.
    ExpectSet(average, "STATe", int64_t{-1});
    EXPECT_TRUE(Value<bool>(average, "STATe"));
    ExpectSet(average, "STATe", false);
    EXPECT_FALSE(Range(0).Params().AverageEnabled);
    ExpectSet(average, "COUNt", int64_t{16});
    EXPECT_EQ(Value<int64_t>(average, "COUNt"), 16);
    // Zero is raised to the smallest count, 1, and is not refused.
    ExpectSet(average, "COUNt", int64_t{0});
    EXPECT_EQ(Value<int64_t>(average, "COUNt"), 1);
}

// Seconds so large that they are no number of milliseconds are still
// clamped, for the point delay and a segment's alike.
TEST_F(SenseTest, EveryFiniteDelayIsClampedAndNoOtherIsTaken)
{
    const std::string point = "SCPI/SENSe1/SWEep/POINt";
    constexpr double kLargest = std::numeric_limits<double>::max();
    // A segment from 1 to 10 MHz with its own delay.
    auto segmentDelay = [](double seconds) { return std::vector<double>{5, 0, 0, 0, 1, 0, 1, 1e6, 1e7, 11, seconds}; };
    // The cases lie on both sides of the point where the conversion to milliseconds overflows:
    // 1.7e305 s is 1.7e308 ms, still a double, while 1.8e305 s would be 1.8e308 ms, beyond the
    // largest one. Both must end at the upper limit, and their negatives at 0.
    const struct Case {
        double put, reads;
    } cases[] = {
        {1, 0.32}, {1.7e305, 0.32}, {1.8e305, 0.32}, {1e306, 0.32}, {1e308, 0.32}, {kLargest, 0.32},
        {-1, 0},   {-1.8e305, 0},   {-1e308, 0},     {-kLargest, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.put);
        // Back to 1 ms before each put, so that a limit left by the case before cannot pass for
        // the result of this one.
        ExpectSet(point, "TIME", 0.001);
        ExpectSet(point, "TIME", c.put);
        EXPECT_DOUBLE_EQ(Value<double>(point, "TIME"), c.reads);

        ASSERT_TRUE(PutSegments(segmentDelay(0.001)).Ok());
        ASSERT_TRUE(PutSegments(segmentDelay(c.put)).Ok());
        // The delay is the only optional column set here, so it is the last number of the only
        // record.
        EXPECT_DOUBLE_EQ(Numbers(kSegment, "DATA").back(), c.reads);
    }

    ExpectSet(point, "TIME", 0.001);
    ASSERT_TRUE(PutSegments(segmentDelay(0.001)).Ok());
    // Infinity is not treated as a very large delay: it is refused like NaN, and the 1 ms set
    // above stays in both places.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        ExpectError(Set(point, "TIME", bad), BusErrorName(kErrDataOutOfRange), "Data out of range");
        EXPECT_DOUBLE_EQ(Value<double>(point, "TIME"), 0.001);
        ExpectError(PutSegments(segmentDelay(bad)), BusErrorName(kErrDataOutOfRange), "Data out of range");
        EXPECT_DOUBLE_EQ(Numbers(kSegment, "DATA").back(), 0.001);
    }
}

TEST_F(SenseTest, ClearingTheAveragingOfOneChannelClearsEveryChannel)
{
    // All four ranges get a count, though only two channels are shown below. The clear goes
    // through channel 2 and must reach the hidden ones as well.
    for (int ch = 0; ch < 4; ++ch) {
        Range(ch).SetAverageEnabled(true);
        Range(ch).SetAverageCount(5);
        ASSERT_EQ(Range(ch).AverageCount(), 5);
    }
    channels->channelCount = 2;
    ASSERT_TRUE(Call("SCPI/SENSe2/AVERage", "CLEar").Ok());
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(Range(ch).AverageCount(), 0) << ch;
}

TEST_F(SenseTest, ReferenceOscillatorOnlyWhileConnected)
{
    const std::string oscillator = "SCPI/SENSe1/ROSCillator";
    TScanner& scanner = *scannerModule.Scanner;
    ExpectSet(oscillator, "SOURce", std::string("external"));
    EXPECT_EQ(Value<std::string>(oscillator, "SOURce"), "INT"); // not connected: nothing stored

    scanner.Connect();
    ASSERT_TRUE(scanner.Connected());
    ExpectSet(oscillator, "SOURce", std::string("external"));
    EXPECT_EQ(Value<std::string>(oscillator, "SOURce"), "EXT");
    // Going back to the internal source first makes the 1 below the work of "EXTra". That word is
    // no full keyword but still selects the external source, while "E" alone is refused and
    // changes nothing.
    ExpectSet(oscillator, "SOURce", std::string("int"));
    ExpectSet(oscillator, "SOURce", std::string("EXTra"));
    EXPECT_EQ(scanner.RefOscSource(), 1);
    ExpectError(Set(oscillator, "SOURce", std::string("E")), "org.zl2650.Error.SCPI224", "Illegal parameter value");
    EXPECT_EQ(scanner.RefOscSource(), 1);
    // The oscillator belongs to the instrument: any shown channel's node reads it.
    channels->channelCount = 3;
    EXPECT_EQ(Value<std::string>("SCPI/SENSe3/ROSCillator", "SOURce"), "EXT");
}

TEST_F(SenseTest, SegmentArrayReadBack)
{
    ASSERT_TRUE(PutSegments({5, 0, 0, 0, 0, 0, 1, 1e6, 1e8, 201}).Ok());
    EXPECT_EQ(Numbers(kSegment, "DATA"), (std::vector<double>{5, 0, 0, 0, 0, 0, 1, 1e6, 1e8, 201}));

    // Own IF bandwidths: a column each record carries, snapped by the range.
    ASSERT_TRUE(PutSegments({5, 0, 1, 0, 0, 0, 2, 1e6, 1e7, 11, 1000, 1e7, 1e8, 101, 2900}).Ok());
    EXPECT_TRUE(Range(0).Params().SegmentListIFBW);
    // 2900 Hz comes back as 3000 while 1000 is kept. The channel's common bandwidth differs in
    // this: it takes 12345 Hz as it is.
    EXPECT_EQ(Numbers(kSegment, "DATA"),
              (std::vector<double>{5, 0, 1, 0, 0, 0, 2, 1e6, 1e7, 11, 1000, 1e7, 1e8, 101, 3000}));

    // Every column: power in dBm and delay in seconds.
    ASSERT_TRUE(PutSegments({5, 0, 1, 1, 1, 0, 1, 1e6, 1e7, 11, 100, -20, 0.002}).Ok());
    EXPECT_EQ(Range(0).GetSegmentDelay(0), 2.0);
    EXPECT_EQ(Numbers(kSegment, "DATA"), (std::vector<double>{5, 0, 1, 1, 1, 0, 1, 1e6, 1e7, 11, 100, -20, 0.002}));
}

TEST_F(SenseTest, SegmentArrayEntryModesAndTheSkippedTimeColumn)
{
    ASSERT_TRUE(PutSegments({5, 1, 0, 0, 0, 0, 1, 5e7, 2e7, 101}).Ok()); // centre and span
    // 50 MHz is the centre and 20 MHz the span, so the segment runs from 50 - 10 = 40 to 50 + 10 =
    // 60 MHz.
    EXPECT_EQ(Segments(), (std::vector<std::array<double, 3>>{{40, 60, 101}}));

    // A sweep-time column is accepted and not read.
    ASSERT_TRUE(PutSegments({5, 0, 0, 0, 0, 1, 2, 1e6, 2e6, 11, 99, 2e6, 3e6, 21, 99}).Ok());
    // The time column still counts in a record's length, four numbers here. If it were not stepped
    // over, the first 99 would be read as the start of the second segment.
    EXPECT_EQ(Segments(), (std::vector<std::array<double, 3>>{{1, 2, 11}, {2, 3, 21}}));

    // The setters clamp: the result is what the range accepted.
    ASSERT_TRUE(PutSegments({5, 0, 0, 0, 0, 0, 1, 1e5, 2e9, 1}).Ok());
    // Each number is moved to its nearest limit: 0.1 MHz up to 0.3, 2000 MHz down to 1300, and one
    // point up to two.
    EXPECT_EQ(Segments(), (std::vector<std::array<double, 3>>{{0.3, 1300, 2}}));
}

TEST_F(SenseTest, SegmentArraysThatDoNotFitAreRefusedWith215)
{
    ASSERT_TRUE(PutSegments({5, 0, 0, 0, 0, 0, 2, 1e6, 1e7, 11, 1e7, 1e8, 101}).Ok());
    const auto table = Segments();
    // The length agrees with the count, 7 + 202 * 3 = 613, which leaves the count itself as the
    // reason for the refusal.
    std::vector<double> tooMany(7 + 202 * 3, 1e6);
    tooMany[0] = 5;
    tooMany[1] = tooMany[2] = tooMany[3] = tooMany[4] = tooMany[5] = 0;
    tooMany[6] = 202;
    struct Case {
        const char* what;
        TAutoValue data;
        bool listIFBW; // the flag as the array set it
    };
    // Seven elements are a head without records, and eight with a count of zero get past that
    // length but hold no segment. In the last case the IF bandwidth flag makes a record four
    // numbers long, so 11 elements are needed and 10 are given.
    const Case cases[] = {
        {"not an array", 5.0, false},
        {"seven elements", std::vector<double>{5, 0, 0, 0, 0, 0, 0}, false},
        {"no segment", std::vector<double>{5, 0, 1, 0, 0, 0, 0, 1}, true},
        {"202 segments", tooMany, false},
        {"one element too many", std::vector<double>{5, 0, 0, 0, 0, 0, 1, 1e6, 1e7, 11, 0}, false},
        {"one element too few", std::vector<double>{5, 0, 1, 0, 0, 0, 1, 1e6, 1e7, 11}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectError(Set(kSegment, "DATA", c.data), "org.zl2650.Error.SCPI215", "Invalid segment data");
        EXPECT_EQ(Segments(), table);
        // The flags of the head are taken even when the array is refused, so this one follows the
        // data while the segments stay as they were.
        EXPECT_EQ(Range(0).Params().SegmentListIFBW, c.listIFBW);
    }

    // No point left for a further segment: those before it are replaced.
    ExpectError(PutSegments({5, 0, 0, 0, 0, 0, 2, 1e6, 1e7, 10001, 1e7, 1e8, 11}), "org.zl2650.Error.SCPI215",
                "Invalid segment data");
    // This refusal comes midway, unlike those above: the first segment takes all 10001 points and
    // is already stored when the second finds none left, so the old table is gone.
    EXPECT_EQ(Segments(), (std::vector<std::array<double, 3>>{{1, 10, 10001}}));
}

} // namespace
} // namespace zl::test
