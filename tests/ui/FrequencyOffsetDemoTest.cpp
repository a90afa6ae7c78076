#include "acquisition/EmulationBackend.h"
#include "acquisition/ScannerModule.h"
#include "acquisition/UsbAccess.h"
#include "calibration/CalibratorModule.h"
#include "model/IniRegistry.h"
#include "model/FPoint.h"
#include "model/ModeFlags.h"
#include "model/Range.h"
#include "platform/FakeUiServices.h"
#include "platform/ManualLoop.h"
#include "platform/ScriptedModalWait.h"
#include "platform/Sleeper.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"
#include "ui/keys/KeyHandlers.h"
#include "tests/support/ScopedProgramClock.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/DemoApp.h"
#include "tests/ui/FakeMainFrmView.h"
#include "ui/AppObjects.h"
#include "ui/MainFrm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace zl {
namespace {

// The progress window of tests, which also notes the sweep each wait runs:
// its IF bandwidth and span.
class RecordingWait final : public ModalWait {
public:
    explicit RecordingWait(ManualLoop& loop) : inner(loop) {}
    ModalResult Execute(const std::string& caption) override
    {
        if (const TScanner* scanner = ScannerModule ? ScannerModule->Scanner : nullptr;
            scanner && !scanner->ScanList().empty()) {
            const RangeParam& p = scanner->ScanList().front().Range->Params();
            sweeps.push_back({p.CommonIFBW, p.MaxFrequency - p.MinFrequency});
        }
        return inner.Execute(caption);
    }
    void End(ModalResult result) override { inner.End(result); }
    void SetProgress(int position, int maximum) override { inner.SetProgress(position, maximum); }
    bool Running() const override { return inner.Running(); }

    struct Sweep {
        int32_t ifbw;
        double span;
        bool operator==(const Sweep&) const = default;
    };
    ScriptedModalWait inner;
    std::vector<Sweep> sweeps;
};

// The whole program in demo mode on a manual loop, the emulated receiver B
// peaking where the source is `offset` MHz above the channel's centre.
class FrequencyOffsetDemoTest : public ::testing::Test, protected test::DemoApp {
protected:
    FrequencyOffsetDemoTest() { wait.inner.threaded = true; }
    ~FrequencyOffsetDemoTest() override { Stop(); }

    void SetUp() override { ASSERT_TRUE(Start(wait)); }

    TScanner& Scanner() { return *ScannerModule->Scanner; }
    TRange& Channel(int i) { return *MainFrm->ChannelRange(i); }

    // Frequency-offset mode with its adjustment of port 0 on `range`.
    static void TurnOn(TRange& range, int ifbw)
    {
        range.SetFOMState(true);
        range.SetFOMAdjust(true);
        range.SetFOMAdjPort(0);
        range.SetIFBandwidth(ifbw);
    }
    // Receiver B as a Gaussian in amplitude: its level in dB is a parabola
    // whose vertex the fit finds exactly.
    void PeakAt(double mhz)
    {
        emulation->SetReplyModel([mhz](double f) -> std::array<TComplex, 3> {
            const double x = (f - mhz) / 0.1;
            return {TComplex(0.1, 0), TComplex(std::exp(-x * x), 0), TComplex(1, 0)};
        });
    }

    // Pumps until two more sweeps have ended: the last one wholly on the
    // settings in force now.
    void SweepTwice()
    {
        const uint64_t done = Scanner().CompletedSweeps() + 2;
        ASSERT_TRUE(loop.PumpUntil(
            [&] {
                loop.PumpFor(20);
                return Scanner().CompletedSweeps() >= done;
            },
            120000));
    }
    // What each point of `range` measured, by its frequency.
    static std::vector<std::pair<double, TComplex>> Measured(const TRange& range)
    {
        std::vector<std::pair<double, TComplex>> points;
        for (int i = 0; i < range.PointCount(); ++i)
            points.emplace_back(range.Point(i)->Frequency, range.Point(i)->SParam[1]);
        return points;
    }

