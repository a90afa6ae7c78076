#pragma once

#include "acquisition/EmulationBackend.h"
#include "acquisition/Scanner.h"
#include "acquisition/ScannerModule.h"
#include "calibration/CalibratorModule.h"
#include "model/Range.h"
#include "platform/ScriptedModalWait.h"
#include "tests/model/FixtureNetworks.h"
#include "tests/ui/ChannelSettingsDraw.h"
#include "tests/ui/DemoApp.h"
#include "traces/MarkerList.h"
#include "traces/Marker.h"
#include "traces/MeasMode.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/MemoryList.h"
#include "traces/RangeView.h"
#include "traces/TraceFormat.h"
#include "ui/MainFrm.h"
#include "ui/keys/KeyHandlers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace zl::test {

// A number from the environment (the long searches set them), else `fallback`.
inline uint64_t EnvNumber(const char* name, uint64_t fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

inline const char* SweepTypeName(uint8_t type)
{
    switch (type) {
    case kSweepLin: return "Linear";
    case kSweepLog: return "Log";
    case kSweepSegm: return "Segment";
    default: return "Power";
    }
}

// The demo program with its first channel in one sweep type (the test's
// parameter): a response calibration (Open, Thru) in force, fixture
// networks loaded on both ports (switched off), traces S11, S21 and Abs A,
// each with three memories (one of a linear sweep of other points, which
// data math refuses; one of another device; one of the demo's) and a
// marker, the markers not coupled; then held after one sweep under the bus
// trigger, the emulation's noise off.
class DemoChannelFixture : public ::testing::TestWithParam<uint8_t>, protected DemoApp {
protected:
    DemoChannelFixture() { wait.threaded = true; }
    ~DemoChannelFixture() override { Stop(); }

    void SetUp() override
    {
        ASSERT_TRUE(Start(wait));
        ASSERT_NO_FATAL_FAILURE(Calibrate());
        LoadNetworks();
        TMeasureList& traces = View().Measurements();
        ASSERT_NE(traces.AddMeasurement(kMeasS21, kFormatLogMag), nullptr);
        ASSERT_NE(traces.AddMeasurement(kMeasAbsA, kFormatLogMag), nullptr);
        traces.SetMarkerCouple(false);

        Scanner().SetTriggerSource(kTriggerBus);
        SetSweep(kSweepLin, 50.0, 800.0, 31);
        ASSERT_NO_FATAL_FAILURE(SweepOnceAndHold());
        Memorize();
        SetSweep(GetParam(), 10.0, 1000.0, GetParam() == kSweepPow ? 21 : 51);
        // A device unlike the demo's for the second memories, the demo's for the third.
        emulation->SetReplyModel([](double f) -> std::array<TComplex, 3> {
            return {std::polar(0.3 + 0.2 * std::sin(f / 97.0), -0.021 * f),
                    std::polar(0.1 + 0.05 * std::cos(f / 61.0), -0.013 * f - 0.4), TComplex(0.9, 0.1)};
        });
        ASSERT_NO_FATAL_FAILURE(SweepOnceAndHold());
        Memorize();
        emulation->SetReplyModel(TEmulationBackend::ReplyModel());
        ASSERT_NO_FATAL_FAILURE(SweepOnceAndHold());
        Memorize();
        PlaceMarkers(View());
        ASSERT_EQ(Scanner().TriggerMode(), kTriggerHold);
    }

    TScanner& Scanner() { return *ScannerModule->Scanner; }
    TRangeView& View() { return *MainFrm->ActiveView(); }
    TRange& Range() { return View().Range(); }

    // What the draw may reach on this channel.
    TDrawScope Scope()
    {
        TDrawScope scope;
        scope.memories = 3;
        scope.firstMathMemory = 1;
        const TMeasurement& s11 = *View().Measurements().GetMeasurement(0);
        scope.timeDomain = s11.IsTimeDomainAllowed();
        scope.timeMin = s11.GetTimeMin();
        scope.timeMax = s11.GetTimeMax();
        return scope;
    }

    void Press(const char* handler)
    {
        const TKeySender key{"", 0};
        MainFrm->KeyHandlers().Click(handler)(&key);
    }

    // One sweep under the bus trigger; the instrument holds afterwards.
    void SweepOnceAndHold()
    {
        const uint64_t done = Scanner().CompletedSweeps() + 1;
        Scanner().SetTriggerMode(kTriggerSingle);
        ASSERT_TRUE(loop.PumpUntil(
            [&] {
                loop.PumpFor(5);
                return Scanner().Sweeping() == kSweepArmed;
            },
            60000));
        Scanner().Trigger();
        ASSERT_TRUE(loop.PumpUntil(
            [&] {
                loop.PumpFor(5);
                return Scanner().CompletedSweeps() >= done && Scanner().TriggerMode() == kTriggerHold;
            },
            60000));
    }
    // Pumps until `count` more sweeps have ended.
    void Sweeps(int count)
    {
        const uint64_t done = Scanner().CompletedSweeps() + static_cast<uint64_t>(count);
        ASSERT_TRUE(loop.PumpUntil(
            [&] {
                loop.PumpFor(5);
                return Scanner().CompletedSweeps() >= done;
            },
            120000));
    }

    ScriptedModalWait wait{loop};

private:
    // A response calibration of reflection (Open) and transmission (Thru),
    // taken on the channel's first sweep; each sweep type uses it interpolated.
    void Calibrate()
    {
        Press("btRespOpenClick");
        Press("btRespOpenApplyClick");
        Press("btRespThruClick");
        Press("btRespThruApplyClick");
        const TCalibr& cal = CalibratorModule->GetUserCalibration();
        ASSERT_NE(cal.ErrorTerms, nullptr);
    }

    void SetSweep(uint8_t type, double start, double stop, int points)
    {
        RangeParam p;
        TSegments segments;
        Range().GetParams(p, segments);
        p.SweepMode = type;
        p.MinFrequency = start;
        p.MaxFrequency = stop;
        p.NPoints = points;
        p.FixedFreq = 500.0;
        p.MinPower = -20.0;
        p.MaxPower = 0.0;
        segments = {{10.0, 100.0, 11, 10000, 0.0, -10.0}, {300.0, 600.0, 15, 10000, 0.0, -10.0},
                    {800.0, 1000.0, 11, 10000, 0.0, -10.0}};
        Range().ApplyParams(true, segments, p);
    }

    void LoadNetworks()
    {
        const std::string folder = home.DataFolder();
        const std::vector<double> grid = FrequencyGrid(0.3, 1300.0, 5.0);
        WriteNetwork(folder + "deemb1.s2p", grid, MatchedLine(0.7e-9));
        WriteNetwork(folder + "deemb2.s2p", grid, MatchedPad(3.0));
        WriteNetwork(folder + "emb1.s2p", grid, [](double mhz) {
            // A pad with some mismatch, so embedding also moves the reflection.
            const TComplex t = std::polar(0.8, -2e-3 * mhz);
            return std::array<TComplex, 4>{std::polar(0.1, 0.5 + 1e-3 * mhz), t, t, std::polar(0.05, -0.2)};
        });
        WriteNetwork(folder + "emb2.s2p", grid, MatchedLine(0.3e-9));
        Range().LoadDeembeddingFile(0, folder + "deemb1.s2p");
        Range().LoadDeembeddingFile(1, folder + "deemb2.s2p");
        Range().LoadEmbeddingFile(0, folder + "emb1.s2p");
        Range().LoadEmbeddingFile(1, folder + "emb2.s2p");
    }

    void Memorize()
    {
        TMeasureList& traces = View().Measurements();
        for (int i = 0; i < traces.MeasurementCount(); ++i)
            traces.GetMeasurement(i)->Memories()->Memorize();
    }
};

inline std::string SweepTypeParamName(const ::testing::TestParamInfo<uint8_t>& info)
{
    return SweepTypeName(info.param);
}

} // namespace zl::test
