#include "calibration/CalibratorModule.h"
#include "model/Range.h"
#include "tests/automation/ScriptedInstrumentFixture.h"
#include "traces/RangeView.h"
#include "ui/MainFrm.h"
#include "ui/keys/KeyHandlers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zl::test {
namespace {

const std::string kSelected = "SCPI/CALCulate1/SELected";
const std::string kMarker = kSelected + "/MARKer1";

// What a client reads of channel 1 and its selected trace, and the rows of
// a CSV file stored from that trace (stimulus, real, imaginary).
struct TChannelReading {
    std::vector<double> stimulus;
    std::vector<double> formatted;
    std::vector<double> corrected;
    double markerX = 0;
    std::vector<double> markerY;
    std::vector<std::array<double, 3>> csv;
    bool operator==(const TChannelReading&) const = default;
};

// Channel 1 held under the bus trigger, its trace showing the phase behind
// an electrical delay of 100 ns, which turns 36 degrees a MHz: a value read
// at another point's index shows.
class GivenBackPointsTest : public ScriptedInstrumentTest {
protected:
    GivenBackPointsTest()
    {
        PassTheStartUpCheck();
        Scanner().SetTriggerMode(kTriggerHold);
        Scanner().SetTriggerSource(kTriggerBus);
        ExpectOk(Set(kSelected, "FORMat", std::string("PHASe")));
        ExpectOk(Set(kSelected + "/CORRection/EDELay", "TIME", 100e-9));
        ExpectOk(Set(kMarker, "STATe", true));
    }

    // Frequency-offset mode whose adjustment, of two sweeps, finds where
    // receiver B peaks `peakShift` points of 30 kHz off the channel's centre.
    void AdjustTo(int peakShift, bool atEveryPassEnd)
    {
        TRange& range = Channel(0);
        range.SetIFBandwidth(30000);
        range.SetFOMState(true);
        range.SetFOMAdjust(true);
        range.SetFOMAdjValue(0, 0.0);
        range.SetFOMAdjPeriod(0); // 3 s, which each pass of 201 points outlasts
        range.SetFOMAutoAdjust(atEveryPassEnd);
        Answer(35, peakShift);
    }

    // INITiate and SINGle: one pass, and whatever its end runs.
    void SweepOnce()
    {
        ExpectOk(Call("SCPI/INITiate1", "IMMediate"));
        std::vector<TAutoReply> single;
        Start(kSequence, "SINGle", single);
        ASSERT_TRUE(PumpUntil([&] { return !single.empty(); }, 60000));
        ExpectOk(single[0]);
        ASSERT_EQ(Scanner().TriggerMode(), kTriggerHold);
    }

    TChannelReading ReadChannel(const std::string& csvName)
    {
        TChannelReading r;
        r.stimulus = Value<std::vector<double>>("SCPI/SENSe1/FREQuency", "DATA");
        r.formatted = Value<std::vector<double>>(kSelected + "/DATA", "FDATa");
        r.corrected = Value<std::vector<double>>(kSelected + "/DATA", "SDATa");
        r.markerX = Value<double>(kMarker, "X");
        r.markerY = Value<std::vector<double>>(kMarker, "Y");
        ExpectOk(Call("SCPI/MMEMory/STORe", "FDATa", {csvName}));
        std::ifstream file(Data() + "/CSV/" + csvName + ".csv", std::ios::binary);
        std::string line;
        while (std::getline(file, line)) {
            std::array<double, 3> row{};
            const char* at = line.data();
            const char* end = line.data() + line.size();
            for (double& number : row) {
                while (at < end && (*at == ' ' || *at == ','))
                    ++at;
                at = std::from_chars(at, end, number).ptr;
            }
            r.csv.push_back(row);
        }
        return r;
    }

    // Marker 1 on point i of the channel as it is now.
    void PutMarkerOn(int i)
    {
        const std::vector<double> stimulus = Value<std::vector<double>>("SCPI/SENSe1/FREQuency", "DATA");
        ASSERT_LT(static_cast<size_t>(i), stimulus.size());
        ExpectOk(Set(kMarker, "X", stimulus[static_cast<size_t>(i)]));
    }
    // The marker, put on a point that stays, reads that point's value.
    static void ExpectMarkerOnItsPoint(const TChannelReading& read)
    {
        const auto at = std::find(read.stimulus.begin(), read.stimulus.end(), read.markerX);
        ASSERT_NE(at, read.stimulus.end()) << "no point at the marker's " << read.markerX << " Hz";
        const size_t i = static_cast<size_t>(at - read.stimulus.begin());
        ASSERT_FALSE(read.markerY.empty());
        ASSERT_LT(2 * i, read.formatted.size());
        EXPECT_NEAR(read.markerY[0], read.formatted[2 * i], 1e-9) << "point " << i;
    }