    RecordingWait wait{loop};
};

TEST_F(FrequencyOffsetDemoTest, SweepsNarrowDownToTheChannelsBandwidthAndFindThePeak)
{
    // Spans of 60 Hz and less are finer than the synthesizer's grid, so the
    // last sweeps at 10 Hz find the peak only to about their span.
    struct Case {
        int ifbw;
        size_t sweeps;
        double tolerance;
    } cases[] = {{30000, 2, 2e-6}, {1000, 5, 2e-6}, {10, 9, 2.5e-5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ifbw);
        TRange& channel = Channel(0);
        TurnOn(channel, c.ifbw);
        const double centre = channel.GetCenterFrequency();
        PeakAt(centre + 0.1234567);
        wait.sweeps.clear();
        CalibratorModule->FrequencyOffsetAdjust();

        ASSERT_EQ(wait.sweeps.size(), c.sweeps);
        EXPECT_EQ(wait.sweeps[0].ifbw, 30000);
        EXPECT_NEAR(wait.sweeps[0].span, 0.96, 1e-9);
        for (size_t i = 1; i < c.sweeps; ++i) {
            const int32_t w = TCalibratorModule::kFomAdjustIfbwSteps[i - 1];
            EXPECT_EQ(wait.sweeps[i].ifbw, w);
            EXPECT_NEAR(wait.sweeps[i].span, 2 * w * 1e-6, 1e-9);
        }
        EXPECT_NEAR(channel.Params().FOMAdjValue[0], 0.123457, c.tolerance);
        // The user's sweep is back, on the channel's own settings.
        EXPECT_FALSE(CalibratorModule->FomAdjustBusy());
        ASSERT_EQ(Scanner().ScanList().size(), 1u);
        EXPECT_EQ(Scanner().ScanList()[0].Range, &channel);
        EXPECT_EQ(channel.Params().CommonIFBW, c.ifbw);
        EXPECT_EQ(Scanner().Sweeping(), kSweepRunning);
        channel.SetFOMAdjValue(0, 0.0);
    }
}

TEST_F(FrequencyOffsetDemoTest, ALargeOffsetIsClampedAndEscChangesNothing)
{
    TRange& channel = Channel(0);
    TurnOn(channel, 30000);
    PeakAt(channel.GetCenterFrequency() + 0.7);
    CalibratorModule->FrequencyOffsetAdjust();
    EXPECT_EQ(channel.Params().FOMAdjValue[0], 0.5);

    channel.SetFOMAdjValue(0, 0.25);
    wait.inner.cancelAfterMs = 0;
    wait.sweeps.clear();
    CalibratorModule->FrequencyOffsetAdjust();
    EXPECT_EQ(wait.sweeps.size(), 1u);
    EXPECT_EQ(channel.Params().FOMAdjValue[0], 0.25);
    EXPECT_EQ(Scanner().ScanList().size(), 1u);
    EXPECT_EQ(Scanner().Sweeping(), kSweepRunning);

    // Without the adjustment switched on nothing sweeps.
    channel.SetFOMAdjust(false);
    CalibratorModule->FrequencyOffsetAdjust();
    EXPECT_EQ(wait.sweeps.size(), 1u);
}

TEST_F(FrequencyOffsetDemoTest, AChannelsAutomaticAdjustmentAdjustsThatChannel)
{
    MainFrm->SetChannelLayout(1);
    MainFrm->SetChannelCount(2);
    ASSERT_EQ(Scanner().ScanList().size(), 2u);
    ASSERT_EQ(MainFrm->ActiveViewIndex, 0);
    TRange& second = Channel(1);
    TurnOn(second, 30000);
    second.SetFOMAutoAdjust(true);
    second.SetFOMAdjPeriod(0); // every 3 s
    PeakAt(second.GetCenterFrequency() + 0.05);
    // The period runs on the program clock; the next pass of the channel adjusts it.
    clock.Advance(3500);
    ASSERT_TRUE(loop.PumpUntil(
        [&] {
            loop.PumpFor(20);
            return !wait.sweeps.empty() && !CalibratorModule->FomAdjustBusy();
        },
        60000));
    EXPECT_NEAR(second.Params().FOMAdjValue[0], 0.05, 2e-6);
    EXPECT_EQ(Channel(0).Params().FOMAdjValue[0], 0.0);
    EXPECT_EQ(Scanner().ScanList().size(), 2u);
}

// Adjust Immediate on the default sweep, the value found taking the start
// point's source below 0 Hz or the stop point's above 1300 MHz: the sweep
// keeps its 201 points from 0.3 to 1300 MHz, and every point, the ends too,
// shows what it measured until the restarted pass measures it again.
TEST_F(FrequencyOffsetDemoTest, AdjustImmediateKeepsEveryPointAndWhatItMeasured)
{
    TRange& channel = Channel(0);
    TurnOn(channel, 300);
    const double centre = channel.GetCenterFrequency();
    for (const double value : {-0.452, 0.452}) {
        SCOPED_TRACE(value);
        // Receiver B peaks where the source is `value` above the centre, over
        // a floor that rises with the frequency, so that no two points agree.
        emulation->SetReplyModel([peak = centre + value](double f) -> std::array<TComplex, 3> {
            const double x = (f - peak) / 0.1;
            return {TComplex(0.1, 0), TComplex(1e-3 * (1 + f / 1300) + std::exp(-x * x), 0), TComplex(1, 0)};
        });
        SweepTwice();
        const std::vector<std::pair<double, TComplex>> before = Measured(channel);
        ASSERT_EQ(before.size(), 201u);
        const TMeasurement& trace = *MainFrm->ActiveView()->Measurements().GetMeasurement(0);
        const std::vector<TComplex> shown(trace.FormattedData().begin(), trace.FormattedData().end());

        const TKeySender key{"", 0};
        MainFrm->KeyHandlers().Click("btFOMAdjImmediateClick")(&key);

        EXPECT_NEAR(channel.Params().FOMAdjValue[0], value, 1e-4);
        EXPECT_EQ(Measured(channel), before);
        EXPECT_EQ(channel.Point(0)->Frequency, 0.3);
        EXPECT_EQ(channel.Point(200)->Frequency, 1300.0);
        const TMeasurement& after = *MainFrm->ActiveView()->Measurements().GetMeasurement(0);
        EXPECT_EQ(std::vector<TComplex>(after.FormattedData().begin(), after.FormattedData().end()), shown);
        EXPECT_EQ(Scanner().Sweeping(), kSweepRunning);
        channel.SetFOMAdjValue(0, 0.0);
    }
}

// A state saved with the mode off but its adjustment on and a value found:
// recalled, every point is measured at its own frequency, the lowest too,
// and switching the mode on brings the adjustment back.
TEST_F(FrequencyOffsetDemoTest, AnAdjustmentKeptWithTheModeOffShiftsNothing)
{
    // Receiver B's level and phase both turn with the source's frequency.
    const auto level = [](double f) { return 0.5 + 0.4 * std::sin(2 * std::numbers::pi * f); };
    emulation->SetReplyModel([level](double f) -> std::array<TComplex, 3> {
        return {TComplex(0.1, 0), std::polar(level(f), 2 * std::numbers::pi * f / 1.3), TComplex(1, 0)};
    });
    SweepTwice();
    const std::vector<std::pair<double, TComplex>> atStimulus = Measured(Channel(0));
    ASSERT_EQ(atStimulus.size(), 201u);

    TRange& channel = Channel(0);
    TurnOn(channel, channel.Params().CommonIFBW);
    channel.SetFOMAdjValue(0, -0.434);
    channel.SetFOMState(false);
    MainFrm->SaveState("adjusted");
    channel.SetFOMState(true);
    channel.SetFOMAdjValue(0, 0.1);
    channel.SetFOMState(false);
    MainFrm->RecallState("adjusted");

    TRange& recalled = Channel(0);
    EXPECT_FALSE(recalled.Params().FOMState);
    EXPECT_TRUE(recalled.Params().FOMAdjust);
    EXPECT_EQ(recalled.Params().FOMAdjValue[0], -0.434);
    SweepTwice();
    const std::vector<std::pair<double, TComplex>> off = Measured(recalled);
    ASSERT_EQ(off.size(), atStimulus.size());
    for (size_t i = 0; i < off.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(off[i].first, atStimulus[i].first);
        EXPECT_NEAR(std::abs(off[i].second - atStimulus[i].second), 0.0, 1e-9);
    }

    // The mode's receiver reads magnitudes: receiver B's level where the
    // adjusted source works, the start point's held at the lower limit.
    recalled.SetFOMState(true);
    SweepTwice();
    const std::vector<std::pair<double, TComplex>> on = Measured(recalled);
    ASSERT_EQ(on.size(), 201u);
    EXPECT_EQ(on.front().first, 0.3);
    for (const auto& [f, value] : on) {
        SCOPED_TRACE(f);
        EXPECT_NEAR(std::abs(value), level(std::max(f - 0.434, 0.3)), 1e-3);
    }
}

} // namespace
} // namespace zl