    // One value per point of the channel, each what the trace computes anew
    // from the channel's points now, at the point's own frequency.
    void ExpectEachValueAtItsPoint(const TChannelReading& read)
    {
        const size_t n = read.stimulus.size();
        EXPECT_EQ(n, static_cast<size_t>(Channel(0).PointCount()));
        EXPECT_EQ(read.formatted.size(), 2 * n);
        EXPECT_EQ(read.corrected.size(), 2 * n);
        ASSERT_EQ(read.csv.size(), n);
        // The file gives whole hertz.
        for (size_t i = 0; i < n; ++i)
            EXPECT_NEAR(read.csv[i][0], read.stimulus[i], 0.5 + read.stimulus[i] * 1e-8) << "row " << i;

        MainFrm->GetView(0)->RangePointsChanged();
        const TChannelReading recomputed = ReadChannel("recomputed");
        EXPECT_EQ(read.stimulus, recomputed.stimulus);
        EXPECT_EQ(read.formatted, recomputed.formatted);
        EXPECT_EQ(read.corrected, recomputed.corrected);
        EXPECT_EQ(read.markerX, recomputed.markerX);
        EXPECT_EQ(read.markerY, recomputed.markerY);
        EXPECT_EQ(read.csv, recomputed.csv);
    }
};

// A sweep of 0.3 to 1 MHz, adjusted at the end of a held pass to about
// -0.42 MHz: every point whose source that takes below 0 Hz is left out, and what a client reads right after the SINGle is each remaining
// point's own value.
TEST_F(GivenBackPointsTest, AnAdjustmentAtAHeldPassEndThatLeavesPointsOutIsReadAtTheNewPoints)
{
    ExpectOk(Set("SCPI/SENSe1/FREQuency", "STOP", 1e6));
    ASSERT_NO_FATAL_FAILURE(PutMarkerOn(150));
    AdjustTo(-15, true);
    ASSERT_NO_FATAL_FAILURE(SweepOnce());
    ASSERT_EQ(wait.adjustments.size(), 1u);
    ASSERT_LT(Channel(0).Params().FOMAdjValue[0], -0.3);
    ASSERT_LT(Channel(0).PointCount(), 201);

    const TChannelReading read = ReadChannel("held");
    EXPECT_EQ(read.stimulus.front(), 0.3e6);
    ExpectMarkerOnItsPoint(read);
    ExpectEachValueAtItsPoint(read);
}

// Adjust Immediate on a held sweep: a value that leaves middle points of a
// LOG sweep from 0.3 MHz out is read at the points given back at once; one
// that keeps every point leaves the trace as it was. Nothing is measured
// meanwhile.
TEST_F(GivenBackPointsTest, AdjustImmediateOnAHeldSweepIsReadAtThePointsItGivesBack)
{
    struct Case {
        const char* what;
        const char* sweepType;
        int peakShift;
        bool pointsLeftOut;
    } cases[] = {{"LOG, points left out", "LOG", -15, true}, {"LIN, every point kept", "LIN", 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectOk(Set("SCPI/SENSe1/SWEep", "TYPE", std::string(c.sweepType)));
        AdjustTo(c.peakShift, false);
        ASSERT_NO_FATAL_FAILURE(SweepOnce());
        const int passes = instrument->PassesOf(&Channel(0));
        ASSERT_NO_FATAL_FAILURE(PutMarkerOn(150));
        const TChannelReading before = ReadChannel("before");
        ASSERT_EQ(before.stimulus.size(), 201u);

        MainFrm->KeyHandlers().Click("btFOMAdjImmediateClick")(nullptr);
        const TChannelReading after = ReadChannel("after");

        ASSERT_EQ(wait.adjustments.size(), 1u);
        wait.adjustments.clear();
        EXPECT_EQ(instrument->PassesOf(&Channel(0)), passes);
        if (c.pointsLeftOut) {
            EXPECT_LT(Channel(0).Params().FOMAdjValue[0], -0.3);
            EXPECT_LT(after.stimulus.size(), 201u);
            EXPECT_EQ(after.stimulus.front(), 0.3e6);
            ASSERT_FALSE(Channel(0).FailedPoints.empty());
            EXPECT_EQ(Channel(0).FailedPoints.front(), 0);
        } else {
            EXPECT_GT(Channel(0).Params().FOMAdjValue[0], 0.05);
            EXPECT_EQ(after, before);
        }
        ExpectMarkerOnItsPoint(after);
        ExpectEachValueAtItsPoint(after);
    }
}

// The start-up check of the IF image parks the channels while it sweeps: a
// point count a client sets meanwhile is read, once the check has given the
// sweep back, at the channel's new points.
TEST_F(GivenBackPointsTest, PointsChangedWhileTheStartUpCheckSweepsAreReadOnceItEnds)
{
    ASSERT_NO_FATAL_FAILURE(SweepOnce());
    ASSERT_TRUE(CalibratorModule->StartIfImageCheck());
    ASSERT_TRUE(Scanner().Lent());
    ExpectOk(Set("SCPI/SENSe1/SWEep", "POINts", 51));
    ASSERT_TRUE(PumpUntil([this] { return !Scanner().Lent(); }, 60000));

    const TChannelReading read = ReadChannel("checked");
    EXPECT_EQ(read.stimulus.size(), 51u);
    ExpectEachValueAtItsPoint(read);
}

// A hidden channel's range is out of the sweep: whatever plans its points
// anew then (a reconnection replans every range), its traces read the new
// points as soon as the channel is shown again.
TEST_F(GivenBackPointsTest, AChannelPlannedAnewWhileHiddenIsReadAtItsNewPointsOnceShown)
{
    MainFrm->SetChannelLayout(1);
    MainFrm->SetChannelCount(2);
    MainFrm->SetChannelCount(1);
    ASSERT_FALSE(Channel(1).Enabled());
    Channel(1).SetPoints(51);
    MainFrm->SetChannelCount(2);

    const std::vector<double> stimulus = Value<std::vector<double>>("SCPI/SENSe2/FREQuency", "DATA");
    ASSERT_EQ(stimulus.size(), 51u);
    EXPECT_EQ(Value<std::vector<double>>("SCPI/CALCulate2/SELected/DATA", "FDATa").size(), 2 * stimulus.size());
    EXPECT_EQ(Value<std::vector<double>>("SCPI/CALCulate2/SELected/DATA", "SDATa").size(), 2 * stimulus.size());
}

} // namespace
} // namespace zl::test
